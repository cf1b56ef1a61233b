#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// "Response": the delivery service's answer, shown read-only and as plain text. The caller sets
// Response, shows the window modally and releases it when it has closed.
class frmResponse : public QDialog
{
    Q_OBJECT

public:
    explicit frmResponse(QWidget *parent = nullptr);

    QString Response;

    int exec() override;
    void Form_Load();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    QPlainTextEdit *txtResponse;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    bool m_bLoaded = false;
};
