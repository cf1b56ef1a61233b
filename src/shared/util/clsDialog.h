#pragma once

#include <QString>
#include <QVariantMap>

class QObject;
class QPrinter;
class QWidget;

// The standard dialogs for opening and saving a file and for choosing a colour, a font
// or a printer, shown without a dialog control on a form. The caller makes a fresh
// instance, sets the properties it needs, calls one Show method with the owning window,
// and reads the result from the properties. Each Show method returns true for OK and
// false for Cancel; a cancel is never an error, whatever CancelError holds.
//
// While a message-box answerer is installed (tests), no dialog is shown: each Show method
// asks the answerer with a Request of kind Custom, formName "clsDialog", text the method's
// name ("ShowOpen", "ShowSave", "ShowColor", "ShowFont", "ShowPrinter"), title the dialog
// title, and in `extra` a QVariantMap of what the dialog would start with. A QVariantMap
// answer is OK with the user's choice; any other answer is Cancel. The keys:
//   ShowOpen/ShowSave  extra: Filters (QStringList, Qt form), FilterIndex (0-based), InitDir,
//                             FileName (initial), DefaultExt (what the dialog appends), Flags
//                      answer: FileName, optionally FilterIndex (the filter left chosen)
//   ShowColor          extra: Color (initial, RGB number), CustomColors (16 RGB numbers), Flags
//                      answer: Color, optionally CustomColors (16 RGB numbers)
//   ShowFont           extra: FontName, FontSize (points, double), FontWeight, FontItalic,
//                             FontUnderline, MinSize, MaxSize
//                      answer: FontName, FontSize (points, double), FontWeight, FontItalic,
//                              FontUnderline
//   ShowPrinter        extra: PrinterName, Copies, Flags
//                      answer: PrinterName, and optionally Copies, Duplex, Orientation,
//                              PageSize, Resolution, ColorMode, PaperSource (Qt's enum values)
class clsDialog
{
public:
    clsDialog();
    ~clsDialog();
    clsDialog(const clsDialog &) = delete;
    clsDialog &operator=(const clsDialog &) = delete;

    bool ShowOpen(QWidget *owner);
    bool ShowSave(QWidget *owner, const QString &initialFileName = QString());
    // colorFile keeps the 16 custom colours of the dialog: 64 bytes, 4 per colour, red first.
    bool ShowColor(QWidget *owner, const QString &colorFile);
    bool ShowFont(QWidget *owner);
    bool ShowPrinter(QWidget *owner, qint32 printFlags);

    // The program's current printer, which ShowPrinter starts from and changes.
    static QPrinter &CurrentPrinter();

    // Properties.
    qint16 Action() const { return m_action; }
    qint32 APIReturn() const { return m_apiReturn; }
    qint32 ExtendedError() const { return m_extendedError; }
    QObject *Object() const { return nullptr; }

    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool v) { m_cancelError = v; }
    qint32 Color() const { return m_color; }
    void setColor(qint32 v) { m_color = v; }
    qint32 Copies() const { return m_copies; }
    void setCopies(qint32 v) { m_copies = v; }
    QString DefaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString &v) { m_defaultExt = v; }
    QString DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString &v) { m_dialogTitle = v; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &v) { m_fileName = v; }
    QString FileTitle() const { return m_fileTitle; }
    void setFileTitle(const QString &v) { m_fileTitle = v; }
    // Pairs of a description and a pattern list ("*.htm;*.html"), each part ended by NUL.
    QString Filter() const { return m_filter; }
    void setFilter(const QString &v) { m_filter = v; }
    qint16 FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(qint16 v) { m_filterIndex = v; }
    qint32 Flags() const { return m_flags; }
    void setFlags(qint32 v) { m_flags = v; }
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool v) { m_fontBold = v; }
    bool FontItalic() const { return m_fontItalic; }
    void setFontItalic(bool v) { m_fontItalic = v; }
    bool FontUnderline() const { return m_fontUnderline; }
    void setFontUnderline(bool v) { m_fontUnderline = v; }
    bool FontStrikethru() const { return m_fontStrikethru; }
    void setFontStrikethru(bool v) { m_fontStrikethru = v; }
    QString FontName() const { return m_fontName; }
    void setFontName(const QString &v) { m_fontName = v; }
    qint32 FontSize() const { return m_fontSize; }
    void setFontSize(qint32 v) { m_fontSize = v; }
    qint32 FromPage() const { return m_fromPage; }
    void setFromPage(qint32 v) { m_fromPage = v; }
    qint32 ToPage() const { return m_toPage; }
    void setToPage(qint32 v) { m_toPage = v; }
    qint32 Min() const { return m_min; }
    void setMin(qint32 v) { m_min = v; }
    qint32 Max() const { return m_max; }
    void setMax(qint32 v) { m_max = v; }
    qint32 MaxFileSize() const { return m_maxFileSize; }
    void setMaxFileSize(qint32 v) { m_maxFileSize = v; }
    qint32 hDC() const { return m_hDC; }
    void sethDC(qint32 v) { m_hDC = v; }
    qint32 HelpCommand() const { return m_helpCommand; }
    void setHelpCommand(qint32 v) { m_helpCommand = v; }
    QString HelpContext() const { return m_helpContext; }
    void setHelpContext(const QString &v) { m_helpContext = v; }
    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString &v) { m_helpFile = v; }
    QString HelpKey() const { return m_helpKey; }
    void setHelpKey(const QString &v) { m_helpKey = v; }
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString &v) { m_initDir = v; }
    qint16 PrinterDefault() const { return m_printerDefault; }
    void setPrinterDefault(qint16 v) { m_printerDefault = v; }

private:
    struct FileChoice;
    bool runFileDialog(QWidget *owner, bool save, const QString &initialFileName, FileChoice &choice);
    QString withDefaultExt(const QString &chosen) const;

    // What the file dialogs carry over from one call to the next on the same instance.
    int m_lastFilterIndex = 0;
    QString m_lastDialogDefaultExt;

    qint16 m_action = 0;
    qint32 m_apiReturn = 0;
    qint32 m_extendedError = 0;
    bool m_cancelError = false;
    qint32 m_color = 0;
    qint32 m_copies = 0;
    QString m_defaultExt;
    QString m_dialogTitle;
    QString m_fileName;
    QString m_fileTitle;
    QString m_filter;
    qint16 m_filterIndex = 0;
    qint32 m_flags = 0;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    bool m_fontUnderline = false;
    bool m_fontStrikethru = false;
    QString m_fontName;
    qint32 m_fontSize = 0;
    qint32 m_fromPage = 0;
    qint32 m_toPage = 0;
    qint32 m_min = 0;
    qint32 m_max = 0;
    qint32 m_maxFileSize = 0;
    qint32 m_hDC = 0;
    qint32 m_helpCommand = 0;
    QString m_helpContext;
    QString m_helpFile;
    QString m_helpKey;
    QString m_initDir;
    qint16 m_printerDefault = 0;
};
