#pragma once

#include "platform/BvnError.h"
#include "platform/richtext/RichTextControl.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTextEdit>
#include <QUrl>

// What the rich-text control's files share.
namespace {

[[noreturn]] void invalidCall(const QString &what)
{
    throw BvnError(BvnErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument: %1").arg(what),
                   QStringLiteral("RichTextControl"));
}

}

// The QTextEdit inside: its clipboard goes through the control's RTF, its pastes through the
// control's paste interception, and it loads no picture from anywhere but local files.
class RichTextControl::Edit : public QTextEdit
{
public:
    explicit Edit(RichTextControl *owner) : QTextEdit(owner), m_owner(owner) {}
    void setLeftMargin(int pixels) { setViewportMargins(pixels, 0, 0, 0); }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override { return m_owner->canInsert(source); }
    void insertFromMimeData(const QMimeData *source) override { m_owner->insertMime(source, false); }
    QMimeData *createMimeDataFromSelection() const override { return m_owner->mimeFromSelection(); }
    void contextMenuEvent(QContextMenuEvent *) override {}
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return QVariant();
        QString file;
        if (name.isLocalFile())
            file = name.toLocalFile();
        else if (name.scheme().isEmpty())
            file = name.path();
        if (file.isEmpty())
            return QVariant(); // remote pictures are never fetched
        if (QFileInfo(file).isRelative() && document()->baseUrl().isLocalFile())
            file = QFileInfo(document()->baseUrl().toLocalFile()).absolutePath() + QLatin1Char('/') + file;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024)
            return QVariant();
        return f.readAll();
    }
    // The two that need the editors' shortcut test are in RichTextControl.cpp.
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override
    {
        bool swallow = false;
        m_owner->keyEvent(e, false, &swallow);
        if (!swallow)
            QTextEdit::keyReleaseEvent(e);
    }

private:
    RichTextControl *m_owner;
};
