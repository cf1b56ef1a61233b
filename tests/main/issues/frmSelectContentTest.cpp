#include "main/issues/IssuesFixture.h"

#include "main/issues/frmSelectContent.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

// The picker answers the content id of the item chosen with OK, and 0 for anything else.
TEST_F(IssuesTest, TheContentPickerAnswersTheChosenItemOrNothing)
{
    const auto beta = qint32(db().add(QStringLiteral("Content"), {{QStringLiteral("ContentName"), QStringLiteral("Beta")}}));
    const auto alpha = qint32(db().add(QStringLiteral("Content"), {{QStringLiteral("ContentName"), QStringLiteral("Alpha")}}));
    const struct {
        const char *why;
        int row; // -1: nothing selected
        bool ok;
        qint32 answered;
    } cases[] = {
        {"OK on the first item, listed by name", 0, true, alpha},
        {"OK on the second", 1, true, beta},
        {"OK with nothing selected", -1, true, 0},
        {"Cancel", 0, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmSelectContent picker;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) {
            EXPECT_EQ(r.formName, QStringLiteral("frmSelectContent"));
            EXPECT_TRUE(picker.isVisible());
            QTreeWidget *list = picker.lvwContent;
            EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
            if (c.row >= 0)
                list->setCurrentItem(list->topLevelItem(c.row));
            (c.ok ? picker.cmdOK : picker.cmdCancel)->click();
            return QVariant();
        });
        picker.showModal();
        EXPECT_EQ(picker.ContentID, c.answered);
        EXPECT_FALSE(picker.isVisible());
    }
}

}
