#pragma once

#include <QDialog>

class QLabel;
class QDialogButtonBox;

// A small modal window with a line of text and its buttons: the frame the program's settings and
// list windows start from before their own controls are laid into it.
class SimpleForm : public QDialog
{
    Q_OBJECT

public:
    SimpleForm(const QString &name, const QString &caption, const QString &text, QWidget *parent = nullptr,
               bool withCancel = false);

protected:
    QLabel *m_text;
    QDialogButtonBox *m_buttons;
};
