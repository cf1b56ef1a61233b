#include "platform/MessageBox.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The real boxes, without the tests' answerer: what a server sent shows as the text it is.
class RealBoxes : public ::testing::Test
{
protected:
    void SetUp() override { MessageBox::setAnswerer({}); }
    // Looks at the box once it is up, then closes it.
    void whenUp(std::function<void(QDialog *)> look, int tries = 300)
    {
        QTimer::singleShot(10, [=, this] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box) {
                if (tries > 0)
                    whenUp(look, tries - 1);
                return;
            }
            look(box);
            box->reject();
        });
    }
};

TEST_F(RealBoxes, ShowMarkupAsText)
{
    const QString reply = QStringLiteral("<b>550</b> <a href=\"http://x.example\">no</a>");
    Qt::TextFormat format = Qt::AutoText;
    whenUp([&](QDialog *d) { format = static_cast<QMessageBox *>(d)->textFormat(); });
    MessageBox::show(reply, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Upload Error"));
    EXPECT_EQ(format, Qt::PlainText);

    QStringList prompts;
    whenUp([&](QDialog *d) {
        for (QLabel *label : d->findChildren<QLabel *>())
            if (label->textFormat() == Qt::PlainText)
                prompts << label->text();
    });
    bool ok = true;
    MessageBox::input(QStringLiteral("Create under ") + reply + QStringLiteral("."), QStringLiteral("New Folder"),
                      QString(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(prompts.contains(QStringLiteral("Create under ") + reply + QStringLiteral("."))) << prompts.join('|').toStdString();
}

}
