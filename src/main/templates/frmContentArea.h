#pragma once

#include <QDialog>
#include <QStyledItemDelegate>
#include <QString>

#include <functional>

class MyTab;
class PreviewBrowser;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QMenu;
class QAction;
class QToolButton;
class QTreeWidgetItem;
class QPushButton;
class QTreeWidget;

// Paints the subtemplate list in the subtemplates' colours: the path in its own colours, the
// "Background Color" and "Text Color" cells filled with them. An item's tag (UserRole of
// column 0) is "background,text,default"; a colour missing, not a number or negative is the
// window's own.
class SubtemplateColorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    struct Cell {
        QColor background; // invalid: unchanged
        QColor text;
    };
    static Cell CellColors(const QString &tag, int column, const QPalette &palette);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// "Content Area": one content area of a template: its font and size, its background, text and
// link colours, whether its articles show titles and back-to-top links, and its subtemplates.
// The caller sets the public fields, shows it, and reads them back after it has closed: OK
// has put the edited values in, Cancel and the close box leave them as they were given. The
// dialog reads the template's cached file and writes nothing.
class frmContentArea : public QDialog
{
    Q_OBJECT

public:
    explicit frmContentArea(QWidget *parent = nullptr);
    ~frmContentArea() override;

    QString ContentArea;
    QString Template; // a plain file name inside Cache
    qint32 BackgroundColor = 0;
    qint32 TextColor = 0;
    qint32 LinkColor = 0;
    qint32 ShowTitles = 0;
    qint32 BackToTop = 0;
    QString MyFontName;
    qint32 MyFontSize = 10;
    QString ColorArray;
    QString m_sSubtemplates; // records "path,background,text,default" joined by "$Subtemplate$"

    void setWorkingFolder(const QString &folder) { m_sWorkingFolder = folder; }

    int exec() override;
    void tabMain_AfterTabChange(int tab);
    void cmdColor_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    // The subtemplates page. Add copies the chosen file into Cache (its Cache row made or its
    // copy refreshed) and lists it with the colours its comments or tags name; a click
    // previews it inside the template; the popup sets colours and the default; Remove asks first.
    void cmdAddSubtemplate_Click();
    void cmdRemoveSubtemplate_Click();
    void lvwSubtemplates_ItemClick(QTreeWidgetItem *item);
    void lvwSubtemplates_MouseUp(Qt::MouseButton button, const QPoint &at);
    void mnuSetDefault_Click();
    void mnuRemoveDefault_Click();
    void mnuBackgroundColor_Click();
    void mnuTextColor_Click();
    // A subtemplate's colours from its "<!-- bvn_bgcolor=" and "<!-- bvn_textcolor=" comments,
    // else from the bgcolor and color of the nearest tags before [bvn_article]; -1 for none.
    static std::pair<qint32, qint32> SubtemplateColors(const QString &text);

    // The template as the subtemplate preview works on it: a wizard template keeps only its
    // newsletter section and what lies outside the sections.
    QString TemplateHTML() const { return m_sTemplateHTML; }
    static QString PrepareTemplateHTML(const QString &text);

    static constexpr const char *HelpTopic = "v2/brevant_tags.htm";
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void AddColor(qint32 color);
    qint32 swatchColor(int index) const;
    void setSwatchColor(int index, qint32 color);

    QString m_sWorkingFolder;
    QString m_sTemplateHTML;
    MyTab *tabMain;
    QFrame *fraContentArea;
    QFrame *fraSubtemplates;
    QComboBox *cboFontName;
    QComboBox *cboFontSize;
    QFrame *picColor[3];
    QPushButton *cmdColor[3];
    QCheckBox *chkShowTitles;
    QCheckBox *chkBackToTop;
    QTreeWidget *lvwSubtemplates;
    PreviewBrowser *WebBrowser1;
    QToolButton *cmdAddSubtemplate;
    QToolButton *cmdRemoveSubtemplate;
    QMenu *mnuPopupMenu;
    QAction *mnuBackgroundColor;
    QAction *mnuTextColor;
    QAction *mnuSetDefault;
    QAction *mnuRemoveDefault;
    QAction *mnuRemoveSubtemplate;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
};
