#include "main/publish/clsVelm.h"

#include "platform/BvnError.h"
#include "platform/Registry.h"
#include "platform/net/HttpClient.h"
#include "shared/settings/modBrevant_Network.h"

#include <QUrl>
#include <QUuid>

#include <cmath>

namespace {

const QString kSettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");
const QString kSysDivider = QStringLiteral("#!SysDivider!#");
const QString kDivider = QStringLiteral("#!Divider!#");

void release(HttpClient *client)
{
    // A post may end inside the owner's handler of the old client's event: the client goes
    // once that event is over, and nothing of it reaches this object any more.
    if (client) {
        client->disconnect();
        client->deleteLater();
    }
}

}

clsVelm::clsVelm(QObject *parent)
    : QObject(parent)
    , m_oHTTP(nullptr, &release)
{
}

clsVelm::~clsVelm() = default;

QString clsVelm::ServiceAddress()
{
    const QString stored = Registry::read(Registry::Root::CurrentUser, kSettingsKey, QStringLiteral("PVNAddress")).toString().trimmed();
    return stored.isEmpty() ? QLatin1String(DefaultAddress) : stored;
}

QString clsVelm::KeyText()
{
    QString key = Registry::read(Registry::Root::CurrentUser, kSettingsKey, QStringLiteral("PVNKey")).toString();
    if (key.isEmpty()) {
        // The installation makes its own key once and keeps it.
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Registry::write(Registry::Root::CurrentUser, kSettingsKey, QStringLiteral("PVNKey"), key, Registry::String);
    }
    return key;
}

void clsVelm::NewConnection()
{
    m_oHTTP.reset(modBrevant::NewHttpClient().release());
    connect(m_oHTTP.get(), &HttpClient::done, this, [this](int method, int errorCode, const QString &) {
        m_oHTTP_Done(method, errorCode);
    });
    connect(m_oHTTP.get(), &HttpClient::progress, this,
            [this](int, qint64 position, qint64 total) { m_oHTTP_Progress(position, total); });
}

void clsVelm::ResetPost()
{
    NewConnection();
    m_sOrg.clear();
    m_sEmail.clear();
    m_sName.clear();
    m_sNewPassword.clear();
    m_sPassword.clear();
    m_sResponse.clear();
    m_sFile1.clear();
    m_sFile3.clear();
    m_sAttachment.clear();
    m_sFile4.clear();
    m_sImageFile.clear();
}

void clsVelm::Post(const char *path, std::initializer_list<Field> fields)
{
    NewConnection();
    const QString address = ServiceAddress();
    // Account names, passwords and mailings travel only encrypted, to a server whose
    // certificate holds.
    if (QUrl(address).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw BvnError(NetErr::InvalidArgument,
                       QStringLiteral("The delivery service's address must begin with https://: ") + address,
                       QStringLiteral("clsVelm_Post"));
    const QString key = KeyText();
    for (const Field &f : fields) {
        const QString value = QLatin1String(f.name) == QLatin1String("key") ? key : f.value;
        // A file the post has none of (a card's text version) is left out of the form.
        if (f.isFile && value.isEmpty())
            continue;
        if (f.isFile)
            m_oHTTP->addFormFile(QLatin1String(f.name), value);
        else
            m_oHTTP->addFormField(QLatin1String(f.name), value);
    }
    QString base = address;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    m_oHTTP->post(base + QLatin1String(path));
}

void clsVelm::CreateAccount()
{
    Post("/bvo/create.php", {{"org", m_sOrg, false},
                             {"email", m_sEmail, false},
                             {"name", m_sName, false},
                             {"password", m_sNewPassword, false},
                             {"key", QString(), false},
                             {"newaccount", m_sNewAccount, false}});
}

void clsVelm::AttachFiles()
{
    Post("/bvo/attach.php", {{"name", m_sName, false},
                             {"password", m_sPassword, false},
                             {"key", QString(), false},
                             {"file1", m_sFile1, true},
                             {"file2", m_sEmail, true},
                             {"file3", m_sAttachment, true},
                             {"file4", m_sFile4, true}});
}

void clsVelm::DeliverFiles()
{
    Post("/bvo/deliver.php", {{"name", m_sName, false},
                              {"password", m_sPassword, false},
                              {"key", QString(), false},
                              {"file1", m_sFile1, true},
                              {"file2", m_sEmail, true},
                              {"file3", m_sFile3, true},
                              {"file4", m_sFile4, true}});
}

void clsVelm::UploadImage()
{
    Post("/bvo/image.php", {{"name", m_sName, false},
                            {"password", m_sPassword, false},
                            {"key", QString(), false},
                            {"imagename", m_sImageName, false},
                            {"file", m_sImageFile, true}});
}

void clsVelm::TakeReply(const QString &reply)
{
    QString rest = reply.mid(1);
    if (const qsizetype sys = rest.indexOf(kSysDivider, 0, Qt::CaseInsensitive); sys >= 0) {
        m_sSysText = rest.left(sys);
        rest = rest.mid(sys + kSysDivider.size());
    }
    const qsizetype end = rest.indexOf(kDivider, 0, Qt::CaseInsensitive);
    m_sText = end >= 0 ? rest.left(end) : rest;
}

void clsVelm::m_oHTTP_Done(int method, int errorCode)
{
    if (errorCode == 0 && method != HttpClient::Post)
        return;
    if (errorCode == NetErr::HttpCancelled) {
        // Nothing came back: the last answer's texts stay.
        m_bSuccess = false;
    } else {
        m_sResponse = m_oHTTP ? m_oHTTP->bodyText() : QString();
        if (errorCode == 0) {
            m_bSuccess = !m_sResponse.isEmpty() && m_sResponse.at(0) == QLatin1Char('0');
        } else {
            // A failed request is a failure whatever its body says; the body may still
            // explain it, and a request that failed before any answer gets the client's text.
            m_bSuccess = false;
            if (m_sResponse.isEmpty() && m_oHTTP && m_oHTTP->statusCode() == 0)
                m_sText = m_oHTTP->lastErrorText();
        }
        if (!m_sResponse.isEmpty())
            TakeReply(m_sResponse);
    }
    Q_EMIT Response();
}

void clsVelm::m_oHTTP_Progress(qint64 position, qint64 total)
{
    const int percent = total > 0 ? int(std::floor(double(position) / double(total) * 100.0)) : 0;
    Q_EMIT Progress(percent);
}
