/*
 * Reads the logo's outline from a text resource in a small subset of SVG path syntax, keeps the
 * parsed path for the whole process and fills it scaled to the item. PathReader walks the text
 * once, with read choosing commands and readArguments, readPoint and readNumber consuming their
 * operands. Bad input raises no error: reading stops there and the path built so far is returned.
 * The colour comes from the palette and follows the appearance until one is set.
 */
#include "WembaLogo.h"

#include "Wemba.h"
#include "WembaAppearance.h"

#include <QFile>
#include <QPainter>
#include <array>
#include <cmath>

namespace {

// Limit on a coordinate's absolute value; a larger number ends the path like a malformed one.
constexpr double largestCoordinate = 1e6;

class PathReader {
public:
    explicit PathReader(QStringView text) : m_text(text) {}

    QPainterPath read() {
        QPainterPath path;
        QChar command;
        // A command stays in force for further operands. "M0 0 10 0 10 10Z" moves to (0, 0), draws
        // lines to (10, 0) and (10, 10), then closes.
        while (true) {
            skipSeparators();
            if (atEnd())
                break;
            const QChar c = m_text.at(m_pos);
            if (c.isLetter()) {
                ++m_pos;
                if (!startCommand(c, path))
                    break;
                // Z takes no operands, so numbers straight after it find no command and end the
                // path.
                command = c == QLatin1Char('Z') ? QChar() : c;
                continue;
            }
            // Numbers without a command to take them end the path.
            if (command.isNull() || !readArguments(command, path))
                break;
            // After a move, further pairs are lines.
            if (command == QLatin1Char('M'))
                command = QLatin1Char('L');
        }
        // Overlapping parts fill as one, as in SVG. (Setting it on an empty
        // path would add an element.)
        if (!path.isEmpty())
            path.setFillRule(Qt::WindingFill);
        return path;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }

    void skipSeparators() {
        while (!atEnd() && (m_text.at(m_pos).isSpace() || m_text.at(m_pos) == QLatin1Char(',')))
            ++m_pos;
    }

    bool startCommand(QChar c, QPainterPath& path) {
        switch (c.unicode()) {
        case 'M':
            // Only notes the command; the move happens once its point is read. An M without a
            // point leaves the path empty, and a following L, C or Z is refused.
            return true;
        case 'L':
        case 'C':
        case 'Z':
            // Every other command needs a current point.
            if (path.elementCount() == 0)
                return false;
            if (c == QLatin1Char('Z'))
                path.closeSubpath();
            return true;
        default:
            // Lower-case letters, SVG's relative commands, land here as well and end the path.
            return false;
        }
    }

    bool readArguments(QChar command, QPainterPath& path) {
        if (command == QLatin1Char('C')) {
            // All three points are read before the path is touched, so a curve cut short adds
            // nothing.
            std::array<QPointF, 3> p;
            for (QPointF& point : p) {
                if (!readPoint(point))
                    return false;
            }
            path.cubicTo(p[0], p[1], p[2]);
            return true;
        }
        QPointF point;
        if (!readPoint(point))
            return false;
        if (command == QLatin1Char('M'))
            path.moveTo(point);
        else
            path.lineTo(point);
        return true;
    }

    bool readPoint(QPointF& point) {
        const auto x = readNumber();
        if (!x)
            return false;
        const auto y = readNumber();
        if (!y)
            return false;
        point = QPointF(*x, *y);
        return true;
    }

    // [+-] digits [. digits] [e [+-] digits], or [+-] . digits [...]
    std::optional<double> readNumber() {
        skipSeparators();
        // m_pos moves past the number only on success; a failure leaves it at the number's first
        // character.
        const qsizetype start = m_pos;
        auto isDigit = [this](qsizetype at) {
            return at < m_text.size() && m_text.at(at).unicode() >= '0' &&
                   m_text.at(at).unicode() <= '9';
        };
        auto isChar = [this](qsizetype at, char ch) {
            return at < m_text.size() && m_text.at(at) == QLatin1Char(ch);
        };
        qsizetype i = m_pos;
        if (isChar(i, '-') || isChar(i, '+'))
            ++i;
        qsizetype digits = 0;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
        if (isChar(i, '.')) {
            ++i;
            while (isDigit(i)) {
                ++i;
                ++digits;
            }
        }
        // Digits on both sides of the point count together, so ".5" passes while "-" and "." alone
        // do not.
        if (digits == 0)
            return std::nullopt;
        if (isChar(i, 'e') || isChar(i, 'E')) {
            qsizetype e = i + 1;
            if (isChar(e, '-') || isChar(e, '+'))
                ++e;
            // The exponent is taken only if a digit follows. In "2e" the number is 2, and the "e"
            // is left to be read as a command, which ends the path.
            if (isDigit(e)) {
                while (isDigit(e))
                    ++e;
                i = e;
            }
        }
        bool ok = false;
        const double value = m_text.sliced(start, i - start).toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::abs(value) > largestCoordinate)
            return std::nullopt;
        // Numbers need no separator where the next character cannot continue them: "1-2" reads as
        // 1 and -2, "0.5.5" as 0.5 and 0.5.
        m_pos = i;
        return value;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

namespace WembaLogoPath {

QPainterPath parse(QStringView text) {
    return PathReader(text).read();
}

} // namespace WembaLogoPath

WembaLogo::WembaLogo(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(30 * kAspect, 30);
    connect(&WembaAppearance::instance(), &WembaAppearance::appearanceChanged, this, [this] {
        if (m_color)
            return;
        update();
        emit colorChanged();
    });
}

const QPainterPath& WembaLogo::artwork() {
    // Parsed on the first call only. If the resource cannot be opened, the empty path is kept as
    // well and the logo draws nothing.
    static const QPainterPath path = [] {
        QFile file(QStringLiteral(":/wemba/wemba-logo.path"));
        if (!file.open(QIODevice::ReadOnly))
            return QPainterPath();
        return WembaLogoPath::parse(QString::fromUtf8(file.readAll()));
    }();
    return path;
}

QPainterPath WembaLogo::path(const QRectF& rect) {
    // The smaller ratio fits the artwork inside the rectangle undistorted; spare room is left at
    // the right or bottom.
    const qreal scale = qMin(rect.width() / artworkWidth, rect.height() / artworkHeight);
    QTransform transform;
    transform.translate(rect.left(), rect.top());
    transform.scale(scale, scale);
    return transform.map(artwork());
}

QColor WembaLogo::color() const {
    return m_color.value_or(Wemba::logo().current());
}

void WembaLogo::setColor(const QColor& color) {
    // Unset differs from any colour, so setting the palette's current one still fixes it.
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void WembaLogo::resetColor() {
    if (!m_color)
        return;
    const QColor before = *m_color;
    m_color.reset();
    update();
    if (color() != before)
        emit colorChanged();
}

void WembaLogo::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // Unlike WembaIcon, the logo scales with the item's actual width and height.
    painter->fillPath(path(QRectF(0, 0, width(), height())), color());
}
