/*
 * Runs HTTP GET and form POST requests on a curl session, one at a time, and reports them through
 * signals. A request passes through prepare(), which checks the address and sets the curl options,
 * then begin(), which resets the results and installs the body sink, then the session's start().
 * While it runs, the protocol lines move the state from Connecting to Sending to Receiving.
 * finish() then frees the request, turns curl's code and the HTTP status into one error, and emits
 * done().
 */
#include "platform/net/HttpClient.h"

#include "platform/BvnError.h"
#include "platform/net/CurlSession.h"
#include "platform/net/NetUrl.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

HttpClient::HttpClient(QObject *parent) : HttpClient(NetProxy(), parent) {}

HttpClient::HttpClient(const NetProxy &proxy, QObject *parent) : NetClient(ProtocolMasker::Http, proxy, parent)
{
    connect(m_session, &CurlSession::transferProgress, this,
            [this](qint64 downloaded, qint64 downloadTotal, qint64 uploaded, qint64 uploadTotal) {
                // A POST is measured by what goes up, its answer's body not being counted; a GET
                // by what comes down.
                if (m_method == Post)
                    Q_EMIT progress(m_method, uploaded, uploadTotal);
                else
                    Q_EMIT progress(m_method, downloaded, downloadTotal);
            });
}

HttpClient::~HttpClient()
{
    releaseRequest();
}

// curl does not copy the header list or the form, so both must live until the transfer is over.
// Clearing the pointers makes a second call harmless.
void HttpClient::releaseRequest()
{
    if (m_mime)
        curl_mime_free(static_cast<curl_mime *>(m_mime));
    if (m_headers)
        curl_slist_free_all(static_cast<curl_slist *>(m_headers));
    m_mime = nullptr;
    m_headers = nullptr;
}

void HttpClient::addFormField(const QString &name, const QString &value)
{
    m_fields.append({name, value, false});
}

void HttpClient::addFormFile(const QString &name, const QString &path)
{
    // For a file the value is its path; post() checks that it can be read.
    m_fields.append({name, path, true});
}

void HttpClient::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void HttpClient::onLineSent(const QString &line)
{
    // A CONNECT line only opens a proxy tunnel, so the state stays Connecting until the request
    // itself goes out.
    if (m_state == Connecting && !line.startsWith(QLatin1String("CONNECT ")))
        setState(Sending);
}

void HttpClient::onLineReceived(const QString &line)
{
    // A proxy's answer to CONNECT or a server's 100 Continue is not the answer yet.
    if (line.startsWith(QLatin1String("HTTP/")) && m_state != Connecting) {
        // Everything after the first blank is kept: "HTTP/1.1 404 Not Found" gives "404 Not
        // Found".
        const QString status = line.section(QLatin1Char(' '), 1);
        if (status.startsWith(QLatin1String("100")))
            return;
        m_statusText = status;
        // Each answer's fields start afresh: the last answer's are the ones kept.
        m_headerFields.clear();
        setState(Receiving);
        return;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (m_state == Receiving && colon > 0)
        m_headerFields.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
}

CURL *HttpClient::prepare(const QString &url, const QString &source)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !NetUrl::isOneLine(url))
        raise({NetErr::InvalidArgument, NetError::text(NetErr::InvalidArgument)}, source);
    CURL *c = m_session->prepare(m_proxy, true, m_timeout);
    curl_easy_setopt(c, CURLOPT_URL, u.toEncoded().constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is held to the same two schemes as the address itself, so a server cannot send
    // the request on to a file or FTP address.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, m_followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Brevant/" BVN_VERSION);
    return c;
}

// Must run before the session starts, since the line and body handlers add to what is cleared
// here. The state changes last, so a response file that cannot be opened throws before Connecting
// is announced.
void HttpClient::begin(int method, const QString &source)
{
    clearError();
    m_method = method;
    m_status = 0;
    m_statusText.clear();
    m_body.clear();
    m_truncated = false;
    m_headerFields.clear();
    m_target.reset();
    if (!m_responseFile.isEmpty()) {
        auto target = std::make_unique<QFile>(m_responseFile);
        // Opening empties an existing file before the server has answered, so an error answer
        // leaves it empty.
        if (!target->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + m_responseFile, source);
        m_target = std::move(target);
    }
    // The body goes to the file only while the answer is not an error.
    m_session->setWriteSink([this](const char *data, size_t size) {
        long status = 0;
        curl_easy_getinfo(m_session->handle(), CURLINFO_RESPONSE_CODE, &status);
        if (m_target && status < 400)
            return m_target->write(data, qint64(size)) == qint64(size);
        // A limit of 0 or less means none, and a body going to the file is not limited. With a
        // limit of 1000 and 900 bytes held, a block of 300 adds 100, sets the flag and returns
        // false to stop the transfer.
        if (m_maxBody > 0 && m_body.size() + qint64(size) > m_maxBody) {
            m_body.append(data, qsizetype(m_maxBody - m_body.size()));
            m_truncated = true;
            return false;
        }
        m_body.append(data, qsizetype(size));
        return true;
    });
    setState(Connecting);
}

void HttpClient::finish(int method, int curlCode)
{
    releaseRequest();
    // Closing writes out what is still buffered, so a receiver of done() finds the file complete.
    if (m_target)
        m_target->close();
    m_target.reset();
    m_status = int(m_session->responseCode());
    setState(Idle);
    NetFailure failure;
    // A body cut at its limit is an answer received, not a failed write.
    if (curlCode == CURLE_WRITE_ERROR && m_truncated)
        curlCode = CURLE_OK;
    // The first cause that fits wins: cancellation, then a curl error, then the HTTP status. A 404
    // whose body was cut at the limit therefore ends as HttpBase + 404.
    if (curlCode == CURLE_ABORTED_BY_CALLBACK)
        failure = {NetErr::HttpCancelled, QStringLiteral("The request was cancelled.")};
    else if (curlCode != CURLE_OK)
        failure = NetError::fromCurl(curlCode, m_session->osErrno(), m_session->errorDetail());
    else if (m_status >= 400)
        failure = {NetErr::HttpBase + m_status, m_statusText.isEmpty() ? QString::number(m_status) : m_statusText};
    setError(failure);
    if (curlCode == CURLE_OK) {
        // curl may end the transfer without a last report.
        curl_off_t bytes = 0;
        curl_easy_getinfo(m_session->handle(), method == Post ? CURLINFO_SIZE_UPLOAD_T : CURLINFO_SIZE_DOWNLOAD_T, &bytes);
        Q_EMIT progress(method, qint64(bytes), qint64(bytes));
    }
    // The arguments are locals, so a slot that starts another request from an earlier signal does
    // not change what is reported here.
    Q_EMIT done(method, failure.number, failure.text);
}

void HttpClient::get(const QString &url)
{
    const QString source = QStringLiteral("HttpClient_Get");
    ensureIdle(source);
    CURL *c = prepare(url, source);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    begin(Get, source);
    m_session->start([this](int rc) { finish(Get, rc); });
}

void HttpClient::post(const QString &url)
{
    const QString source = QStringLiteral("HttpClient_Post");
    ensureIdle(source);
    for (const Field &f : std::as_const(m_fields)) {
        // Files are checked before the curl handle is touched, so a missing one leaves no
        // half-built form.
        if (f.isFile && !QFileInfo(f.value).isReadable())
            throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + f.value, source);
    }
    CURL *c = prepare(url, source);
    // A form is still held here if begin() threw on an earlier post, as finish() never ran for it.
    releaseRequest();
    curl_mime *mime = curl_mime_init(c);
    for (const Field &f : std::as_const(m_fields)) {
        curl_mimepart *part = curl_mime_addpart(mime);
        curl_mime_name(part, f.name.toUtf8().constData());
        if (f.isFile) {
            curl_mime_filedata(part, QFile::encodeName(f.value).constData());
            // The path is in the file system's encoding, while the name sent is UTF-8 and without
            // its folders.
            curl_mime_filename(part, QFileInfo(f.value).fileName().toUtf8().constData());
        } else {
            const QByteArray value = f.value.toUtf8();
            // The explicit size lets a value contain zero bytes; curl copies the data, so the
            // local array may go.
            curl_mime_data(part, value.constData(), size_t(value.size()));
        }
    }
    m_mime = mime;
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    // No wait for "100 Continue": the service answers the whole form at once.
    curl_slist *headers = curl_slist_append(nullptr, "Expect:");
    m_headers = headers;
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    begin(Post, source);
    m_session->start([this](int rc) { finish(Post, rc); });
}

void HttpClient::cancel()
{
    m_session->abort();
}
