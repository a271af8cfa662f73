/*
 * Keeps the appearance that the colour getters resolve against, and turns option lists and titles
 * into what QML shows. The appearance is read once at construction and then followed by signal.
 * Title functions share one splitter, so rich and plain text agree on where the emphasis lies.
 */
#include "WembaTheme.h"

#include "WembaAppearance.h"

WembaTheme::WembaTheme(QObject* parent)
    : QObject(parent), m_appearance(WembaAppearance::instance().appearance()) {
    connect(&WembaAppearance::instance(), &WembaAppearance::appearanceChanged, this,
            &WembaTheme::follow);
}

void WembaTheme::follow(Wemba::Appearance appearance) {
    if (appearance == m_appearance)
        return;
    // Stored before the signal goes out, since bindings that wake on it read the colours through
    // this member.
    m_appearance = appearance;
    emit appearanceChanged();
}

QStringList WembaTheme::colourNames() const {
    QStringList names;
    for (const Wemba::NamedPair& entry : Wemba::palette())
        names << QString::fromLatin1(entry.name);
    return names;
}

QFont WembaTheme::font(qreal size, Wemba::Weight weight, bool tabular, qreal letterSpacing) const {
    QFont f = Wemba::font(size, weight, tabular);
    // Zero keeps whatever spacing the base font came with.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

int WembaTheme::indexOfOption(const QVariantList& options, const QString& key,
                              const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return -1;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QVariant candidate = options.at(i).toMap().value(key);
        // An option without the key yields an invalid variant and is passed over; among duplicates
        // the first wins.
        if (candidate.isValid() && candidate == value)
            return int(i);
    }
    return -1;
}

QString WembaTheme::titleOfOption(const QVariantList& options, const QString& key,
                                  const QVariant& value) const {
    const int index = indexOfOption(options, key, value);
    return index < 0 ? QString()
                     : options.at(index).toMap().value(QStringLiteral("title")).toString();
}

namespace {

struct TitleParts {
    QString lead, em, tail;
};

// The first pair of asterisks marks the emphasis; a title without a pair has none.
TitleParts splitTitle(const QString& title) {
    const qsizetype open = title.indexOf(u'*');
    const qsizetype close = open < 0 ? -1 : title.indexOf(u'*', open + 1);
    if (close < 0)
        return {title, {}, {}};
    // "Stop and *save*" has its asterisks at 9 and 14: the lead is "Stop and ", the emphasis the 4
    // characters from 10, the tail empty. Later asterisks stay in the tail as text.
    return {title.left(open), title.mid(open + 1, close - open - 1), title.mid(close + 1)};
}

} // namespace

QString WembaTheme::titleMarkup(const QString& title, const QColor& emColour) const {
    const TitleParts parts = splitTitle(title);
    QString markup = parts.lead.toHtmlEscaped();
    // Both arguments go in with one call, so a "%1" within the title itself is not replaced.
    if (!parts.em.isEmpty())
        markup += QStringLiteral("<i><font color=\"%1\">%2</font></i>")
                      .arg(emColour.name(QColor::HexArgb), parts.em.toHtmlEscaped());
    markup += parts.tail.toHtmlEscaped();
    return markup;
}

QString WembaTheme::plainTitle(const QString& title) const {
    const TitleParts parts = splitTitle(title);
    return parts.lead + parts.em + parts.tail;
}
