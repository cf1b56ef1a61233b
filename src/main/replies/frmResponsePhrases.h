#pragma once

#include "main/replies/DataControl.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QTableView;
class PhraseModel;
class PhraseDelegate;

// "Response Phrases": the recognition phrases of one mailing list, a grid over the list's
// Phrase rows with a category drop-down. Each cell the user changes is written at once through
// the window's own connection to response.mdb, and a row typed into the empty line at the end
// is added with the list's id; there is no OK or Cancel. Stored rows are found again by the
// database's own row number, since the table has no key.
class frmResponsePhrases : public QDialog
{
    Q_OBJECT

public:
    explicit frmResponsePhrases(QWidget *parent = nullptr);
    ~frmResponsePhrases() override;

    qint32 MailingListID = 0;
    // The data folder that holds response.mdb (a '/' is added when missing).
    void setWorkingFolder(const QString &folder);

    int exec() override;

    void cmdHelp_Click();
    // Deletes the phrase rows selected in the grid (the Delete key), after asking.
    void DeleteSelected();
    QTableView *ssgTypes() const { return m_grid; }
    PhraseModel *phrases() const { return m_model; }

    // Where help opens; tests record the topic instead (empty restores the help window).
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();

    QString m_sWorkingFolder;
    DataControl *m_data1;
    PhraseModel *m_model;
    PhraseDelegate *m_delegate;
    QTableView *m_grid;
    bool m_bLoaded = false;
};
