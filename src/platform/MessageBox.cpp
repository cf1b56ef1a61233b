#include "platform/MessageBox.h"

#include <QDialog>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessageBox::Answerer g_answerer;
QString g_title = QStringLiteral("Brevant");

}

namespace MessageBox {

void setAnswerer(Answerer answerer) { g_answerer = std::move(answerer); }
bool hasAnswerer() { return bool(g_answerer); }
QVariant askAnswerer(const Request &request) { return g_answerer ? g_answerer(request) : QVariant(); }
QString defaultTitle() { return g_title; }
void setDefaultTitle(const QString &title) { g_title = title; }

int show(const QString &text, int style, const QString &title, QWidget *parent)
{
    Request r;
    r.kind = Request::Message;
    r.text = text;
    r.title = title.isEmpty() ? g_title : title;
    r.style = style;
    if (g_answerer)
        return g_answerer(r).toInt();

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(r.title);
    // Texts may carry what a server or a file said: they are shown as they stand, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & 0x70) {
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { const char *caption; int answer; QMessageBox::ButtonRole role; };
    QList<B> buttons;
    switch (style & 0x7) {
    case OKCancel: buttons = {{"OK", OK, QMessageBox::AcceptRole}, {"Cancel", Cancel, QMessageBox::RejectRole}}; break;
    case AbortRetryIgnore:
        buttons = {{"&Abort", Abort, QMessageBox::RejectRole}, {"&Retry", Retry, QMessageBox::AcceptRole},
                   {"Ig&nore", Ignore, QMessageBox::AcceptRole}};
        break;
    case YesNoCancel:
        buttons = {{"&Yes", Yes, QMessageBox::YesRole}, {"&No", No, QMessageBox::NoRole},
                   {"Cancel", Cancel, QMessageBox::RejectRole}};
        break;
    case YesNo: buttons = {{"&Yes", Yes, QMessageBox::YesRole}, {"&No", No, QMessageBox::NoRole}}; break;
    case RetryCancel: buttons = {{"&Retry", Retry, QMessageBox::AcceptRole}, {"Cancel", Cancel, QMessageBox::RejectRole}}; break;
    default: buttons = {{"OK", OK, QMessageBox::AcceptRole}}; break;
    }
    QList<QPushButton *> made;
    for (const B &b : buttons)
        made << box.addButton(QString::fromLatin1(b.caption), b.role);
    const int def = (style & 0x300) == DefaultButton3 ? 2 : (style & 0x300) == DefaultButton2 ? 1 : 0;
    if (def < made.size())
        box.setDefaultButton(made[def]);
    box.exec();
    const int idx = made.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    if (idx < 0) // closed by the title bar: Cancel where offered, else the only button
        return (style & 0x7) == OKOnly ? OK : (style & 0x7) == YesNo ? No : (style & 0x7) == AbortRetryIgnore ? Abort : Cancel;
    return buttons[idx].answer;
}

void execOrAnswer(QDialog *dialog)
{
    if (!hasAnswerer()) {
        dialog->exec();
        return;
    }
    dialog->setModal(true);
    dialog->show();
    Request request;
    request.kind = Request::Custom;
    request.formName = dialog->objectName();
    request.title = dialog->windowTitle();
    request.extra = QVariant::fromValue<QObject *>(dialog);
    askAnswerer(request);
    if (dialog->isVisible())
        dialog->reject();
}

QString input(const QString &prompt, const QString &title, const QString &defaultText, bool *ok, QWidget *parent)
{
    Request r;
    r.kind = Request::Input;
    r.text = prompt;
    r.title = title.isEmpty() ? g_title : title;
    r.defaultText = defaultText;
    if (g_answerer) {
        const QVariant a = g_answerer(r);
        if (ok)
            *ok = a.isValid();
        return a.isValid() ? a.toString() : QString();
    }
    QInputDialog box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(r.title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // The prompt may name what a server sent (a folder's name): text as it stands.
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    const bool accepted = box.exec() == QDialog::Accepted;
    const QString text = box.textValue();
    if (ok)
        *ok = accepted;
    return accepted ? text : QString();
}

}
