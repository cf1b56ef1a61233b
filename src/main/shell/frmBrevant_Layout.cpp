// The main window's layout: the panes and their insides follow the window's size and the
// splitter; the splitter's drag; the insides of the header bar, the status bar and the home page.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/render/PreviewBrowser.h"
#include "main/replies/ReplyGrid.h"
#include "main/ground/Gdi.h"
#include "main/ground/MyTab.h"
#include "main/ground/PanelStatusBar.h"
#include "main/templates/ctlTemplate.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace {

constexpr qint32 kMinHeight = 5000;
constexpr qint32 kMinWidth = 9000;
constexpr qint32 kMinSplitter = 300;
constexpr qint32 kPaneRoom = 6700;
constexpr qint32 kSetupHeight = 1740; // the home page's Settings frame

}

qint32 frmBrevant::ScaleWidth() const
{
    return Twips::fromPixelsX(m_ui->client->width());
}

qint32 frmBrevant::ScaleHeight() const
{
    return Twips::fromPixelsY(m_ui->client->height());
}

void frmBrevant::place(QWidget *w, qint32 left, qint32 top, qint32 width, qint32 height)
{
    // One move per control, so each is repositioned and repainted once.
    w->setGeometry(Twips::toPixelsX(left), Twips::toPixelsY(top), qMax(0, Twips::toPixelsX(width)),
                   qMax(0, Twips::toPixelsY(height)));
}

QRect frmBrevant::twipsRect(const QWidget *w) const
{
    return QRect(Twips::fromPixelsX(w->x()), Twips::fromPixelsY(w->y()), Twips::fromPixelsX(w->width()),
                 Twips::fromPixelsY(w->height()));
}

bool frmBrevant::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->client && event->type() == QEvent::Resize) {
        // The header bar is docked to the top edge and the status area to the bottom edge.
        const int w = m_ui->client->width();
        m_ui->Picture1->setGeometry(0, 0, w, m_ui->Picture1->height());
        m_ui->Picture2->setGeometry(0, m_ui->client->height() - m_ui->Picture2->height(), w, m_ui->Picture2->height());
        Form_Resize();
    } else if (watched == m_ui->labRotation) {
        // A double click delivers a click first and the double click after it; the release that
        // ends a double click is no second click.
        if (event->type() == QEvent::MouseButtonPress) {
            m_bLabelDblClicked = false;
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_bLabelDblClicked = true;
            labRotation_DblClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            if (m_bLabelDblClicked)
                m_bLabelDblClicked = false;
            else
                labRotation_Click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmBrevant::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Restoring a minimised window lays everything out again.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

void frmBrevant::Form_Resize()
{
    if (m_bInResize)
        return;
    ErrorTrap trap(QStringLiteral("frmBrevant_Form_Resize"));
    const auto step = [&](const std::function<void()> &body) { return trap.run(body); };

    // 1. Guards: the size correction raises the handler again, which lays out.
    bool leave = false;
    if (!step([&] {
            // The least whole number of pixels that holds the twips.
            const int minHeight = int(std::ceil(kMinHeight / Twips::perPixelY()));
            const int minWidth = int(std::ceil(kMinWidth / Twips::perPixelX()));
            if (isMinimized()) {
                leave = true;
            } else if (height() < minHeight) {
                leave = true;
                resize(width(), minHeight);
            } else if (width() < minWidth) {
                leave = true;
                resize(minWidth, height());
            }
        })
        || leave)
        return;

    m_bInResize = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_bInResize};

    const qint32 sb = Twips::fromPixelsY(m_ui->StatusBar1->height());
    // 2. The splitter keeps the tree 150 wide and the pane area 6475 wide at least. Only a window
    // the user has narrowed pulls the splitter in for good: a pass while the window is still
    // hidden at its first small size, or maximised before it has the screen's size, places the
    // bar within that size but keeps the position for the size that follows.
    qint32 splitter = m_lSplitterPos;
    if (!step([&] {
            if (ScaleWidth() - kPaneRoom < splitter)
                splitter = ScaleWidth() - kPaneRoom;
            else if (splitter < kMinSplitter)
                splitter = kMinSplitter;
            if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                m_lSplitterPos = splitter;
        }))
        return;
    if (!step([&] {
            place(m_ui->picSplitter, splitter, m_lHeaderHeight, 75, ScaleHeight() - sb - m_lHeaderHeight);
        }))
        return;
    if (!step([&] {
            const QRect bar = twipsRect(m_ui->picSplitter);
            const qint32 width = bar.left() - 150;
            const qint32 height = ScaleHeight() - sb - (m_lHeaderHeight + 150);
            place(TreeView1(), 75, m_lHeaderHeight + 75, width, height);
            place(m_ui->picSnapshot, 75, m_lHeaderHeight + 75, width, height);
        }))
        return;
    QRect area;
    if (!step([&] {
            const QRect bar = twipsRect(m_ui->picSplitter);
            const qint32 right = bar.left() + bar.width();
            area = QRect(right + 75, m_lHeaderHeight + 75, ScaleWidth() - (right + 150),
                         ScaleHeight() - sb - (m_lHeaderHeight + 150));
        }))
        return;
    if (!step([&] { layoutPanes(area); }))
        return;
    if (!step([&] { applyStatusBarRule(); }))
        return;
    step([&] { ConfigureColumnWidth(QString()); });
}

namespace {

// A button's width in twips: what it has, or what its text needs at the window's font if more.
qint32 textWidth(const QWidget *button, qint32 twipsWidth)
{
    return qMax(twipsWidth, qint32(std::ceil(button->sizeHint().width() * Twips::perPixelX())));
}

}

void frmBrevant::placeListUnderButtons(QWidget *list, QWidget *frame, qint32 top)
{
    const QRect f = twipsRect(frame);
    place(list, 0, top, f.width(), f.height() - top);
}

void frmBrevant::placeTitleRow(QWidget *pane, QWidget *button, QWidget *box, qint32 gap)
{
    const QRect b = twipsRect(button);
    const QRect t = twipsRect(box);
    const qint32 buttonWidth = textWidth(button, b.width());
    const qint32 buttonLeft = Twips::fromPixelsX(pane->width()) - buttonWidth;
    place(button, buttonLeft, b.top(), buttonWidth, b.height());
    place(box, t.left(), t.top(), buttonLeft - gap - t.left(), t.height());
}

void frmBrevant::placeTabPages(QWidget *tabStrip, const QList<QWidget *> &pages)
{
    const QRect s = twipsRect(tabStrip);
    for (QWidget *page : pages)
        place(page, s.left() + 150, s.top() + 450, s.width() - 300, s.height() - 600);
}

void frmBrevant::placeViewCombo(QWidget *frame, QWidget *combo, QWidget *label)
{
    const qint32 w = Twips::fromPixelsX(frame->width());
    const QRect c = twipsRect(combo);
    const QRect l = twipsRect(label);
    const qint32 comboLeft = w - c.width();
    place(combo, comboLeft, c.top(), c.width(), c.height());
    place(label, comboLeft - l.width() - 75, l.top(), l.width(), l.height());
}

void frmBrevant::layoutPanes(const QRect &area)
{
    Ui::frmBrevant &ui = *m_ui;
    const auto onArea = [&](QWidget *pane) { place(pane, area.left(), area.top(), area.width(), area.height()); };
    const qint32 W = area.width();
    const qint32 H = area.height();

    // 6.1 Home page.
    onArea(ui.picWizard);

    // 6.2 Publications, and the publication pane's title row from the area's width.
    onArea(ui.fraPublications);
    placeListUnderButtons(ui.lvwPublications, ui.fraPublications, 450);
    {
        const QRect b = twipsRect(ui.cmdPublicationSettings);
        const QRect t = twipsRect(ui.txtPublicationTitle);
        const qint32 buttonWidth = textWidth(ui.cmdPublicationSettings, b.width());
        const qint32 buttonLeft = W - buttonWidth;
        place(ui.cmdPublicationSettings, buttonLeft, b.top(), buttonWidth, b.height());
        place(ui.txtPublicationTitle, t.left(), t.top(), buttonLeft - 150 - t.left(), t.height());
    }

    // 6.3 Greeting cards.
    onArea(ui.fraGreetingCards);
    placeListUnderButtons(ui.lvwGreetingCards, ui.fraGreetingCards, 450);

    // 6.4 One publication.
    onArea(ui.fraPublication);
    placeListUnderButtons(ui.lvwIssues, ui.fraPublication, twipsRect(ui.lvwIssues).top());

    // 6.5 One issue: the tab strip, its pages, the preview's inside.
    onArea(ui.fraIssue);
    place(ui.tabIssue, 0, 0, W, H);
    placeTabPages(ui.tabIssue, {ui.ctlIssue1, ui.ctlIssueContent1, ui.fraPreview});
    {
        const QRect p = twipsRect(ui.fraPreview);
        const qint32 pw = p.width();
        const qint32 ph = p.height();
        // The proof frame is as wide as the preview and tall enough for its rows at any font.
        const qint32 proofHeight =
            qMax(twipsRect(ui.fraProof).height(),
                 qint32(std::ceil(ui.fraProof->minimumSizeHint().height() * Twips::perPixelY())));
        place(ui.fraProof, 0, ph - proofHeight, pw, proofHeight);
        const qint32 proofTop = ph - proofHeight;
        place(ui.tabPreview, 0, 0, pw, proofTop - 150);
        const QRect tab = twipsRect(ui.tabPreview);
        for (auto [view, copy] : {std::pair<QWidget *, QWidget *>{ui.webPreviewHTML, ui.cmdCopyHTML},
                                  {ui.txtPreviewText, ui.cmdCopyText}}) {
            const QRect c = twipsRect(copy);
            place(view, 75, 75, tab.width() - 150, tab.height() - 525 - c.height());
            place(copy, pw - 75 - c.width(), tab.height() - 375 - c.height(), c.width(), c.height());
            if (view == ui.webPreviewHTML)
                place(ui.picWarning, 75, 75, tab.width() - 150, tab.height() - 525);
        }
    }
    placeTabPages(ui.tabIssue, {ui.fraPublish});

    // 6.6 One greeting card: the title rows, the sending frame and the preview.
    onArea(ui.fraGreetingCard);
    {
        const QRect settings = twipsRect(ui.cmdCardSettings);
        const qint32 settingsWidth = textWidth(ui.cmdCardSettings, settings.width());
        const qint32 settingsLeft = W - settingsWidth;
        place(ui.cmdCardSettings, settingsLeft, settings.top(), settingsWidth, settings.height());
        const QRect content = twipsRect(ui.cmdContent);
        const qint32 contentWidth = textWidth(ui.cmdContent, content.width());
        const qint32 contentLeft = settingsLeft - 150 - contentWidth;
        place(ui.cmdContent, contentLeft, content.top(), contentWidth, content.height());
        // The labels grow to their texts and the boxes start after the wider of them.
        const QRect nameLabel = twipsRect(ui.labCardName);
        const QRect subjectLabel = twipsRect(ui.labSubjectLine);
        const qint32 labelWidth = qMax(textWidth(ui.labCardName, nameLabel.width()),
                                       textWidth(ui.labSubjectLine, subjectLabel.width()));
        place(ui.labCardName, nameLabel.left(), nameLabel.top(), labelWidth, nameLabel.height());
        place(ui.labSubjectLine, subjectLabel.left(), subjectLabel.top(), labelWidth, subjectLabel.height());
        const QRect subject = twipsRect(ui.txtSubjectLine);
        const qint32 boxLeft = qMax(subject.left(), nameLabel.left() + labelWidth + 75);
        const qint32 boxWidth = contentLeft - 150 - boxLeft;
        place(ui.txtSubjectLine, boxLeft, subject.top(), boxWidth, subject.height());
        const QRect name = twipsRect(ui.txtCardName);
        place(ui.txtCardName, boxLeft, name.top(), boxWidth, name.height());

        // The send frame grows to what its labels, lists and buttons need at the window's font.
        const QRect send = twipsRect(ui.fraSendCard);
        const QSize sendNeeds = ui.fraSendCard->minimumSizeHint();
        const qint32 sendWidth = qMax(send.width(), qint32(std::ceil(sendNeeds.width() * Twips::perPixelX())));
        const qint32 sendHeight = qMax(send.height(), qint32(std::ceil(sendNeeds.height() * Twips::perPixelY())));
        place(ui.fraSendCard, 0, H - sendHeight, sendWidth, sendHeight);
        const QRect s = twipsRect(ui.txtSubjectLine);
        const qint32 below = s.top() + s.height();
        place(ui.webPreviewCard, 0, below + 75, W, H - (below + 150) - sendHeight);
    }

    // 6.7 Content bank; 6.8 mailing lists.
    onArea(ui.fraContent);
    placeListUnderButtons(ui.lvwContent, ui.fraContent, 450);
    onArea(ui.fraMailingLists);
    placeListUnderButtons(ui.lvwMailingLists, ui.fraMailingLists, twipsRect(ui.lvwMailingLists).top());

    // 6.9 One mailing list and its four pages.
    onArea(ui.fraMailingList);
    placeTitleRow(ui.fraMailingList, ui.cmdMailingListSettings, ui.txtMailingListTitle, 75);
    place(ui.tabMailingList, 0, 375, W, H - 375);
    placeTabPages(ui.tabMailingList, {ui.fraMembers});
    placeListUnderButtons(ui.lvwMembers, ui.fraMembers, twipsRect(ui.lvwMembers).top());
    {
        const qint32 F = Twips::fromPixelsX(ui.fraMembers->width());
        const qint32 L = twipsRect(ui.Label4).width();
        const QRect filter = twipsRect(ui.cmdRemoveFilter);
        const qint32 R = filter.left() + filter.width();
        const QRect combo = twipsRect(ui.cboGroupView);
        qint32 width = combo.width();
        if (m_lGroupViewWidth > 0)
            width = R > F - m_lGroupViewWidth - L - 150 ? F - L - 150 - R : m_lGroupViewWidth;
        else if (R > F - L - 150 - combo.width())
            width = F - L - 150 - R;
        place(ui.cboGroupView, combo.left(), combo.top(), width, combo.height());
        placeViewCombo(ui.fraMembers, ui.cboGroupView, ui.Label4);
    }
    placeTabPages(ui.tabMailingList, {ui.fraNever});
    placeListUnderButtons(ui.lvwNever, ui.fraNever, twipsRect(ui.lvwNever).top());
    placeTabPages(ui.tabMailingList, {ui.fraNewMail});
    {
        const QRect f = twipsRect(ui.fraNewMail);
        const QRect process = twipsRect(ui.cmdProcess);
        const qint32 B = process.height() + 75;
        place(ui.ssgNewMail, 0, B, f.width(), f.height() - 2 * B);
        place(ui.cmdProcess, f.width() - process.width(), f.height() - process.height(), process.width(), process.height());
        placeViewCombo(ui.fraNewMail, ui.cboSort, ui.labNewMailView);
    }
    placeTabPages(ui.tabMailingList, {ui.fraOldMail});
    {
        const QRect f = twipsRect(ui.fraOldMail);
        const qint32 B = twipsRect(ui.cmdReplyOldMail).height() + 75;
        place(ui.ssgOldMail, 0, B, f.width(), f.height() - B);
        placeViewCombo(ui.fraOldMail, ui.cboSortOldMail, ui.labOldMailView);
    }

    // 6.10 Templates; 6.11 the template and calendar controls; 6.12 calendars.
    onArea(ui.fraTemplates);
    placeListUnderButtons(ui.lvwTemplates, ui.fraTemplates, 450);
    onArea(ui.ctlTemplate1);
    onArea(ui.ctlActivities1);
    onArea(ui.fraCalendars);
    placeListUnderButtons(ui.lvwCalendars, ui.fraCalendars, 450);
}

void frmBrevant::applyStatusBarRule()
{
    m_ui->StatusBar1->setPanelWidth(1, m_lSplitterPos);
    QProgressBar *progress = m_ui->ProgressBar1;
    progress->move(Twips::toPixelsX(m_lSplitterPos + 75), progress->y());
    m_ui->StatusBar1->setPanelWidth(2, ScaleWidth() - m_lSplitterPos - Twips::fromPixelsX(6));
}

// ---- Splitter ------------------------------------------------------------------------------------

void frmBrevant::picSplitter_MouseDown(int, int, int, int)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_picSplitter_MouseDown"), [&] {
        if (!m_bSplitterMoving)
            m_bSplitterMoving = true;
    });
}

void frmBrevant::picSplitter_MouseMove(int, int, int x, int)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_picSplitter_MouseMove"), [&] {
        if (!m_bSplitterMoving)
            return;
        QWidget *bar = m_ui->picSplitter;
        const qint32 wanted = qint32(m_lSplitterPos + x * Twips::perPixelX());
        if (wanted < kMinSplitter) {
            m_lSplitterPos = kMinSplitter;
            bar->move(Twips::toPixelsX(kMinSplitter), bar->y());
        } else if (ScaleWidth() - wanted < kPaneRoom) {
            // Beyond the limit the bar stays where the last allowed move left it.
            bar->move(Twips::toPixelsX(m_lSplitterPos), bar->y());
        } else {
            bar->move(Twips::toPixelsX(wanted), bar->y());
            m_lSplitterPos = Twips::fromPixelsX(bar->x());
        }
    });
}

void frmBrevant::picSplitter_MouseUp(int, int, int, int)
{
    ErrorTrap trap(QStringLiteral("frmBrevant_picSplitter_MouseUp"));
    bool wasMoving = false;
    if (!trap.run([&] {
            wasMoving = m_bSplitterMoving;
            m_bSplitterMoving = false;
        })
        || !wasMoving)
        return;
    trap.run([&] { Form_Resize(); });
}

void frmBrevant::picSplitter_Paint(QPainter *painter)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_picSplitter_Paint"), [&] {
        // A one-pixel sunken edge on all four sides: dark at the top and left, light at the
        // bottom and right; the rest shows the bar's background.
        const QPalette pal = m_ui->picSplitter->palette();
        const int w = m_ui->picSplitter->width();
        const int h = m_ui->picSplitter->height();
        if (w < 1 || h < 1)
            return;
        painter->setPen(Gdi::sysColor(Gdi::COLOR_BTNSHADOW, pal));
        painter->drawLine(0, 0, w - 1, 0);
        painter->drawLine(0, 0, 0, h - 1);
        painter->setPen(Gdi::sysColor(Gdi::COLOR_BTNHIGHLIGHT, pal));
        painter->drawLine(0, h - 1, w - 1, h - 1);
        painter->drawLine(w - 1, 0, w - 1, h - 1);
    });
}

// ---- Header bar and status bar -------------------------------------------------------------------

void frmBrevant::Picture1_Resize()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_Picture1_Resize"));
    trap.steps({
        [&] {
            QLabel *rotation = m_ui->labRotation;
            rotation->move(m_ui->Picture1->width() - rotation->width() - Twips::toPixelsX(75), rotation->y());
        },
        [&] { m_ui->StatusBar1->setPanelWidth(1, m_lSplitterPos); },
        [&] { m_ui->ProgressBar1->move(Twips::toPixelsX(m_lSplitterPos + 75), m_ui->ProgressBar1->y()); },
        [&] { m_ui->StatusBar1->setPanelWidth(2, ScaleWidth() - m_lSplitterPos - Twips::fromPixelsX(6)); },
    });
}

void frmBrevant::Picture2_Resize()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_Picture2_Resize"), [&] {
        PanelStatusBar *bar = m_ui->StatusBar1;
        bar->setGeometry(bar->x(), bar->y(), m_ui->Picture2->width(), bar->height());
    });
}

// ---- Home page -----------------------------------------------------------------------------------

QString frmBrevant::HomePageText()
{
    return QStringLiteral("You can press <F1> to take the Quick Tour to learn more about using the software.\r\n\r\n"
                          "Use the tree at left to navigate Brevant.\r\n\r\n"
                          "You can use the buttons below to enter your personal email and/or web site settings.");
}

void frmBrevant::picWizard_Paint(QPainter *painter)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_picWizard_Paint"), [&] {
        QWidget *page = m_ui->picWizard;
        const int m = m_ui->fraSetup->x();
        const QRect image = m_ui->Image1->geometry();
        const QRect bounds(m, image.bottom() + 1 + m, page->width() - 2 * m, page->height());
        // The page was cleared to its background before the paint; the text is measured and
        // drawn wrapped at word boundaries, a paragraph break at each CR LF.
        QString text = HomePageText();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        painter->setPen(page->palette().color(QPalette::WindowText));
        painter->setFont(page->font());
        const QRect measured = painter->boundingRect(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        painter->drawText(measured, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    });
}

void frmBrevant::picWizard_Resize()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_picWizard_Resize"));
    QWidget *page = m_ui->picWizard;
    QGroupBox *frame = m_ui->fraSetup;
    trap.steps({
        [&] {
            QLabel *banner = m_ui->Image1;
            banner->move(page->width() - banner->width() - 5, banner->y());
        },
        [&] {
            // The frame keeps its twips height unless its wrapped texts need more at this width.
            const int m = frame->x();
            const int width = page->width() - 2 * m;
            const int height = qMax(Twips::toPixelsY(kSetupHeight), frame->heightForWidth(width));
            frame->setGeometry(m, page->height() - height - m, width, height);
        },
        [&] { page->update(); },
    });
}
