/*
 * Keeps a percentage box and two size boxes in step with each other and hands back plain numbers
 * on OK. A change of the percentage is worked out at once into both sizes; a typed size is turned
 * back into a percentage when its box loses the focus, and that new percentage in turn rewrites
 * both sizes. The event filter notices the focus changes and screens the keys of the percentage
 * box. The base size must be set before Load, since both directions of the calculation rest on it.
 */
#include "main/pictures/frmResize.h"

#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

frmResize::frmResize(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmResize"));
    setWindowTitle(QStringLiteral("Resize"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);

    cboSize = new QComboBox(this);
    cboSize->setObjectName(QStringLiteral("cboSize"));
    cboSize->setEditable(true);
    cboSize->setInsertPolicy(QComboBox::NoInsert);
    // A typed percentage stands as typed: the list offers sizes, it never completes "15" to 150.
    cboSize->setCompleter(nullptr);
    cboSize->addItems({"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120", "130", "140",
                       "150", "175", "200"});
    // The starting text is set before the signals are connected further down, so cboSize_Change
    // does not run while the base size is still 0.
    cboSize->setEditText(QStringLiteral("100"));
    txtHeight = new QLineEdit(QStringLiteral("0"), this);
    txtHeight->setObjectName(QStringLiteral("txtHeight"));
    txtWidth = new QLineEdit(QStringLiteral("0"), this);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    for (QLineEdit *box : {txtHeight, txtWidth}) {
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        box->installEventFilter(this);
        modExtLib::InstallKeyFilter(box, modExtLib::FilterWhole);
    }
    // Key presses go to the line edit inside the combo box, so the filter has to sit there and not
    // on the combo box itself.
    cboSize->lineEdit()->installEventFilter(this);
    chkPreserveRatio = new QCheckBox(QStringLiteral("Preserve Aspect Ratio"), this);
    chkPreserveRatio->setObjectName(QStringLiteral("chkPreserveRatio"));
    chkPreserveRatio->setChecked(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *sizeLabel = new QLabel(QStringLiteral("&Size"), this);
    sizeLabel->setObjectName(QStringLiteral("Label7_0"));
    sizeLabel->setBuddy(cboSize);
    auto *heightLabel = new QLabel(QStringLiteral("&Height"), this);
    heightLabel->setObjectName(QStringLiteral("labDimensions"));
    heightLabel->setBuddy(txtHeight);
    auto *widthLabel = new QLabel(QStringLiteral("&Width"), this);
    widthLabel->setObjectName(QStringLiteral("Label2"));
    widthLabel->setBuddy(txtWidth);
    auto *percent = new QLabel(QStringLiteral("%"), this);
    percent->setObjectName(QStringLiteral("Label7_1"));

    auto *grid = new QGridLayout;
    grid->addWidget(sizeLabel, 0, 0);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(cboSize);
    sizeRow->addWidget(percent);
    sizeRow->addStretch();
    grid->addLayout(sizeRow, 0, 1, 1, 3);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(txtHeight, 1, 1);
    grid->addWidget(widthLabel, 1, 2);
    grid->addWidget(txtWidth, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(chkPreserveRatio);
    layout->addLayout(buttons);
    // The layout fixes the window at its size hint, so the user cannot drag it larger or smaller.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cboSize, &QComboBox::editTextChanged, this, &frmResize::cboSize_Change);
    connect(chkPreserveRatio, &QCheckBox::toggled, this, &frmResize::chkPreserveRatio_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmResize::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmResize::ReadsAsNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

double frmResize::WholeNumber(const QString &text)
{
    return std::nearbyint(text.toDouble()); // the default rounding mode goes to the even neighbour
}

// More lenient than ReadsAsNumber: it takes the number at the start and ignores the rest, so
// "12abc" gives 12 and "abc" gives 0.
double frmResize::LeadingNumber(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Rounds to two decimals, drops trailing zeros and a lone leading zero, but keeps the point: 50
// goes through "50.00" to "50.", and 0.5 through "0.50" to ".5". Zero becomes ".", which
// ReadsAsNumber refuses, so cboSize_Change leaves the sizes alone for it.
QString frmResize::PercentText(double percent)
{
    const QString fixed = QString::number(std::fabs(percent), 'f', 2);
    QString whole = fixed.section(QLatin1Char('.'), 0, 0);
    QString decimals = fixed.section(QLatin1Char('.'), 1, 1);
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (whole == QLatin1String("0"))
        whole.clear();
    // A small negative value that rounds to nothing, such as -0.001, gets no minus sign.
    const bool negative = percent < 0 && !(whole.isEmpty() && decimals.isEmpty());
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + decimals;
}

void frmResize::Load()
{
    if (m_loaded)
        return;
    // Set before the work starts, so a later call does not overwrite sizes or a percentage that
    // have been preset since.
    m_loaded = true;
    ErrorTrap::call(QStringLiteral("frmResize_Form_Load"), [&] {
        modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        txtWidth->setText(QString::number(MyOriginalWidth));
        txtHeight->setText(QString::number(MyOriginalHeight));
    });
}

// Unfinished or out-of-range text is passed over without a message, because this runs on each
// change while the user types. After rounding, 1 to 1000 is accepted; "0.4" rounds to 0 and
// changes nothing.
void frmResize::cboSize_Change()
{
    ErrorTrap::call(QStringLiteral("frmResize_cboSize_Change"), [&] {
        if (!cboSize->isEnabled())
            return;
        const QString text = cboSize->currentText();
        if (!ReadsAsNumber(text))
            return;
        const double p = WholeNumber(text);
        if (p <= 0 || p > 1000)
            return;
        // Sizes round half up, unlike the percentage: 50 percent of 25 is 12.5 and gives 13.
        txtHeight->setText(QString::number(static_cast<qint64>(std::floor(p / 100.0 * MyOriginalHeight + 0.5))));
        txtWidth->setText(QString::number(static_cast<qint64>(std::floor(p / 100.0 * MyOriginalWidth + 0.5))));
    });
}

// With a base of 300 high and 400 wide, a typed height of 250 gives 83.33 percent. Setting that
// text fires cboSize_Change, which rounds it to 83 and writes 249 and 332, so the typed height is
// replaced too.
void frmResize::LeaveSizeBox(QLineEdit *box)
{
    const bool height = box == txtHeight;
    ErrorTrap trap(height ? QStringLiteral("frmResize_txtHeight_LostFocus") : QStringLiteral("frmResize_txtWidth_LostFocus"));
    trap.steps({
        [&] {
            if (!chkPreserveRatio->isChecked())
                return;
            const qint32 base = height ? MyOriginalHeight : MyOriginalWidth;
            // A floating-point division by zero would raise nothing by itself, so the error is
            // thrown by hand before the division.
            if (base == 0)
                throw BvnError(11, QStringLiteral("Division by zero"));
            cboSize->setEditText(PercentText(LeadingNumber(box->text()) / base * 100.0));
        },
        [&] {
            // The box checked here is the other one, not the one being left. If it holds no
            // number, both boxes go back to the base size, so the pair stays in proportion.
            QLineEdit *other = height ? txtWidth : txtHeight;
            if (!ReadsAsNumber(other->text())) {
                txtWidth->setText(QString::number(MyOriginalWidth));
                txtHeight->setText(QString::number(MyOriginalHeight));
            }
        },
    });
}

void frmResize::chkPreserveRatio_Click()
{
    ErrorTrap::call(QStringLiteral("frmResize_chkPreserveRatio_Click"), [&] {
        if (!chkPreserveRatio->isChecked()) {
            m_sSavedSize = cboSize->currentText();
            cboSize->setEnabled(false);
        } else {
            // The text goes back while the box is still disabled, so the change it fires is
            // ignored. The sizes are then worked out once by the direct call, which is also needed
            // when the text is unchanged and no signal comes. Sizes typed in the meantime are
            // overwritten.
            cboSize->setEditText(m_sSavedSize);
            cboSize->setEnabled(true);
            cboSize_Change();
        }
    });
}

bool frmResize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtHeight || watched == txtWidth) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::FocusIn) {
            m_focusedBox = box;
            box->setSelection(0, box->text().length());
        } else if (event->type() == QEvent::FocusOut && m_focusedBox == box) {
            // Cleared before the rule runs, so that cmdOK_Click does not run it a second time for
            // the same box. Qt also sends a focus-out when the window is deactivated, and the rule
            // runs then as well.
            m_focusedBox = nullptr;
            LeaveSizeBox(box);
        }
    } else if (watched == cboSize->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts such as copy and paste go through to the box unfiltered.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        qint32 code = 0;
        if (key->key() == Qt::Key_Backspace)
            code = 8;
        else if (!key->text().isEmpty())
            code = key->text().at(0).unicode();
        else
            return false; // arrows, Delete: no character typed
        bool drop = false;
        ErrorTrap::call(QStringLiteral("frmResize_cboSize_KeyPress"), [&] {
            drop = modExtLib::FilterKey(cboSize->lineEdit(), code, modExtLib::FilterWhole) == 0;
            const QString text = cboSize->currentText();
            if (!drop && ReadsAsNumber(text) && WholeNumber(text) > 1000)
                drop = true;
        });
        return drop;
    }
    return QDialog::eventFilter(watched, event);
}

void frmResize::cmdOK_Click()
{
    // The leaving rule of a size box that still has the focus runs before anything is read;
    // a window that is not active gets no focus-out event, so it is run here then.
    cmdOK->setFocus();
    if (QLineEdit *box = m_focusedBox) {
        m_focusedBox = nullptr;
        LeaveSizeBox(box);
    }
    auto whole32 = [](const QString &text) {
        if (!ReadsAsNumber(text))
            throw BvnError(13, QStringLiteral("Type mismatch"));
        const double value = WholeNumber(text);
        // The range is checked on the double, because casting a value outside the range of qint32
        // is undefined.
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            throw BvnError(6, QStringLiteral("Overflow"));
        return static_cast<qint32>(value);
    };
    ErrorTrap trap(QStringLiteral("frmResize_cmdOK_Click"));
    trap.steps({
        [&] {
            if (!cboSize->isEnabled()) {
                // 0 tells the caller that the percentage was frozen and that only the height and
                // width count.
                MyRatio = 0;
                return;
            }
            if (!ReadsAsNumber(cboSize->currentText()))
                throw BvnError(13, QStringLiteral("Type mismatch"));
            // The ratio comes from the unrounded text: "83.33" gives 0.8333, though the size boxes
            // were worked out with 83.
            MyRatio = static_cast<float>(cboSize->currentText().toDouble() / 100.0);
        },
        [&] { MyHeight = whole32(txtHeight->text()); },
        [&] { MyWidth = whole32(txtWidth->text()); },
        [&] { accept(); },
    });
}

void frmResize::done(int result)
{
    // OK, Cancel and the window's close button all end here, so the position that Load restores is
    // saved on each of these ways out.
    ErrorTrap::call(QStringLiteral("frmResize_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}

void frmResize::showModal()
{
    Load();
    MessageBox::execOrAnswer(this);
}
