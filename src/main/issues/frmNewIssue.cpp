#include "main/issues/frmNewIssue.h"
#include "ui_frmNewIssue.h"

#include "main/render/clsContent.h"
#include "main/issues/modNewIssue.h"
#include "main/templates/modNewTemplate.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QKeyEvent>
#include <QSqlRecord>

namespace {

std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void minimumTwips(QWidget *w, int width, int height)
{
    w->setMinimumSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

void minimumWidthTwips(QWidget *w, int width)
{
    w->setMinimumWidth(Twips::toPixelsX(width));
}

constexpr int WelcomePage = 0;
constexpr int SourcePage = 1;
constexpr int NamePage = 2;
constexpr int SubjectPage = 3;
constexpr int DatePage = 4;
constexpr int CompletedPage = 5;

}

frmNewIssue::frmNewIssue(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmNewIssue>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Ui::frmNewIssue &ui = *m_ui;

    QFont header = font();
    header.setBold(true);
    for (QLabel *l : {ui.labHeader_0, ui.labHeader_1, ui.labHeader_2, ui.labHeader_3})
        l->setFont(header);
    QFont big(QStringLiteral("Arial"), 12);
    big.setBold(true);
    ui.labWelcome->setFont(big);
    ui.labCompleted->setFont(big);
    for (QLabel *picture : {ui.Picture1, ui.Picture2}) {
        picture->setBackgroundRole(QPalette::Highlight);
        minimumTwips(picture, 1800, 4200);
        picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    // The page area, the boxes and the buttons in twips; the layout grows past them to fit the font.
    minimumTwips(ui.stkPages, 7800, 4200);
    minimumWidthTwips(ui.cboTemplate, 4200);
    minimumTwips(ui.cmdHTMLNewTemplate, 375, 315);
    for (QWidget *box : {static_cast<QWidget *>(ui.cboIssueName), static_cast<QWidget *>(ui.cboSubjectLine),
                         static_cast<QWidget *>(ui.txtSubtitle)})
        minimumWidthTwips(box, 4800);
    minimumTwips(ui.Calendar1, 3600, 2700);
    for (QPushButton *b : {ui.cmdBack, ui.cmdNext, ui.cmdFinish, ui.cmdCancel})
        minimumTwips(b, 1140, 375);
    ui.layTemplate->setContentsMargins(Twips::toPixelsX(300), 0, 0, 0);
    ui.layButtons->insertSpacing(ui.layButtons->indexOf(ui.cmdFinish), Twips::toPixelsX(120));
    ui.cmdHTMLNewTemplate->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));

    m_optSource = {ui.optSource_0, ui.optSource_1, ui.optSource_2};
    for (int i = 0; i < m_optSource.size(); ++i)
        connect(m_optSource[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on)
                optSource_Click(i);
        });
    connect(ui.cmdNext, &QPushButton::clicked, this, &frmNewIssue::cmdNext_Click);
    connect(ui.cmdBack, &QPushButton::clicked, this, &frmNewIssue::cmdBack_Click);
    connect(ui.cmdFinish, &QPushButton::clicked, this, &frmNewIssue::cmdFinish_Click);
    connect(ui.cmdCancel, &QPushButton::clicked, this, &frmNewIssue::cmdCancel_Click);
    connect(ui.cboTemplate, &QComboBox::currentIndexChanged, this, &frmNewIssue::cboTemplate_Click);
    connect(ui.cmdHTMLNewTemplate, &QToolButton::clicked, this, &frmNewIssue::cmdHTMLNewTemplate_Click);
    connect(ui.cboIssueName, &QComboBox::editTextChanged, this, &frmNewIssue::cboIssueName_Change);
    connect(ui.cboIssueName, &QComboBox::activated, this, &frmNewIssue::cboIssueName_Click);

    // The third source is chosen at first, with its effects.
    ui.optSource_2->setChecked(true);
    optSource_Click(SourceAttachment);
    showPage(WelcomePage);

    // The wizard sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmNewIssue::~frmNewIssue() = default;

void frmNewIssue::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

int frmNewIssue::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmNewIssue::Form_Load()
{
    Ui::frmNewIssue &ui = *m_ui;
    // The layout settles the window's own size before it is placed.
    adjustSize();
    ErrorTrap(QStringLiteral("frmNewIssue_Form_Load")).steps({
        [&] {
            ui.labWelcomeText->setText(
                ui.labWelcomeText->text().replace(QStringLiteral("pubname"), PublicationName, Qt::CaseInsensitive));
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { PostSuggestions(); },
        [&] {
            if (ui.cboIssueName->count() > 0) {
                ui.cboIssueName->setCurrentIndex(0);
                cboIssueName_Click();
            }
            if (ui.cboSubjectLine->count() > 0)
                ui.cboSubjectLine->setCurrentIndex(0);
        },
        [&] {
            const int subject = modNewIssue::OpeningSubject(ui.cboIssueName->currentText(), m_aSubjects);
            if (subject >= 0)
                ui.cboSubjectLine->setCurrentIndex(subject);
        },
        [&] { LoadTemplates(); },
        [&] {
            const QString date = VB::FormatDate(Clock::now().date().addDays(14), QStringLiteral("Short Date"));
            ui.labDescription_3->setText(
                ui.labDescription_3->text().replace(QStringLiteral("July 25, 2003"), date, Qt::CaseInsensitive));
        },
    });
}

void frmNewIssue::done(int result)
{
    ErrorTrap(QStringLiteral("frmNewIssue_Form_Unload")).steps({
        [&] { m_oSettings.reset(); },
        [&] { m_aSubjects.clear(); },
        [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); },
    });
    QDialog::done(result);
}

// ---- Suggestions --------------------------------------------------------------------------

void frmNewIssue::PostSuggestions()
{
    ErrorTrap::call(QStringLiteral("frmNewIssue_PostSuggestions"), [&] {
        const modNewIssue::Suggestions s = modNewIssue::PostSuggestions(PublicationID, PublicationName);
        m_aSubjects = s.subjects;
        for (QComboBox *box : {m_ui->cboIssueName, m_ui->cboSubjectLine}) {
            const QSignalBlocker quiet(box);
            box->addItems(box == m_ui->cboIssueName ? s.names : s.subjects);
            // The lists are offered; the boxes start empty until an entry is chosen.
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
    });
}

void frmNewIssue::cboIssueName_Change()
{
    m_ui->cmdFinish->setEnabled(!m_ui->cboIssueName->currentText().isEmpty());
}

void frmNewIssue::cboIssueName_Click()
{
    ErrorTrap::call(QStringLiteral("frmNewIssue_cboIssueName_Click"), [&] {
        QComboBox *subject = m_ui->cboSubjectLine;
        const modNewIssue::SubjectStep step = modNewIssue::FollowName(
            m_ui->cboIssueName->currentText(), subject->currentText(), m_aSubjects, PublicationName);
        if (step.select >= 0)
            subject->setCurrentIndex(step.select);
        if (step.setText && subject->currentText().isEmpty())
            subject->setEditText(step.text);
        // Finish always makes an issue: it waits for a name.
        m_ui->cmdFinish->setEnabled(!m_ui->cboIssueName->currentText().isEmpty());
    });
}

// ---- Templates ----------------------------------------------------------------------------

void frmNewIssue::LoadTemplates()
{
    ErrorTrap::call(QStringLiteral("frmNewIssue_LoadTemplates"), [&] {
        QComboBox *list = m_ui->cboTemplate;
        int chosen = -1;
        {
            const QSignalBlocker quiet(list);
            list->clear();
            const QList<QSqlRecord> rows =
                modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT * FROM Template ORDER BY TemplateName"));
            for (const QSqlRecord &r : rows)
                list->addItem(modExtLib::ValueOrDefault(r.value(QStringLiteral("TemplateName")),
                                                        QStringLiteral("New Template"))
                                  .toString(),
                              r.value(QStringLiteral("TemplateID")).toInt());
            list->setCurrentIndex(-1);
            chosen = list->findData(TemplateID);
            if (chosen < 0 && list->count() > 0 && TemplateID <= 0)
                chosen = 0;
        }
        // Selecting the entry runs the template check, once.
        if (chosen >= 0)
            list->setCurrentIndex(chosen);
    });
}

void frmNewIssue::cmdHTMLNewTemplate_Click()
{
    const qint32 id = modNewTemplate::CreateNewTemplate(modNewTemplate::Member::NewIssue);
    if (id <= 0)
        return;
    // Appended at the end of the unsorted list; choosing it loads its settings.
    m_ui->cboTemplate->addItem(modBrevant::m_oMainDatabase
                                   .scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id})
                                   .toString(),
                               id);
    m_ui->cboTemplate->setCurrentIndex(m_ui->cboTemplate->count() - 1);
}

void frmNewIssue::cboTemplate_Click()
{
    const int index = m_ui->cboTemplate->currentIndex();
    if (index < 0)
        return;
    ErrorTrap(QStringLiteral("frmNewIssue_cboTemplate_Click")).steps({
        [&] {
            if (!m_oSettings) {
                m_oSettings = std::make_unique<clsSettings>();
                m_oSettings->setWorkingFolder(modBrevant::GetFolder(modBrevant::DataFolder));
            }
            m_oSettings->setTemplateID(m_ui->cboTemplate->itemData(index).toInt());
        },
        [&] {
            clsContent content;
            content.setCacheName(m_oSettings->m_sHTMLFile);
            m_bHasSubtitle = content.HasSubtitle;
        },
        [&] { showSubtitle(); },
    });
}

void frmNewIssue::showSubtitle()
{
    const bool shown = Style == SourceTemplate && m_bHasSubtitle;
    m_ui->Label1_2->setVisible(shown);
    m_ui->txtSubtitle->setVisible(shown);
}

void frmNewIssue::optSource_Click(int index)
{
    Style = index;
    const bool withTemplate = index == SourceTemplate;
    m_ui->cboTemplate->setEnabled(withTemplate);
    m_ui->cmdHTMLNewTemplate->setEnabled(withTemplate);
    showSubtitle();
}

// ---- Pages --------------------------------------------------------------------------------

int frmNewIssue::page() const
{
    return m_ui->stkPages->currentIndex();
}

void frmNewIssue::showPage(int page)
{
    m_ui->stkPages->setCurrentIndex(page);
}

void frmNewIssue::cmdNext_Click()
{
    Ui::frmNewIssue &ui = *m_ui;
    ErrorTrap(QStringLiteral("frmNewIssue_cmdNext_Click")).steps({
        [&] { ui.cmdBack->setEnabled(true); },
        [&] {
            switch (page()) {
            case WelcomePage:
                showPage(SourcePage);
                ui.cmdFinish->setEnabled(!ui.cboIssueName->currentText().isEmpty());
                ui.cmdNext->setEnabled(true);
                break;
            case SourcePage:
            case NamePage:
            case SubjectPage:
                showPage(page() + 1);
                break;
            case DatePage:
                showPage(CompletedPage);
                ui.cmdFinish->setDefault(true);
                ui.cmdNext->setEnabled(false);
                break;
            default:
                break;
            }
        },
        [&] { SetMyFocus(); },
    });
}

void frmNewIssue::cmdBack_Click()
{
    Ui::frmNewIssue &ui = *m_ui;
    ErrorTrap(QStringLiteral("frmNewIssue_cmdBack_Click")).steps({
        [&] { ui.cmdNext->setEnabled(true); },
        [&] {
            switch (page()) {
            case SourcePage:
                showPage(WelcomePage);
                ui.cmdBack->setEnabled(false);
                break;
            case NamePage:
            case SubjectPage:
            case DatePage:
                showPage(page() - 1);
                break;
            case CompletedPage:
                ui.cmdNext->setDefault(true);
                showPage(DatePage);
                break;
            default:
                break;
            }
        },
    });
}

void frmNewIssue::SetMyFocus()
{
    Ui::frmNewIssue &ui = *m_ui;
    switch (page()) {
    case SourcePage:
        // The choice that takes the focus is the one chosen.
        ui.optSource_0->setFocus();
        ui.optSource_0->setChecked(true);
        break;
    case NamePage: ui.cboIssueName->setFocus(); break;
    case SubjectPage: ui.cboSubjectLine->setFocus(); break;
    case DatePage: ui.Calendar1->setFocus(); break;
    default: break;
    }
}

void frmNewIssue::cmdFinish_Click()
{
    Ui::frmNewIssue &ui = *m_ui;
    ErrorTrap(QStringLiteral("frmNewIssue_cmdFinish_Click")).steps({
        [&] {
            IssueName = ui.cboIssueName->currentText();
            SubjectLine = ui.cboSubjectLine->currentText();
            Subtitle = ui.txtSubtitle->text();
            TargetDate = Calendar::ToDate(ui.Calendar1->Value());
            if (ui.cboTemplate->currentIndex() >= 0)
                TemplateID = ui.cboTemplate->currentData().toInt();
        },
        [&] { accept(); },
    });
}

void frmNewIssue::cmdCancel_Click()
{
    reject();
}

// ---- Keys ---------------------------------------------------------------------------------

void frmNewIssue::help()
{
    ErrorTrap::call(QStringLiteral("frmNewIssue_Form_KeyUp"), [&] {
        if (helpHook())
            helpHook()(QStringLiteral("v2/creating_issue.htm"));
        else
            modBrevant::ShowHelp(QStringLiteral("v2/creating_issue.htm"));
    });
}

bool frmNewIssue::eventFilter(QObject *watched, QEvent *event)
{
    Ui::frmNewIssue &ui = *m_ui;
    switch (event->type()) {
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            help();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui.txtSubtitle && key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            modExtLib::SelectAllText(ui.txtSubtitle, true);
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (watched == ui.txtSubtitle)
            modExtLib::SelectAllText(ui.txtSubtitle);
        break;
    case QEvent::FocusOut:
        if (watched == ui.txtSubtitle)
            ui.txtSubtitle->setProperty("Tag", QString());
        // Leaving the name box brings the subject line in step; opening its own list does not.
        if (watched == ui.cboIssueName && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            cboIssueName_Click();
        break;
    case QEvent::MouseButtonPress:
        if (watched == ui.txtSubtitle)
            ui.txtSubtitle->setProperty("Tag", QStringLiteral("m"));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmNewIssue::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the wizard as Cancel does: nothing is made.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmNewIssue::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        help();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
