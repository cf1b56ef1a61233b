#pragma once

#include <QDialog>
#include <QString>

class QColorDialog;
class QGroupBox;

// "Color Selection": the colour chooser of the editors. The caller sets ColorArray (decimal
// colours joined by TAB, shown as the strip "&Template colors") and MyColor (the colour the
// boxes and the sample start with), shows it, and reads MyColor: the chosen colour, or -1 when
// the dialog was cancelled or closed.
class frmColorSelection : public QDialog
{
    Q_OBJECT

public:
    explicit frmColorSelection(QWidget *parent = nullptr);

    QString ColorArray;
    qint32 MyColor = 0;

    // Shows the dialog modally. A test answers it instead (formName "frmColorSelection", extra
    // {ColorArray, MyColor}): a number for OK with that colour, an invalid QVariant for Cancel.
    void showModal();

    // The colours the dialog offers when its caller gives none.
    static QString OwnColors();

private:
    void Form_Load();
    void cmdOK_Click();
    void pickSwatch(qint32 color);

    QColorDialog *m_chooser;
    QGroupBox *m_strip;
    qint32 m_startColor = 0;
};
