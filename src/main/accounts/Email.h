#pragma once

#include "main/accounts/clsEmailAccounts.h"

#include <QWidget>

class QComboBox;

// The address picker: one editable combo box (cboEmail) in which the user types an address or
// picks one of the valid addresses of the accounts other mail programs hold, sorted without
// regard to case. The accounts are searched once, when the control is made; the first address
// found in that order becomes the text. Hosts read EmailAddress, which is the text only while
// it is a valid address, and the found account behind it. Change comes for every change of the
// text and every pick from the list, but not for the filling at creation.
class Email : public QWidget
{
    Q_OBJECT

public:
    explicit Email(QWidget *parent = nullptr);

    qint32 SelStart() const;
    void setSelStart(qint32 start);
    qint32 SelLength() const;
    void setSelLength(qint32 length);
    QString Text() const;
    void setText(const QString &text);
    const clsEmailAccounts &Accounts() const { return m_accounts; }
    clsEmailAccounts::Account EmailAccount() const;
    QString EmailAddress() const;
    // Only a valid address is taken; anything else leaves the text as it was.
    void setEmailAddress(const QString &address);
    bool Enabled() const { return m_bEnabled; }
    void setEnabled(bool enabled);

    QComboBox *comboBox() const { return m_cboEmail; }

    // The least size of the control: the box's design size of 2415 x 315 twips, or what the box
    // needs at the system font when that is more.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void Change();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fill();
    void keepLeastSize();
    void textChanged();
    void picked();

    QComboBox *m_cboEmail;
    clsEmailAccounts m_accounts;
    bool m_bEnabled = true;
    bool m_bInitialised = false;
    // A pick that changes the text has raised Change by the text already: true from a change of
    // the text until the events of the moment are done.
    bool m_bTextJustChanged = false;
};
