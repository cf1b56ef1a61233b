#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class frmNewTemplate;
}
class clsImages;
class PreviewBrowser;
class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;

// "New Template": the wizard in which the user makes a new HTML template. It asks for a
// descriptive name and then either for the file of a custom-made template, or for a look made
// with the program's tools: four colours, a theme picture with an optional link, a tiled
// background picture, a font, a border style and the picture's position, optionally started
// from the look of an existing web site. A preview of a sample issue in that look stands under
// the look pages.
//
// The caller takes a new wizard, calls showModal() and then reads the result fields, which only
// Finish writes: an empty TemplateName means that nothing is to be made. With the tools chosen,
// TemplateInfo is the path of the preview file "~preview.htm" in the hand-over folder and the
// look fields are filled; with a custom-made template TemplateInfo is the chosen file (empty
// when none) and the look fields stay empty or 0. The wizard itself writes no template.
class frmNewTemplate : public QDialog
{
    Q_OBJECT

public:
    // The pages, in the order of their frames.
    enum Page {
        WelcomePage = 0,
        NamePage,        // fraTask(0)
        SourcePage,      // fraTask(1)
        LocationPage,    // fraTask(2)
        StartedPage,     // fraTask(3)
        AcquirePage,     // fraTask(4)
        ColorsPage,      // fraTask(5)
        ThemePage,       // fraTask(6)
        BackgroundPage,  // fraTask(7)
        LayoutPage,      // fraTask(8)
        CompletedPage
    };

    explicit frmNewTemplate(QWidget *parent = nullptr);
    ~frmNewTemplate() override;

    // Result fields.
    QString TemplateName;
    QString TemplateInfo;
    QString MyFontName;
    qint32 MyFontSize = 0;
    qint32 BVNBackColor = 0;
    qint32 BVNAccentColor = 0;
    qint32 BVNTextColor = 0;
    qint32 BVNLinkColor = 0;
    QString BVNBackground;
    QString BVNLogo;
    QString BVNLogoLink;
    qint32 BVNSelection = 0;
    qint32 BVNLogoAlignment = 0;

    // Loads and shows the wizard modally. With a test's answerer installed it is shown without
    // waiting and the answerer is asked (formName "frmNewTemplate", extra: the wizard as a
    // QObject*), so that it can work the real controls; a wizard still open then is cancelled.
    void showModal();
    // Loads and runs the wizard modally, as the create-new-template routine shows it.
    int exec() override;
    // Opening: fonts, lists, place, blank preview, the tools chosen. exec() and showModal() run it.
    void Form_Load();

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdFinish_Click();
    void cmdCancel_Click();
    void cmdAcquire_Click();
    void cmdColor_Click(int index);
    void picColor_Click(int index);
    void cmdSelectLogo_Click();
    void cmdBackground_Click();
    void cmdLink_Click();
    void cmdFile_Click();
    void cmdLearnMoreCustom_Click();
    void Timer1_Timer();
    void ShowHTMLTemplate();

    Page page() const;
    bool previewShown() const;
    // The colour a swatch shows (red in the low byte).
    qint32 SwatchColor(int index) const { return m_lColors.at(size_t(index)); }
    // The colours the colour dialog is offered, joined by TAB.
    QString ColorArray() const { return m_sColorArray; }
    // The linked page whose look is read next, when one waits for the timer.
    QString PendingAddress() const { return m_sPendingAddress; }
    // How many times the preview file was written.
    int previewCount() const { return m_previewCount; }
    clsImages *scanner() const { return m_oImages.get(); }

    // Where help goes instead of the help window (tests).
    static void setHelpHook(std::function<void(const QString &)> hook);

    // The most pages read for one Acquire, the typed one included, when pages lead on to others.
    static constexpr int MaxLinkedPages = 5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildWindow();
    void showPage(Page page);
    void setPreviewShown(bool shown);
    void SetMyFocus();
    void help(const QString &topic);
    void setSwatch(int index, qint32 color);
    void m_oImages_ListReady();
    void m_oImages_NoContent(const QString &p_sResponse);
    void connectScanner();
    void pictureBox_LostFocus();
    void txtLocation_LostFocus();
    bool takeLibraryPicture(QComboBox *box);
    QString sampleBody(const QString &font) const;
    QString sampleArticles(const QString &font) const;

    std::unique_ptr<Ui::frmNewTemplate> m_ui;
    // The controls as the wizard's code names them.
    QStackedWidget *m_pages = nullptr;
    QFrame *fraPreview = nullptr;
    PreviewBrowser *WebBrowser1 = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdFinish = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLineEdit *txtName = nullptr;
    std::array<QRadioButton *, 2> optSource{};
    QPushButton *cmdLearnMoreCustom = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdFile = nullptr;
    std::array<QRadioButton *, 2> optWizard{};
    QComboBox *cboAcquire = nullptr;
    QPushButton *cmdAcquire = nullptr;
    std::array<QPushButton *, 4> cmdColor{};
    std::array<QLabel *, 4> picColor{};
    QComboBox *cboImages = nullptr;
    QPushButton *cmdSelectLogo = nullptr;
    QLineEdit *txtHyperlink = nullptr;
    QPushButton *cmdLink = nullptr;
    QComboBox *cboBackground = nullptr;
    QPushButton *cmdBackground = nullptr;
    QComboBox *cboFont = nullptr;
    QComboBox *cboStyle = nullptr;
    QComboBox *cboAlignment = nullptr;
    QTimer *Timer1 = nullptr;

    std::unique_ptr<clsImages> m_oImages;
    std::array<qint32, 4> m_lColors{};
    QString m_sColorArray;
    QString m_sPendingAddress;
    QStringList m_aFollowed; // the pages read for the running Acquire, in order
    bool m_bFollowing = false;
    int m_previewCount = 0;
};
