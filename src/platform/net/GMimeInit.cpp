/*
 * Initialises GMime and turns a GMime object into bytes through an in-memory stream.
 */
#include "platform/net/GMimeInit.h"

#include <gmime/gmime.h>

#include <mutex>

namespace GMimeInit {

void ensure()
{
    // Later calls do nothing, even when several threads arrive together.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QByteArray toWire(GMimeObject *object)
{
    GMimeFormatOptions *options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GMimeStream *out = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(object, options, out);
    // The array belongs to the stream, so its bytes are copied before the stream is released.
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    QByteArray result(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    g_mime_format_options_free(options);
    return result;
}

}
