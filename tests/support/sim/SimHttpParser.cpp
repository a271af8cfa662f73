/*
 * Extracts HTTP requests one at a time from a growing buffer, however the bytes were split on
 * arrival. next() works in two phases told apart by m_bodyLength: negative while a head is
 * awaited, otherwise the number of body bytes to wait for. The head is parsed into m_current,
 * which is handed out once the body is complete, and the bytes behind it stay for the next call.
 * Any violation goes through fail(), after which next() yields nothing more.
 */
#include "SimHttpParser.h"

namespace {

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool isTargetChar(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and raw UTF-8
    // in a target would be refused.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f;
}

// A line without its line break; a bare LF is accepted as a line end.
QByteArrayView chomp(QByteArrayView line) {
    // LF goes before CR, so "a\r\n" becomes "a"; at most one of each is removed.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Whether an incomplete first line can still become a request line: a method
// of token characters, and not longer than any sane request line.
bool plausibleRequestLineStart(QByteArrayView partial) {
    constexpr qsizetype MaxRequestLine = 8 * 1024;
    const qsizetype space = partial.indexOf(' ');
    const QByteArrayView method = space < 0 ? partial : partial.first(space);
    // An empty buffer passes, as nothing has arrived to judge. "GET /x" passes with a 3-character
    // method, while a leading space or a control byte fails.
    return partial.size() <= MaxRequestLine && method.size() <= 32 &&
           std::all_of(method.begin(), method.end(), isTokenChar) && space != 0;
}

// Where the head ends (just past its empty line), or -1.
qsizetype headEnd(QByteArrayView buffer) {
    qsizetype lineStart = 0;
    while (true) {
        const qsizetype lf = buffer.indexOf('\n', lineStart);
        if (lf < 0)
            return -1;
        // The first line never counts as the end. In "GET / HTTP/1.1\r\nA: b\r\n\r\n" the lines
        // start at 0, 16 and 22, and the result is 24.
        if (chomp(buffer.sliced(lineStart, lf + 1 - lineStart)).isEmpty() && lineStart > 0)
            return lf + 1;
        lineStart = lf + 1;
    }
}

} // namespace

// An empty result means either that more bytes are needed or that parsing failed; failed() tells
// which.
std::optional<SimHttpRequest> SimHttpParser::next() {
    if (failed())
        return std::nullopt;

    if (m_bodyLength < 0) {
        // Empty lines between requests are allowed and skipped.
        while (m_buffer.startsWith("\r\n") || m_buffer.startsWith('\n'))
            m_buffer.remove(0, m_buffer.startsWith('\n') ? 1 : 2);
        if (m_buffer == "\r")
            return std::nullopt; // the rest of an empty line is still on its way

        // Judge the request line as soon as it can be judged, so garbage (a TLS
        // hello, say) is refused without waiting for a head that never comes.
        const qsizetype firstLf = m_buffer.indexOf('\n');
        // This may run again on each call until the head is complete; that is harmless because
        // parseHead() resets m_current and parses the line anew.
        if (firstLf >= 0 && !parseRequestLine(chomp(QByteArrayView(m_buffer).first(firstLf + 1))))
            return std::nullopt;
        if (firstLf < 0 && !plausibleRequestLineStart(m_buffer)) {
            fail(400, QStringLiteral("malformed request line"));
            return std::nullopt;
        }

        const qsizetype end = headEnd(m_buffer);
        if (end < 0) {
            // Checked without a complete head too, or a client that never sends the empty line
            // could grow the buffer without end.
            if (m_buffer.size() > m_limits.maxHeadBytes)
                fail(431, QStringLiteral("request head too large"));
            return std::nullopt;
        }
        if (end > m_limits.maxHeadBytes) {
            fail(431, QStringLiteral("request head too large"));
            return std::nullopt;
        }
        if (!parseHead(QByteArrayView(m_buffer).first(end)) || !takeBodyLength())
            return std::nullopt;
        // Removed only after parsing, since the head was read through views into this buffer. From
        // here later calls skip straight to the body.
        m_buffer.remove(0, end);
    }

    if (m_buffer.size() < m_bodyLength)
        return std::nullopt;
    m_current.body = m_buffer.first(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    // Back to the head phase, so a pipelined request left in the buffer is parsed by the next
    // call.
    m_bodyLength = -1;
    return std::exchange(m_current, SimHttpRequest{});
}

bool SimHttpParser::parseHead(QByteArrayView head) {
    m_current = {};
    qsizetype lineStart = 0;
    bool first = true;
    while (lineStart < head.size()) {
        // Always found, because the head passed in ends with a line feed.
        const qsizetype lf = head.indexOf('\n', lineStart);
        const QByteArrayView line = chomp(head.sliced(lineStart, lf + 1 - lineStart));
        lineStart = lf + 1;
        if (line.isEmpty())
            break;
        if (first ? !parseRequestLine(line) : !parseHeaderLine(line))
            return false;
        first = false;
    }
    return true;
}

bool SimHttpParser::parseRequestLine(QByteArrayView line) {
    // Exactly three parts separated by single spaces.
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    // "GET /a HTTP/1.1" has its spaces at 3 and 6. A missing space gives -1 and a double one gives
    // sp2 = sp1 + 1; both are caught here, as is a third space.
    if (sp1 <= 0 || sp2 <= sp1 + 1 || line.indexOf(' ', sp2 + 1) >= 0) {
        fail(400, QStringLiteral("malformed request line"));
        return false;
    }
    const QByteArrayView method = line.first(sp1);
    const QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
    const QByteArrayView version = line.sliced(sp2 + 1);
    if (!isToken(method) || method.size() > 32) {
        fail(400, QStringLiteral("malformed method"));
        return false;
    }
    // Only targets that start with a slash are accepted, so "*" and absolute URLs are refused.
    if (!target.startsWith('/') || !std::all_of(target.begin(), target.end(), isTargetChar)) {
        fail(400, QStringLiteral("malformed request target"));
        return false;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        fail(400, QStringLiteral("unsupported protocol version"));
        return false;
    }
    m_current.method = method.toByteArray();
    m_current.version = version.toByteArray();
    const qsizetype question = target.indexOf('?');
    // "/a?b=1" splits into path "/a" and query "b=1"; later question marks stay in the query.
    m_current.path = QString::fromUtf8(question < 0 ? target : target.first(question));
    m_current.query = question < 0 ? QString() : QString::fromUtf8(target.sliced(question + 1));
    return true;
}

bool SimHttpParser::parseHeaderLine(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    // A space before the colon or at the line start is no token character, so folded continuation
    // lines are refused too.
    if (colon <= 0 || !isToken(line.first(colon))) {
        fail(400, QStringLiteral("malformed header line"));
        return false;
    }
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    // Whitespace at the edges is trimmed already, so a CR found here lies inside the value.
    if (value.contains('\0') || value.contains('\r')) {
        fail(400, QStringLiteral("malformed header value"));
        return false;
    }
    if (m_current.headers.size() >= m_limits.maxHeaders) {
        fail(431, QStringLiteral("too many header fields"));
        return false;
    }
    m_current.headers.append({line.first(colon).toByteArray(), value.toByteArray()});
    return true;
}

bool SimHttpParser::takeBodyLength() {
    // The body's end is found only by Content-Length, so a request with any transfer coding cannot
    // be delimited here.
    if (m_current.hasHeader("Transfer-Encoding")) {
        fail(501, QStringLiteral("transfer codings are not supported"));
        return false;
    }
    const QList<QByteArray> lengths = m_current.headerValues("Content-Length");
    // Stays 0 without a Content-Length, and the request is then complete with its head.
    qint64 length = 0;
    for (const QByteArray& text : lengths) {
        bool ok =
            !text.isEmpty() && text.size() <= 18 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 value = ok ? text.toLongLong(&ok) : -1;
        // The first entry is recognised by its address because length holds no value to compare
        // yet. "5" and "5" are accepted as 5; "5" and "6" are refused.
        if (!ok || (&text != &lengths.first() && value != length)) {
            fail(400, QStringLiteral("malformed Content-Length"));
            return false;
        }
        length = value;
    }
    if (length > m_limits.maxBodyBytes) {
        fail(413, QStringLiteral("request body too large"));
        return false;
    }
    m_bodyLength = length;
    return true;
}

void SimHttpParser::fail(int status, const QString& reason) {
    m_errorStatus = status;
    m_errorReason = reason;
    // The views held by the parse functions point into this buffer, so they must return without
    // reading them after a failure.
    m_buffer.clear();
}
