#include "main/settings/modEntryFields.h"

#include "shared/util/modExtLib_Window.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace {

// Lives as the field's child, so it goes with the field.
class EntryProtocol : public QObject
{
public:
    explicit EntryProtocol(QWidget *field) : QObject(field), m_field(field) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_field->setProperty("Tag", QStringLiteral("m"));
            break;
        case QEvent::FocusIn:
            // Qt gives the focus before it hands the press that caused it to the field: the
            // reason tells the press apart, so its mark is in place before the selection rule.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                m_field->setProperty("Tag", QStringLiteral("m"));
            modExtLib::SelectAllText(m_field, false);
            break;
        case QEvent::FocusOut:
            m_field->setProperty("Tag", QString());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_field;
};

}

namespace modEntryFields {

void FollowEntryProtocol(QWidget *field)
{
    if (!field)
        return;
    field->setProperty("Tag", QString());
    auto *protocol = new EntryProtocol(field);
    field->installEventFilter(protocol);
    // A multi-line box takes its mouse presses on its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(field))
        area->viewport()->installEventFilter(protocol);
}

void FilterPort(QWidget *field)
{
    modExtLib::InstallKeyFilter(field, modExtLib::FilterWhole);
}

}
