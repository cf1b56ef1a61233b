#include "platform/net/DeliveryStatus.h"

#include "platform/net/GMimeInit.h"
#include "platform/net/MailMessage.h"

#include <gmime/gmime.h>

#include <utility>

namespace {

bool isNotice(const QString &contentType)
{
    if (contentType.isEmpty())
        return false;
    GMimeContentType *type = g_mime_content_type_parse(nullptr, contentType.toUtf8().constData());
    if (!type)
        return false;
    const char *reportType = g_mime_content_type_get_parameter(type, "report-type");
    const bool notice = g_mime_content_type_is_type(type, "multipart", "report") && reportType
                        && (g_ascii_strcasecmp(reportType, "delivery-status") == 0
                            || g_ascii_strcasecmp(reportType, "global-delivery-status") == 0);
    g_object_unref(type);
    return notice;
}

// The groups of the report: each a block of fields, read as GMime reads a header block (folded
// lines joined, comments and encoded words as in any header).
QList<QByteArray> groupsOf(const QString &report)
{
    QList<QByteArray> groups;
    QByteArray group;
    // CR LF, LF and CR all end a line; a line of blanks alone parts two groups as an empty one does.
    QString text = report;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            if (!group.isEmpty())
                groups << std::exchange(group, QByteArray());
            continue;
        }
        group += line.toUtf8() + "\r\n";
    }
    if (!group.isEmpty())
        groups << group;
    return groups;
}

QString fieldOf(const QByteArray &group, const char *name)
{
    // The blank line that ends a header block.
    const QByteArray block = group + "\r\n";
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(block.constData(), size_t(block.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeObject *fields = g_mime_parser_construct_part(parser, nullptr);
    QString value;
    if (fields) {
        if (const char *v = g_mime_object_get_header(fields, name))
            value = QString::fromUtf8(v);
        g_object_unref(fields);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return value;
}

}

namespace DeliveryStatus {

QStringList Actions(const MailMessage &message)
{
    QStringList actions;
    // Most replies are no report: their type, read already, says so.
    if (message.contentType().compare(QLatin1String("multipart/report"), Qt::CaseInsensitive) != 0)
        return actions;
    GMimeInit::ensure();
    if (!isNotice(message.header(QStringLiteral("Content-Type"))))
        return actions;
    for (const QByteArray &group : groupsOf(message.partText(QStringLiteral("2")))) {
        // The action is a word; what follows it (a comment, say) is not the action's.
        const QString field = fieldOf(group, "Action").trimmed();
        qsizetype end = 0;
        while (end < field.size() && !field[end].isSpace() && field[end] != u';' && field[end] != u'(')
            ++end;
        if (end > 0)
            actions << field.first(end).toLower();
    }
    return actions;
}

}
