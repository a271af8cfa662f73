#include "platform/OptionsFile.h"

#include <QFile>
#include <QTemporaryFile>
#include <optional>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// One logical line from `pos`: quotes and a backslash before a line break carry it
// over the break; ";" outside quotes starts a comment, and a line that starts with
// one is skipped. `equals` is the first "=" outside quotes, or -1.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

std::optional<Line> nextLine(QByteArrayView data, qsizetype& pos) {
    const qsizetype size = data.size();
    while (pos < size) {
        Line line;
        line.start = pos;
        while (line.start < size &&
               (isSpace(data[line.start]) || data[line.start] == '\n' || data[line.start] == '\r'))
            ++line.start;
        bool inQuotes = false;
        qsizetype i = line.start;
        bool skip = false;
        while (i < size) {
            const char c = data[i];
            if (c == '=') {
                if (!inQuotes && line.equals < 0)
                    line.equals = i;
            } else if (c == '\n' || c == '\r') {
                if (!inQuotes)
                    break;
            } else if (c == '\\') {
                // The escaped character belongs to the line, a break too (as one
                // break, whichever pair it is).
                if (i + 1 < size) {
                    ++i;
                    const char next = i + 1 < size ? data[i + 1] : 0;
                    if ((data[i] == '\n' && next == '\r') || (data[i] == '\r' && next == '\n'))
                        ++i;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';' && !inQuotes) {
                if (i == line.start)
                    skip = true; // a comment line
                break;
            }
            ++i;
        }
        line.length = i - line.start;
        if (skip) {
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else if (i < size && data[i] == ';') {
            // A comment after the value runs to the end of the physical line.
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
        }
        pos = i;
        if (!skip && line.length > 0)
            return line;
    }
    return std::nullopt;
}

// A key as written: "\" for "/", "%XX" and "%UXXXX" for any other character.
QString unescapedKey(QByteArrayView raw) {
    const QString decoded = QString::fromUtf8(raw);
    QString key;
    key.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 == decoded.size()) {
            key += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        char16_t code = 0;
        bool ok = first + digits <= decoded.size();
        for (int d = 0; ok && d < digits; ++d) {
            const QChar h = decoded[first + d];
            const int v = h.unicode() < 0x80 ? hexDigit(char(h.unicode())) : -1;
            ok = v >= 0;
            code = char16_t(code << 4 | v);
        }
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(code);
        i = first + digits;
    }
    return key;
}

void chopTrailingSpaces(QString& text, qsizetype limit) {
    qsizetype n = text.size();
    while (n > limit && (text[n - 1] == u' ' || text[n - 1] == u'\t'))
        --n;
    text.truncate(n);
}

char16_t simpleEscape(char c) {
    switch (c) {
    case 'a':
        return u'\a';
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    case 'v':
        return u'\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return char16_t(c);
    default:
        return 0;
    }
}

// A value as written: quotes, backslash escapes (named, \x hex, \ octal), spaces
// around it dropped unless quoted; unquoted commas make a list.
struct Value {
    QString text;
    QStringList list;
    bool isList = false;
};

Value unescapedValue(QByteArrayView raw) {
    Value value;
    QString& text = value.text;
    bool inQuotes = false;
    bool quoted = false; // the current item had quotes: its spaces stay
    qsizetype i = 0;
    const qsizetype size = raw.size();
    const auto skipSpaces = [&] {
        while (i < size && isSpace(raw[i]))
            ++i;
    };
    skipSpaces();
    qsizetype chopLimit = 0;
    while (i < size) {
        const char c = raw[i];
        if (c == '\\') {
            ++i;
            if (i >= size)
                break;
            const char e = raw[i++];
            if (const char16_t named = simpleEscape(e)) {
                text += QChar(named);
            } else if (e == 'x' || isOctalDigit(e)) {
                // Digits run on as long as there are any, in 16 bits.
                const bool hex = e == 'x';
                char16_t code = hex ? 0 : char16_t(e - '0');
                bool any = !hex;
                while (i < size && (hex ? hexDigit(raw[i]) >= 0 : isOctalDigit(raw[i]))) {
                    code = hex ? char16_t(code << 4 | hexDigit(raw[i]))
                               : char16_t(code << 3 | (raw[i] - '0'));
                    any = true;
                    ++i;
                }
                if (any)
                    text += QChar(code);
            } else if (e == '\n' || e == '\r') {
                // A line carried over: the break is not part of the value.
                if (i < size && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e)
                    ++i;
            } // any other escaped character is dropped
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(text, chopLimit);
            value.isList = true;
            value.list.append(text);
            text.clear();
            chopLimit = 0;
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            qsizetype j = i + 1;
            while (j < size && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',')
                ++j;
            text += QString::fromUtf8(raw.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(text, chopLimit);
    if (value.isList)
        value.list.append(text);
    return value;
}

// Text as a value: "@@" stands for "@", "@ByteArray(…)" for bytes, "@String(…)" for
// text; every other "@" form stands for a serialised object, which is never read.
std::optional<QVariant> textValue(const QString& text) {
    if (!text.startsWith(u'@'))
        return QVariant(text);
    if (text.startsWith(QLatin1StringView("@@")))
        return QVariant(text.sliced(1));
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1StringView("@ByteArray(")))
            return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
        if (text.startsWith(QLatin1StringView("@String(")))
            return QVariant(QStringView(text).sliced(8).chopped(1).toString());
        if (text == QLatin1StringView("@Invalid()"))
            return std::nullopt;
        const qsizetype open = text.indexOf(u'(');
        if (open > 1)
            return std::nullopt; // @Variant, @DateTime, @Rect, @Size, @Point, …
    }
    return QVariant(text);
}

std::optional<QVariant> listValue(const QStringList& items) {
    QStringList list;
    list.reserve(items.size());
    for (const QString& item : items) {
        if (item.startsWith(u'@')) {
            if (!item.startsWith(QLatin1StringView("@@")))
                return std::nullopt; // a list of objects
            list.append(item.sliced(1));
        } else {
            list.append(item);
        }
    }
    return QVariant(list);
}

bool readDevice(QIODevice& device, QSettings::SettingsMap& map) {
    map = OptionsFile::parse(device.readAll());
    return true;
}

bool writeDevice(QIODevice& device, const QSettings::SettingsMap& map) {
    // A failure leaves the file as it was: QSettings saves through QSaveFile.
    const std::optional<QByteArray> text = OptionsFile::write(map);
    return text && device.write(*text) == text->size();
}

} // namespace

namespace OptionsFile {

QSettings::Format format() {
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("conf"), readDevice, writeDevice);
    return registered;
}

QSettings::SettingsMap parse(QByteArrayView text) {
    QSettings::SettingsMap map;
    QString section; // with its "/", or empty for General
    qsizetype pos = 0;
    while (const auto line = nextLine(text, pos)) {
        const QByteArrayView raw = text.sliced(line->start, line->length);
        if (raw.startsWith('[')) {
            const qsizetype close = raw.indexOf(']');
            const QByteArray name =
                (close < 0 ? raw.sliced(1) : raw.sliced(1, close - 1)).toByteArray().trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = unescapedKey(name) + u'/';
            continue;
        }
        if (line->equals < 0)
            continue;
        qsizetype keyEnd = line->equals - line->start;
        while (keyEnd > 0 && isSpace(raw[keyEnd - 1]))
            --keyEnd;
        const QString key = section + unescapedKey(raw.first(keyEnd));
        const Value value = unescapedValue(raw.sliced(line->equals - line->start + 1));
        const auto read = value.isList ? listValue(value.list) : textValue(value.text);
        if (read)
            map.insert(key, *read);
        else
            map.remove(key); // a later line stands for the key either way
    }
    return map;
}

std::optional<QByteArray> write(const QSettings::SettingsMap& map) {
    // Through Qt's own writer, so the text is exactly what it has always been.
    QTemporaryFile scratch;
    if (!scratch.open())
        return std::nullopt;
    scratch.close();
    {
        QSettings ini(scratch.fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return std::nullopt;
    }
    // Qt saved it under the same name as a new file.
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return std::nullopt;
    return written.readAll();
}

} // namespace OptionsFile
