#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class ColorSwatch;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

// "Color Selection": the one dialog in which every editor picks a colour. It holds one current
// colour, shown by the preview picColor, and keeps every way of changing it in line with the
// others: the strip of template colours, the web-format box, the three RGB boxes, the three
// sliders, the palette (the colour dialog with the 16 custom colours kept in colors.dat) and
// the screen colour picker. Each write to a box or slider raises that control's change
// handler; the update guard m_bUpdating makes those do nothing, so one action is one pass.
//
// The caller makes a fresh dialog, sets MyColor (the colour to start from, a negative number
// being a system colour) and ColorArray (decimal colours joined by TAB, the first ten shown as
// the strip "&Template colors"), shows it and reads MyColor: the current colour after OK,
// exactly as held, or -1 after Cancel, Esc or the close box.
class frmColorSelection : public QDialog
{
    Q_OBJECT

public:
    explicit frmColorSelection(QWidget *parent = nullptr);
    ~frmColorSelection() override;

    QString ColorArray;
    qint32 MyColor = 0;

    // Shows the dialog modally. A test answers it instead (formName "frmColorSelection", extra
    // {ColorArray, MyColor, Dialog}): a number for OK with that colour, an invalid QVariant for
    // Cancel (or the answerer works the shown dialog through Dialog and answers nothing).
    void showModal();

    // A set of colours callers may offer when they have none of their own.
    static QString OwnColors();

    // Where help opens; tests record the topic instead (an empty function restores the help).
    static void setHelpHook(std::function<void(const QString &topic)> hook);

    // The current colour (the preview's) and the swatch drawn pressed in (-1 none).
    qint32 CurrentColor() const;
    qint32 SelectedSwatch() const { return m_lSelectedColor; }
    // The strip's swatch rectangles as painted (right edge exclusive), one per entry shown.
    QList<QRect> SwatchRects() const;

    QWidget *picColorArray = nullptr;
    QLineEdit *txtHex = nullptr;
    QLineEdit *txtColor[3] = {nullptr, nullptr, nullptr};
    QSlider *sldRed = nullptr;
    QSlider *sldGreen = nullptr;
    QSlider *sldBlue = nullptr;
    ColorSwatch *picColor = nullptr;
    QPushButton *cmdSelectColor = nullptr;
    QPushButton *cmdPickColor = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

    // ---- Handlers ----
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdSelectColor_Click();
    void cmdPickColor_Click();
    void sld_Change(int index); // 0 red, 1 green, 2 blue: Change and Scroll alike
    void txtColor_Change(int index);
    void txtHex_Change();
    void picColorArray_Paint(QPainter &painter);
    void picColorArray_MouseDown(int button, int x, int y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void ShowRGB();
    void SetCustomColors();
    // Writes a colour taken from the palette, the picker or the strip into every display.
    void writeDisplays(qint32 color);
    QSlider *slider(int index) const;
    // The entries of ColorArray that count: at most the first ten. A non-numeric entry is an
    // invalid QVariant and neither paints nor matches.
    QList<QVariant> entries() const;

    qint32 m_lSelectedColor = -1;
    bool m_bUpdating = false;
    bool m_bCtrlKey = false;
};
