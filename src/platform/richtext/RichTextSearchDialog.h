#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The rich-text control's own find and replace dialog: it searches the text from the input
// position on and selects what it finds.
class RichTextSearchDialog : public QDialog
{
    Q_OBJECT

public:
    RichTextSearchDialog(QTextEdit *edit, bool replace, QWidget *parent = nullptr);

    // The steps the buttons take, also for tests.
    bool findNext();
    bool replaceOne();
    int replaceAll();

    QLineEdit *findText() const { return m_find; }
    QLineEdit *replaceText() const { return m_replace; }

private:
    bool find(bool wrapped);

    QTextEdit *m_edit;
    QLineEdit *m_find;
    QLineEdit *m_replace = nullptr;
    QCheckBox *m_case;
    QCheckBox *m_word;
};
