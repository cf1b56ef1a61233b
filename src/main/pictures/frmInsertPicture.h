#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTreeView;

// The picture library: the pictures of the Cache table (CacheType 1), each a copy in the data
// folder's Cache folder and a published address on the web. In insert mode ("Insert
// Picture") "I&nsert", Enter or a double click hands the selected picture back through the
// public fields; as "Manage Pictures" it only shows them. In both modes pictures are added
// (from this computer through the crop and upload dialogs, or from the web), their
// properties and hyperlink edited, and they are removed from the library.
class frmInsertPicture : public QDialog
{
    Q_OBJECT

public:
    explicit frmInsertPicture(QWidget *parent = nullptr);

    bool WithinContent = false;
    bool BackgroundPicture = false;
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

    // The list's columns, in order.
    enum Column { ColPublishName, ColPublishFolder, ColSourceName, ColSourceFolder, ColDateAcquired, ColumnCount };

    QTreeView *lvwImages = nullptr;
    QStandardItemModel *m_model = nullptr; // one row per picture; column 0 carries the CacheID
    QLabel *Image1 = nullptr;
    QPushButton *cmdAddPicture = nullptr;
    QPushButton *cmdRemovePicture = nullptr;
    QPushButton *cmdProperties = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    QMenu *mnuPopUpMenu = nullptr;
    QAction *mnuDeletePicture = nullptr;
    QAction *mnuInternet = nullptr;
    QAction *mnuComputer = nullptr;

    // Shows the dialog modally. With a test's answerer installed the dialog is shown without
    // waiting and the answerer is asked (formName "frmInsertPicture", extra: the dialog as a
    // QObject*) so that it can work the real controls; a dialog still open afterwards is
    // cancelled. A popup menu is asked the same way (formName "mnuPopUpMenu", answer: the
    // objectName of the item to run, or nothing).
    void showModal();

    // The commands, as the buttons, keys and menu items run them.
    void lvwImages_ItemClick();
    void cmdOK_Click();
    void lvwImages_ColumnClick(int column);
    void cmdAddPicture_Click();
    void mnuComputer_Click();
    void mnuInternet_Click();
    void cmdProperties_Click();
    void cmdRemovePicture_Click();
    // Copies the picture file into the Cache folder and records it: a new row and list item,
    // or, for a published address already in the library, the same row with the copy replaced.
    void InsertPicture(const QString &publishName, const QString &publishLocation, const QString &pictureFile,
                       const QString &sourceName, const QString &sourceLocation);

    // The CacheID of the selected item, 0 when none is selected.
    qint64 selectedId() const;
    // Selects the item of the picture, scrolled into view; false when it is not listed. The
    // selection procedure is the caller's to run, once.
    bool selectPicture(qint64 cacheId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void addItem(qint64 cacheId, const QString &publishName, const QString &publishLocation, const QString &sourceName,
                 const QString &sourceLocation, const QVariant &dateAdded);
    void ShowPopup(bool adding, const QPoint &where);
    void cmdHelp_Click();
    void refreshProperties();

    QString m_sWorkingFolder;
    qint64 m_currentId = 0; // the current picture row: that of the selected item, 0 for none
    bool m_bSelecting = false; // the dialog is selecting an item itself
};
