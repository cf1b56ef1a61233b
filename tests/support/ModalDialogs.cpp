/*
 * Polls with single-shot timers for a modal dialog and acts on it from inside that dialog's own
 * event loop.
 */
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

void OnNextModal(std::function<void(QDialog *)> act, int tries, std::vector<QString> *record, bool skipWorked)
{
    // The captures are copies, as the timer fires after this call has returned; `record` is a bare
    // pointer and must live until then.
    QTimer::singleShot(10, [act, tries, record, skipWorked] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || (skipWorked && dialog->property("worked").toBool())) {
            if (tries > 0)
                OnNextModal(act, tries - 1, record, skipWorked);
            return;
        }
        if (record)
            record->push_back(dialog->objectName());
        // Marked before `act` runs, as `act` may open another dialog whose own watcher must
        // already pass this one over.
        if (skipWorked)
            dialog->setProperty("worked", true);
        if (act)
            act(dialog);
        else
            dialog->reject();
    });
}
