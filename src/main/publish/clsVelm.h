#pragma once

#include <QObject>
#include <QString>

#include <memory>

class HttpClient;

// The client of the online delivery service. Making one only sets its own starting values: no
// connection and no file. The caller fills the post fields, then posts them with CreateAccount,
// AttachFiles, DeliverFiles or UploadImage; Progress tells how far the post is, Response that it
// has ended (Success, Text and SysText hold the service's answer, ResponseText the whole of it).
//
// Each post is a multipart form to the service's address (registry value PVNAddress under
// Software\BVN\2.0\Settings, https only, its certificate checked) followed by the post's path,
// with the installation's key text (PVNKey there; made once when missing). The service answers
// with a status character ("0" success), an optional system part ended by "#!SysDivider!#",
// and the message, which ends at "#!Divider!#" or at the end.
class clsVelm : public QObject
{
    Q_OBJECT

public:
    explicit clsVelm(QObject *parent = nullptr);
    ~clsVelm() override;

    // Empties every post field and starts over with a new connection. NewAccount, ImageName
    // and the answer of the last post stay.
    void ResetPost();

    void setName(const QString &value) { m_sName = value; }
    void setPassword(const QString &value) { m_sPassword = value; }
    void setEmail(const QString &path) { m_sEmail = path; }           // file2: the recipients
    void setFile1(const QString &path) { m_sFile1 = path; }           // file1: the parameters
    void setFile3(const QString &path) { m_sFile3 = path; }           // file3: the HTML version
    void setFile4(const QString &path) { m_sFile4 = path; }           // file4: the text version
    void setAttachment(const QString &path) { m_sAttachment = path; } // file3 of AttachFiles
    void setNewPassword(const QString &value) { m_sNewPassword = value; }
    void setOrg(const QString &value) { m_sOrg = value; }
    void setNewAccount(qint32 value) { m_sNewAccount = QString::number(value); }
    void setImageFile(const QString &path) { m_sImageFile = path; }
    void setImageName(const QString &name) { m_sImageName = name; }

    QString Name() const { return m_sName; }
    QString Password() const { return m_sPassword; }
    QString Email() const { return m_sEmail; }
    QString File1() const { return m_sFile1; }
    QString File3() const { return m_sFile3; }
    QString File4() const { return m_sFile4; }
    QString Attachment() const { return m_sAttachment; }
    QString NewPassword() const { return m_sNewPassword; }
    QString Org() const { return m_sOrg; }
    qint32 NewAccount() const { return m_sNewAccount.toInt(); }
    QString ImageFile() const { return m_sImageFile; }
    QString ImageName() const { return m_sImageName; }

    void CreateAccount();
    void AttachFiles();
    void DeliverFiles();
    void UploadImage();

    bool Success() const { return m_bSuccess; }
    QString Text() const { return m_sText; }
    QString SysText() const { return m_sSysText; }
    // The whole text of the last reply.
    QString ResponseText() const { return m_sResponse; }

    // Where the service is reached and the installation's key text, read afresh for each post.
    static QString ServiceAddress();
    static QString KeyText();
    static constexpr const char *DefaultAddress = "https://postvane.example";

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
    QString m_sNewPassword;
    QString m_sOrg;
    QString m_sNewAccount;
    QString m_sImageFile;
    QString m_sImageName;
    bool m_bSuccess = false;
    QString m_sText;
    QString m_sSysText;
    QString m_sResponse;

private:
    struct Field {
        const char *name;
        QString value;
        bool isFile;
    };
    void NewConnection();
    void Post(const char *path, std::initializer_list<Field> fields);
    void m_oHTTP_Done(int method, int errorCode);
    void m_oHTTP_Progress(qint64 position, qint64 total);
    void TakeReply(const QString &reply);

    std::unique_ptr<HttpClient, void (*)(HttpClient *)> m_oHTTP;
};
