#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmAbout;
}

// "About Brevant": the program's name and version, the maker's notice and the address of the
// maker's web site, which a click opens in the web browser. A fixed box without title-bar
// buttons; Close or Escape closes it.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    // "Brevant " and the version: major as "0", minor as "00", revision as "0000".
    static QString VersionLine(int major, int minor, int revision);
    // The web site's host and address, from the maker's web domain.
    static QString WebHost();
    static QString WebAddress();

    void Form_Load();
    void Label2_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::frmAbout> m_ui;
};
