// The Insert menu's pictures from the picture library and its template and merge tags. Tags
// are plain text in the article; a picture refers to its file in the data folder's Cache folder.

#include "main/editor/frmNewContent.h"

#include "main/pictures/frmInsertPicture.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Files.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace {

// The items of Insert > "&Brevant Tags", in their order: caption and the text inserted.
const struct {
    const char *caption;
    const char *tag;
} BrevantTags[] = {
    {"Publication Name", "[bvn_publicationname]"},
    {"Issue Name", "[bvn_issuename]"},
    {"Issue Date", "[bvn_issuedate]"},
    {"Issue Subtitle", "[bvn_issuesubtitle]"},
    {"Content Anchor", "[bvn_contentanchor]"},
    {"Content Title", "[bvn_contenttitle]"},
    {"Content Link", "[bvn_contentlink]"},
    {"Content Time", "[bvn_contenttime]"},
    {"Content Date", "[bvn_contentdate]"},
    {"Content Author", "[bvn_contentauthor]"},
    {"Subscription Action", "[bvn_responseaction]"},
    {"Subscription Email", "[bvn_responseemail]"},
};

// The items of a tag menu in their order: the actions of that name.
QList<QAction *> items(QMenu *menu, const QString &name)
{
    QList<QAction *> list;
    for (QAction *a : menu->actions())
        if (a->objectName() == name)
            list << a;
    return list;
}

}

void frmNewContent::LoadTagMenus()
{
    for (QAction *a : items(mnuInsertBrevantTags, QStringLiteral("mnuTag"))) {
        mnuInsertBrevantTags->removeAction(a);
        delete a;
    }
    int index = 0;
    for (const auto &t : BrevantTags) {
        QAction *item = mnuInsertBrevantTags->addAction(QLatin1String(t.caption));
        item->setObjectName(QStringLiteral("mnuTag"));
        item->setData(QLatin1String(t.tag));
        connect(item, &QAction::triggered, this, [this, index] { mnuTag_Click(index); });
        ++index;
    }
    index = 0;
    for (QAction *item : items(mnuMemberDataTags, QStringLiteral("mnuTagMemberData"))) {
        disconnect(item, &QAction::triggered, this, nullptr);
        connect(item, &QAction::triggered, this, [this, index] { mnuTagMemberData_Click(index); });
        ++index;
    }
}

void frmNewContent::mnuTag_Click(int index)
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuTag_Click"), [&] {
        TXTextControl1->setSelText(items(mnuInsertBrevantTags, QStringLiteral("mnuTag")).at(index)->data().toString());
    });
}

void frmNewContent::mnuTagMemberData_Click(int index)
{
    ErrorTrap::call(QStringLiteral("frmNewContent_mnuTagMemberData_Click"), [&] {
        TXTextControl1->setSelText(
            items(mnuMemberDataTags, QStringLiteral("mnuTagMemberData")).at(index)->data().toString());
    });
}

void frmNewContent::mnuInsertImage_Click()
{
    ErrorTrap trap(QStringLiteral("frmNewContent_mnuInsertImage_Click"));
    frmInsertPicture dialog(this);
    dialog.WithinContent = true;
    if (!trap.run([&] {
            dialog.setWorkingFolder(m_oSettings()->WorkingFolder());
            dialog.PublicationID = m_oSettings()->PublicationID();
        }))
        return;
    dialog.showModal();
    const QString name = dialog.CacheName;
    // The row names a file of the Cache folder: a plain name, never a path that leads elsewhere
    // nor a pattern that would match another file.
    static const QRegularExpression notPlain(QStringLiteral(R"([/\\*?]|^\.\.?$)"));
    if (name.isEmpty() || notPlain.match(name).hasMatch())
        return;
    const QString path = m_sWorkingFolder + QStringLiteral("Cache/") + name;
    if (!modExtLib::FileExists(path))
        return;
    trap.run([&] { TXTextControl1->insertPicture(path, 100, 100); });
}
