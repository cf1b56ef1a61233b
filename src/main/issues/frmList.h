#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class frmList;
}

// "Authors": the list of authors to whom content can be attributed, added, renamed and removed
// here and stored at once; removing an author clears it from the content that named it. The
// caller creates the dialog with its item word ("Author"), shows it and reads nothing back.
// The word makes the captions, tips and prompts; the only table the dialog opens is Author.
class frmList : public QDialog
{
    Q_OBJECT

public:
    explicit frmList(const QString &item, QWidget *parent = nullptr);
    ~frmList() override;

    QString Item() const { return m_sItem; }

    int exec() override;
    // Opening: position, caption, tips and the list. exec() runs it.
    void Form_Load();

    // Fills the list from the table in id order and selects the first row.
    void LoadItems();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdRemove_Click();
    void cmdHelp_Click();
    void List1_Click();

    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    qint32 selectedId() const;
    // The name as the table keeps it: cut to the name field's length.
    QString stored(const QString &name) const;
    // Another row (not `exceptId`) already has the name, letter case aside.
    bool nameTaken(const QString &name, qint32 exceptId) const;
    bool nameRefused(const QString &name, qint32 exceptId) const;
    void enableEditing();

    std::unique_ptr<Ui::frmList> m_ui;
    QString m_sItem;
    QString m_sTable;
    int m_iNameLength = 0;
};
