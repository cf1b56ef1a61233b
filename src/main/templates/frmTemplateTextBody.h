#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// "Text Body Content": edits a template's text body as plain text. The caller sets TextBody,
// shows the window modally and, when it was accepted ("&Save and Close"), reads TextBody back;
// "Cancel" leaves TextBody as it was.
class frmTemplateTextBody : public QDialog
{
    Q_OBJECT

public:
    explicit frmTemplateTextBody(QWidget *parent = nullptr);
    ~frmTemplateTextBody() override;

    QString TextBody;

    QPlainTextEdit *txtBody = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
