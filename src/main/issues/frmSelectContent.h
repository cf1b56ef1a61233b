#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// "Select Content": picks one stored content item for an issue to reuse. The caller creates
// it, shows it (showModal) without setting anything and reads ContentID: the chosen item's
// content id after OK with an item selected, 0 after Cancel, the close box, or OK with nothing
// selected. It only reads the Content table.
//
// Tests: while MessageBox::hasAnswerer(), showModal() shows the dialog without waiting and asks
// the answerer (a Custom request named "frmSelectContent", the dialog as extra); the answerer
// sets ContentID or works the list and cmdOK.
class frmSelectContent : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectContent(QWidget *parent = nullptr);

    qint32 ContentID = 0;

    QTreeWidget *lvwContent = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    void showModal();
    // Lists every stored content item by name.
    void Form_Load();
    void cmdOK_Click();
};
