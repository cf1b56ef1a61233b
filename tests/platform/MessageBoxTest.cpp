#include "platform/MessageBox.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

// A box's text may carry what a server or a file said: it shows as it stands, markup and all.
TEST(MessageBox, ShowsItsTextAsPlainText)
{
    MessageBox::setAnswerer({}); // the real box; the test environment puts its answerer back
    const QString text = QStringLiteral("552 <b>Quota</b> exceeded & <a href=\"x\">more</a>");
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        format = box->textFormat();
        shown = box->text();
        box->buttons().first()->click();
    });
    EXPECT_EQ(MessageBox::show(text, MessageBox::OKOnly | MessageBox::Information, QStringLiteral("Upload Error")),
              int(MessageBox::OK));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}
