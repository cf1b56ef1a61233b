#pragma once

#include "platform/net/NetClient.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>

class QFile;

// The HTTP client of the delivery-service posts, the product update and the picture
// downloads. A request returns at once; done() reports its end with the request's kind
// (1 get, 3 form post). Only http and https addresses are followed, redirects included.
//
// Errors in done(): socket errors with their socket numbers (11001, 10061, 10060, 10101),
// an answer with a status of 400 or above as 21000 plus the status (its body is still
// kept), a request that ended without an answer (cancelled) as 21000.
class HttpClient : public NetClient
{
    Q_OBJECT

public:
    enum Method { Get = 1, Post = 3 };
    // The states that stateChanged() reports.
    enum State { Idle = 0, Connecting = 2, Sending = 4, Receiving = 6 };

    explicit HttpClient(QObject *parent = nullptr);
    explicit HttpClient(const NetProxy &proxy, QObject *parent = nullptr);
    ~HttpClient() override;

    // The file that receives the body of the next answers (created anew for each
    // request); empty keeps the body in memory. An answer with an error status always
    // stays in memory.
    QString responseFile() const { return m_responseFile; }
    void setResponseFile(const QString &path) { m_responseFile = path; }

    // The fields of the next form post, sent in the order they were added.
    void addFormField(const QString &name, const QString &value);
    void addFormFile(const QString &name, const QString &path);
    void clearForm() { m_fields.clear(); }

    // Whether a redirection is followed (the default) or answered as it came, its Location
    // among the header fields.
    bool followRedirects() const { return m_followRedirects; }
    void setFollowRedirects(bool follow) { m_followRedirects = follow; }
    // The most bytes of a body kept in memory (0: no limit). The transfer ends once that many
    // have come; the answer still counts as received, with bodyTruncated() true.
    qint64 maxBodySize() const { return m_maxBody; }
    void setMaxBodySize(qint64 bytes) { m_maxBody = bytes; }
    bool bodyTruncated() const { return m_truncated; }

    void get(const QString &url);   // done(1, ...)
    // Posts the form as multipart form data; raises error 53 at once when a file of the
    // form cannot be read.
    void post(const QString &url);  // done(3, ...)
    // Ends the running request; done() then reports 21000.
    void cancel();

    int state() const { return m_state; }
    int statusCode() const { return m_status; }   // of the last answer
    QByteArray body() const { return m_body; }    // of the last answer, when kept in memory
    QString bodyText() const { return QString::fromUtf8(m_body); }
    // The header fields of the last answer, name and value, in the order they came.
    QList<QPair<QString, QString>> responseHeaders() const { return m_headerFields; }

Q_SIGNALS:
    void done(int method, int errorCode, const QString &errorText);
    // Bytes of the running request so far and in all: sent for a post, received for a get.
    void progress(int method, qint64 position, qint64 total);
    void stateChanged(int state);

private:
    struct Field {
        QString name;
        QString value;
        bool isFile = false;
    };

    CURL *prepare(const QString &url, const QString &source);
    void begin(int method, const QString &source);
    void releaseRequest();
    void finish(int method, int curlCode);
    void setState(int state);
    void onLineSent(const QString &line) override;
    void onLineReceived(const QString &line) override;

    QString m_responseFile;
    QList<Field> m_fields;
    int m_state = Idle;
    int m_status = 0;
    QString m_statusText;
    QByteArray m_body;
    std::unique_ptr<QFile> m_target;
    int m_method = Get;
    bool m_followRedirects = true;
    qint64 m_maxBody = 0;
    bool m_truncated = false;
    QList<QPair<QString, QString>> m_headerFields;
    void *m_mime = nullptr;
    void *m_headers = nullptr;
};
