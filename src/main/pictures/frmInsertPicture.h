#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

// The picture library: the pictures of the Cache table (CacheType 1), listed by their published
// name, whose files lie in the data folder's Cache folder. In insert mode ("Insert Picture")
// "I&nsert" or a double click chooses a picture and copies its row's names; as "Manage
// Pictures" it only shows them.
class frmInsertPicture : public QDialog
{
    Q_OBJECT

public:
    explicit frmInsertPicture(QWidget *parent = nullptr);

    bool WithinContent = false;
    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }
    qint32 PublicationID = 0;

    bool OK = false;
    QString CacheName; // the chosen picture's file name in the Cache folder; empty when none
    QString PublishName;
    QString PublishLocation;
    QString SourceName;
    QString SourceLocation;
    QString Link;

    // Shows the dialog modally. With a test's answerer installed the dialog is shown without
    // waiting and the answerer is asked (formName "frmInsertPicture", extra: the dialog as a
    // QObject*) so that it can work the real controls; a dialog still open afterwards is
    // cancelled.
    void showModal();

protected:
    void done(int result) override;

private:
    void Form_Load();
    void cmdInsert_Click();

    QString m_sWorkingFolder;
    QListWidget *m_list;
    QLabel *m_preview;
    QPushButton *m_insert;
    QPushButton *m_cancel;
};
