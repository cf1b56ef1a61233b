#pragma once

#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

class QPushButton;

namespace Ui {
class frmDontShow;
}

// The small modal message window with caller-given buttons and, unless hidden, the check
// box "Don't show this message again". ShowMessage (modBrevant.h) is its one user: it sets
// the public fields, calls showModal() and reads Choice and DontShow.
//
// Tests: while MessageBox::hasAnswerer(), showModal() shows nothing and asks the answerer
// with a Request of kind Custom, formName "frmDontShow", text = MyMessage, title =
// MyCaption, buttons = the captions, extra = QVariantMap {icon, defaultButton,
// dontShowHidden}. The answer is either
//   - a QVariantMap {"choice": int, "dontShow": bool}: the button index pressed (-1 for a
//     window closed without a button) and whether the box was ticked, or
//   - a bare number: the button index pressed, box not ticked, or
//   - an invalid QVariant: closed without a button, box not ticked.
// The buttons are "cmdButton_0", "cmdButton_1", ... by objectName.
class frmDontShow : public QDialog
{
    Q_OBJECT

public:
    explicit frmDontShow(QWidget *parent = nullptr);
    ~frmDontShow() override;

    // Set by the caller before load().
    qint32 MyIcon = 0;     // 1 information, 3 question, 5 warning; 0 counts as 1; -1 none
    qint32 MyWidth = 0;    // width in twips; 0 sizes the window to its buttons; a longer word widens it
    QString MyCaption;
    QString MyButtons;     // captions separated by TAB
    QString MyMessage;     // CR LF starts a new line
    // Results.
    qint32 Choice = -1;    // index of the button pressed; -1 when closed without one
    qint32 DontShow = 0;   // 1 when the box was ticked as the window closed
    bool DontShowHidden = false;
    qint32 ButtonDefault = 0;

    // Lays the window out from the fields, once; showModal() calls it, tests may call it
    // before show().
    void load();
    // Shows the window modally (or asks the test answerer) and answers Choice.
    qint32 showModal();

    QList<QPushButton *> buttons() const { return m_buttons; }
    // Where the message is drawn, in the window's pixels.
    QRect messageRect() const { return m_textRect; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;

private:
    void buttonClicked(int index);
    QString displayedMessage() const;

    std::unique_ptr<Ui::frmDontShow> m_ui;
    QList<QPushButton *> m_buttons;
    QRect m_textRect;
    int m_wrap = Qt::TextWordWrap; // how the message breaks into lines
    bool m_loaded = false;
};
