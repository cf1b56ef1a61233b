#pragma once

#include <QObject>
#include <QString>

// The client of the online delivery service. Making one only sets its own starting values: no
// connection and no file. The caller fills the post fields, then posts them with AttachFiles or
// DeliverFiles; Progress tells how far the post is, Response that it has ended (Success and Text
// hold the service's answer).
class clsVelm : public QObject
{
    Q_OBJECT

public:
    explicit clsVelm(QObject *parent = nullptr);

    // Empties every post field and starts over with a new connection.
    void ResetPost();

    void setName(const QString &value) { m_sName = value; }
    void setPassword(const QString &value) { m_sPassword = value; }
    void setEmail(const QString &path) { m_sEmail = path; }           // file2: the recipients
    void setFile1(const QString &path) { m_sFile1 = path; }           // file1: the parameters
    void setFile3(const QString &path) { m_sFile3 = path; }           // file3: the HTML version
    void setFile4(const QString &path) { m_sFile4 = path; }           // file4: the text version
    void setAttachment(const QString &path) { m_sAttachment = path; } // file3 of AttachFiles

    void AttachFiles();
    void DeliverFiles();

    bool Success() const { return m_bSuccess; }
    QString Text() const { return m_sText; }

Q_SIGNALS:
    void Progress(int percent);
    void Response();

protected:
    QString m_sName;
    QString m_sPassword;
    QString m_sEmail;
    QString m_sFile1;
    QString m_sFile3;
    QString m_sFile4;
    QString m_sAttachment;
    bool m_bSuccess = false;
    QString m_sText;
};
