#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

// Every message box and input box of the three programs goes through here, so that a
// test can answer them and no test ever waits on a modal box.
namespace MessageBox {

// Button sets, icons and default buttons, combined as the style.
enum Style {
    OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    Critical = 16, Question = 32, Exclamation = 48, Information = 64,
    DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512,
};

// Answers.
enum Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Request {
    enum Kind { Message, Input, Custom };
    Kind kind = Message;
    QString text;
    QString title;
    int style = OKOnly;
    QString defaultText;    // input boxes
    QString formName;       // custom forms that ask through here (e.g. "frmDontShow")
    QStringList buttons;    // custom forms: the captions offered
    QVariant extra;         // anything more a custom form wants the answerer to see
};

// An answer: an Answer code for message boxes; the text (or an invalid QVariant for
// Cancel) for input boxes; whatever the custom form documents for custom requests.
using Answerer = std::function<QVariant(const Request &)>;

void setAnswerer(Answerer answerer); // an empty function restores the real boxes
bool hasAnswerer();
QVariant askAnswerer(const Request &request); // only when hasAnswerer()
// Runs a program dialog modally. With a test's answerer installed the dialog is shown without
// waiting and the answerer is asked (a Custom request named after the dialog's objectName, with
// the dialog as extra) so that it can work the real controls; a dialog still open afterwards
// is cancelled.
void execOrAnswer(QDialog *dialog);

// MsgBox: shows the box (or asks the answerer) and gives the button pressed.
int show(const QString &text, int style = OKOnly, const QString &title = QString(), QWidget *parent = nullptr);

// The answer of the box's default button (DefaultButton1, 2 or 3 of the style, counted among
// the buttons of its set from the left), which Enter gives the real box.
int defaultAnswer(int style);

// For a run that no one watches: each box and input box is appended to the file as its caption,
// a TAB and its text on one line, and answered as Enter would answer it: a message box by its
// default button, an input box as cancelled. With `answers` the message boxes take these answers
// in turn instead, and their default buttons' once the answers are used up.
void logBoxesTo(const QString &file, const QList<int> &answers = {});

// When the program is told to end (SIGTERM at a log-out): every box, input box and dialog waiting
// for an answer now closes as its title bar's close button would close it (Cancel where offered,
// No, Abort, or the only button; an input box or dialog cancelled), and every box after it is
// answered so at once, without waiting for anyone. A test's answerer still answers.
void closeAll();

// InputBox: the text typed, or an empty string when cancelled (ok says which).
QString input(const QString &prompt, const QString &title = QString(), const QString &defaultText = QString(),
              bool *ok = nullptr, QWidget *parent = nullptr);

// The caption a box gets when the caller gives none.
QString defaultTitle();
void setDefaultTitle(const QString &title);

}
