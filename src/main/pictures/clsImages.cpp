#include "main/pictures/clsImages.h"

#include "main/render/modStripTags.h"
#include "platform/BvnError.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Html.h"
#include "shared/util/modExtLib_Text.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const QString FlashMessage =
    QStringLiteral("This page contains Flash animation. There are no pictures that can be found on it.");

// The screen's pointer back to the arrow, however many hourglasses were set.
void normalPointer()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// The text after the last "." in lower case; an address without "." gives itself whole,
// which matches no extension.
QString extensionOf(const QString &address)
{
    return modExtLib::TextAfterLast(address, QStringLiteral(".")).toLower();
}

bool isPicture(const QString &address)
{
    static const QStringList kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                      QStringLiteral("png")};
    return kinds.contains(extensionOf(address));
}

bool isPage(const QString &address)
{
    static const QStringList kinds = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("asp")};
    return kinds.contains(extensionOf(address));
}

QString withoutQuery(const QString &address)
{
    return modExtLib::TextBefore(address, QStringLiteral("?"));
}

QString fileNameOf(const QString &address)
{
    return modExtLib::TextAfterLast(address, QStringLiteral("/"));
}

// Only a web address may enter a list: whatever a page names with another scheme (a script,
// inline data, a file of this computer) would travel into templates mailed to every member.
bool isWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()
        && !address.contains(u'\r') && !address.contains(u'\n');
}

// A value that names a scheme of its own other than the web's ("javascript:", "data:",
// "file:", "vbscript:") is no address on the page's site, even though the tag readers would
// join it to the page's folder like any relative name. Blanks and the tabs and line breaks a
// browser passes over do not hide the scheme.
bool namesOtherScheme(const QString &value)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    static const QRegularExpression passedOver(QStringLiteral("[\\t\\r\\n]"));
    QString v = value;
    v.remove(passedOver);
    const QRegularExpressionMatch m = scheme.match(modExtLib::TrimSpaces(v));
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1).toLower();
    return name != QLatin1String("http") && name != QLatin1String("https");
}

// An address written from the site's root ("/images/logo.gif") or with the page's own scheme
// ("//host/logo.gif") is found from the page's host, as a browser finds it; the folder rule
// of the tag readers would put it under the page's folder.
bool isRootRelative(const QString &value)
{
    return modExtLib::TrimSpaces(value).startsWith(u'/');
}

QString resolved(const QString &pageUrl, const QString &value)
{
    return QUrl(pageUrl).resolved(QUrl(modExtLib::TrimSpaces(value))).toString();
}

// The address a tag's picture attribute names ("background" before "src").
QString tagUrl(const QString &pageUrl, const QString &tag)
{
    const QString value = tag.contains(QLatin1String("background="), Qt::CaseInsensitive)
        ? modExtLib::GetAttribute(tag, QStringLiteral("background"))
        : modExtLib::GetAttribute(tag, QStringLiteral("src"));
    if (namesOtherScheme(value))
        return QString();
    if (isRootRelative(value))
        return resolved(pageUrl, value);
    return modExtLib::GetTagUrl(pageUrl, tag);
}

// The address a frame's src or a refresh tag's url= names. The scheme is checked on the very
// value the address is made from: a second reading of the tag could find another "src=".
QString sourceUrl(const QString &pageUrl, const QString &tag)
{
    const QString value = modExtLib::GetSourceValue(tag);
    if (namesOtherScheme(value))
        return QString();
    if (isRootRelative(value))
        return resolved(pageUrl, value);
    return modExtLib::GetSourceUrl(pageUrl, tag);
}

}

// ---- Lists --------------------------------------------------------------------------------

const clsImage *clsImages::List::at(qint32 index) const
{
    if (index < 1 || index > items.size())
        return nullptr;
    return &items.at(index - 1);
}

const clsImage *clsImages::List::add(const QString &name, const QString &address)
{
    if (has(address))
        return nullptr;
    keys.insert(address.toLower());
    items.append({name, address});
    return &items.last();
}

void clsImages::List::removeAt(qint32 index)
{
    if (index < 1 || index > items.size())
        return;
    const QString key = items.at(index - 1).ImageAddress.toLower();
    items.removeAt(index - 1);
    // Another item may not share the key (the lists hold each address once), so it goes.
    keys.remove(key);
}

void clsImages::List::clear()
{
    items.clear();
    keys.clear();
}

clsImages::clsImages(QObject *parent) : QObject(parent)
{
    ErrorTrap::call(QStringLiteral("clsImages_Class_Initialize"), [&] { m_oHTTP = modBrevant::NewHttpClient(); });
}

clsImages::~clsImages()
{
    Clear();
    dropClient();
}

const clsImage *clsImages::Add(const QString &p_sImageName, const QString &p_sImageAddress)
{
    return m_pictures.add(p_sImageName, p_sImageAddress);
}

const clsImage *clsImages::BackgroundAdd(const QString &p_sImageName, const QString &p_sImageAddress)
{
    return m_backgrounds.add(p_sImageName, p_sImageAddress);
}

const clsImage *clsImages::PageAdd(const QString &p_sPageAddress)
{
    return m_pages.add(QString(), p_sPageAddress);
}

void clsImages::Delete(qint32 p_vIndex)
{
    m_pictures.removeAt(p_vIndex);
}

void clsImages::Clear()
{
    m_pictures.clear();
    m_backgrounds.clear();
    m_pages.clear();
}

// ---- Fetch --------------------------------------------------------------------------------

void clsImages::dropClient()
{
    if (!m_oHTTP)
        return;
    // The old client goes quietly: its end is never scanned. It is deleted from the event loop,
    // since a caller may start the next fetch from inside the old one's last signal.
    m_oHTTP->disconnect(this);
    HttpClient *old = m_oHTTP.release();
    old->cancel();
    old->deleteLater();
}

void clsImages::GetImageList(const QString &p_sURL)
{
    ErrorTrap trap(QStringLiteral("clsImages_GetImageList"));
    trap.steps({
        [&] {
            BackgroundPicture.clear();
            BackgroundColor.clear();
            AccentColor.clear();
            TextColor.clear();
            LinkColor.clear();
            FontName.clear();
            URL = p_sURL;
        },
        [&] {
            dropClient();
            m_oHTTP = modBrevant::NewHttpClient();
            // The scanner reads a redirection itself, so that the page it leads to is offered.
            m_oHTTP->setFollowRedirects(false);
            m_oHTTP->setMaxBodySize(MaxPageBytes);
            HttpClient *client = m_oHTTP.get();
            connect(client, &HttpClient::done, this,
                    [this](int method, int errorCode, const QString &) { m_oHTTP_Done(method, errorCode); });
        },
        [&] {
            try {
                m_oHTTP->get(p_sURL);
            } catch (const BvnError &e) {
                if (e.number() != NetErr::HostNotFound)
                    throw;
                normalPointer();
            }
        },
    });
}

void clsImages::m_oHTTP_Done(int method, int errorCode)
{
    ErrorTrap trap(QStringLiteral("clsImages_m_oHTTP_Done"));
    trap.run([&] { Clear(); });
    // A fetch that failed (no host, refused, an error status) ends without a word.
    if (errorCode == 0 && !trap.hasLeft())
        trap.run([&] { scan(method); });
    normalPointer();
}

void clsImages::scan(int method)
{
    QString page;
    if (method == HttpClient::Get) {
        // A redirection names the page to go on to, found from the page it came from; its body
        // is not read.
        bool redirected = false;
        for (const auto &field : m_oHTTP->responseHeaders()) {
            if (field.first.compare(QLatin1String("location"), Qt::CaseInsensitive) != 0)
                continue;
            redirected = true;
            const QString target = resolved(URL, field.second);
            if (isWebAddress(target))
                PageAdd(target);
            break;
        }
        if (!redirected) {
            page = modExtLib::DecodeText(m_oHTTP->body());
            static const QRegularExpression refresh(QStringLiteral("http-equiv=\"refresh\""),
                                                    QRegularExpression::CaseInsensitiveOption);
            if (page.contains(refresh))
                readRefresh(page);
            else if (page.contains(QLatin1String("FRAMESET"), Qt::CaseInsensitive))
                readFrames(page);
            else
                readBody(page);
        }
    }

    if (Count() == 0 && BackgroundCount() == 0 && PageCount() == 0) {
        if (page.contains(QLatin1String("shockwave"), Qt::CaseInsensitive))
            Q_EMIT NoContent(FlashMessage);
        else
            Q_EMIT NoContent(modStripTags::StripTags(page));
    } else {
        Q_EMIT ListReady();
    }
}

void clsImages::readRefresh(QString &page)
{
    const QStringList lines = modExtLib::SplitHtmlLines(page, QStringLiteral("<meta")).split(kCrLf);
    for (const QString &line : lines) {
        QString packed = line;
        packed.remove(u' ');
        if (!packed.contains(QLatin1String("url"), Qt::CaseInsensitive)
            || !packed.contains(QLatin1String("refresh"), Qt::CaseInsensitive))
            continue;
        const QString address = sourceUrl(URL, line);
        if (!address.isEmpty() && isWebAddress(address))
            PageAdd(address);
    }
}

void clsImages::readFrames(QString &page)
{
    const QStringList lines = modExtLib::SplitHtmlLines(page, QStringLiteral("<frame")).split(kCrLf);
    for (const QString &line : lines) {
        const QString address = withoutQuery(sourceUrl(URL, line));
        if (address.isEmpty() || !isWebAddress(address))
            continue;
        if (isPicture(address)) {
            if (!IsLoaded(address))
                Add(fileNameOf(address), address);
        } else if (isPage(address)) {
            if (!PageIsLoaded(address))
                PageAdd(address);
        }
    }
}

void clsImages::readBody(QString &page)
{
    const QString bodyTags = modExtLib::SplitHtmlLines(page, QStringLiteral("<body")).split(kCrLf).join(u' ');

    if (!modExtLib::GetAttribute(bodyTags, QStringLiteral("background")).isEmpty()) {
        const QString address = tagUrl(URL, bodyTags);
        if (isWebAddress(address)) {
            BackgroundPicture = address;
            BackgroundAdd(fileNameOf(address), address);
        }
    }
    QString value = modExtLib::GetAttribute(bodyTags, QStringLiteral("bgcolor"));
    if (!value.isEmpty())
        BackgroundColor = value.remove(u'#');
    value = modExtLib::GetAttribute(bodyTags, QStringLiteral("link"));
    if (!value.isEmpty()) {
        LinkColor = value.remove(u'#');
        AccentColor = LinkColor;
    }
    value = modExtLib::GetAttribute(bodyTags, QStringLiteral("text"));
    if (!value.isEmpty())
        TextColor = value.remove(u'#');

    const QString fontTag = modExtLib::SplitHtmlLines(page, QStringLiteral("<font")).split(kCrLf).value(0);
    const QString face = modExtLib::GetAttribute(fontTag, QStringLiteral("face"));
    if (!face.isEmpty())
        FontName = modExtLib::TrimSpaces(modExtLib::TextBefore(face, QStringLiteral(",")));

    const QString backgrounds = modExtLib::ListBackgroundImages(page);
    if (!backgrounds.isEmpty()) {
        for (const QString &value : backgrounds.split(kCrLf)) {
            const QString address = withoutQuery(tagUrl(URL, QStringLiteral("<img src=") + value));
            if (address.isEmpty() || !isWebAddress(address) || BackgroundIsLoaded(address))
                continue;
            if (isPicture(address))
                BackgroundAdd(fileNameOf(address), address);
        }
    }

    QString copy = page;
    const QString pictures = modExtLib::SplitHtmlLines(copy, QStringLiteral("<img"));
    if (!pictures.isEmpty()) {
        for (const QString &line : pictures.split(kCrLf)) {
            const QString address = withoutQuery(tagUrl(URL, line));
            if (address.isEmpty() || !isWebAddress(address) || IsLoaded(address))
                continue;
            if (isPicture(address))
                Add(fileNameOf(address), address);
        }
    }
}
