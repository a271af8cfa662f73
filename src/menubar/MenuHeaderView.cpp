/*
 * Turns the ready-made texts of a MenuHeader into the painted first row of the menu and exposes
 * the same texts to screen readers. The constructor copies the header and fixes the height from
 * it; sizeHint() then measures the texts to ask the menu for a width. At paint time layout() cuts
 * the texts to the width actually given and places them, and paintEvent() only draws that result.
 * Measuring and drawing share the same fonts, gaps and pad label, so a change to one of these must
 * reach both.
 */
#include "menubar/MenuHeaderView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

constexpr qreal rowSpacing = 3;
constexpr qreal titleGap = 8; // between the title and its trailing text
constexpr qreal dotSize = 6;
constexpr qreal dotGap = 5;    // between the dot and the pad label
constexpr qreal detailGap = 8; // between the detail and the dot

// The three font helpers are called anew for measuring and for drawing; a font set in one place
// only would make cut texts and baselines disagree with what is painted.
QFont titleFont() {
    return Wemba::tabular(Wemba::nsFont(Wemba::Weight::Bold, 15));
}

QFont smallFont() {
    return Wemba::tabular(Wemba::nsFont(Wemba::Weight::Medium, 12));
}

QFont warningFont() {
    return Wemba::tabular(Wemba::nsFont(Wemba::Weight::Bold, 12));
}

// A line box as tall as the font's ascent and descent.
qreal lineHeight(const QFontMetricsF& metrics) {
    return metrics.ascent() + metrics.descent();
}

// Blank parts are dropped because the detail may be a single space, which would otherwise leave a
// stray comma: " ", "KD-7" and "" give just "KD-7".
QString joined(const QStringList& parts) {
    QStringList present;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            present.append(part.trimmed());
    }
    return present.join(QStringLiteral(", "));
}

QAccessibleInterface* headerAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("MenuHeaderView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
    // Null tells Qt that this factory does not handle the class, so it goes on looking elsewhere.
    return nullptr;
}

} // namespace

MenuHeaderView::MenuHeaderView(const MenuHeader& header, QWidget* parent)
    : QWidget(parent), m_header(header) {
    // A function-local static runs its initialiser once per process, so building further headers
    // does not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(headerAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFocusPolicy(Qt::NoFocus);
    // Decided by the warning being present, not by its text, so an empty warning still takes the
    // taller row. The header is not changed after construction, so the height stays right.
    setFixedHeight(m_header.warning ? warningHeight : plainHeight);
    setMinimumWidth(MenuLayout::width);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QString name = m_header.title;
    if (m_header.titleTrailing && !m_header.titleTrailing->isEmpty())
        name += QLatin1Char(' ') + *m_header.titleTrailing;
    setAccessibleName(name);
    setAccessibleDescription(
        joined({m_header.detail, m_header.padConnected ? padLabel() : QString(),
                m_header.warning.value_or(QString())}));
    // The warning is cut to one line; the whole of it stays a hover away.
    if (m_header.warning)
        setToolTip(*m_header.warning);
}

QString MenuHeaderView::padLabel() {
    return QStringLiteral("KD-7");
}

// The warning is left out on purpose and never widens the menu. Texts needing 300.2 give 28 +
// 300.2, rounded up to 329, plus a spare pixel: 330. Anything under 250 becomes 250, anything over
// 440 becomes 440.
QSize MenuHeaderView::sizeHint() const {
    // As wide as its title row and detail row need, within the menu's bounds.
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF smallMetrics(smallFont());
    qreal title = titleMetrics.horizontalAdvance(m_header.title);
    if (m_header.titleTrailing && !m_header.titleTrailing->isEmpty())
        title += titleGap + smallMetrics.horizontalAdvance(*m_header.titleTrailing);
    qreal detail = smallMetrics.horizontalAdvance(m_header.detail);
    if (m_header.padConnected)
        detail += detailGap + dotSize + dotGap + smallMetrics.horizontalAdvance(padLabel());
    const int needed = qCeil(2 * MenuLayout::inset + qMax(title, detail)) + 1;
    return {qBound(MenuLayout::width, needed, MenuLayout::maxWidth), height()};
}

QSize MenuHeaderView::minimumSizeHint() const {
    return {MenuLayout::width, height()};
}

MenuHeaderView::Layout MenuHeaderView::layout() const {
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF smallMetrics(smallFont());
    const QFontMetricsF warningMetrics(warningFont());

    const qreal left = MenuLayout::inset;
    const qreal right = width() - MenuLayout::inset;
    const qreal available = qMax<qreal>(0, right - left);

    const qreal titleHeight = lineHeight(titleMetrics);
    const qreal smallHeight = lineHeight(smallMetrics);
    // The height of the warning's text line; inside this function it hides the class constant of
    // the same name, which is the height of the whole widget.
    const qreal warningHeight = lineHeight(warningMetrics);
    qreal block = titleHeight + rowSpacing + smallHeight;
    if (m_header.warning)
        block += rowSpacing + warningHeight;
    // Centres the lines as one block: 40 high in a row of 50 starts at 5.
    qreal y = (height() - block) / 2;

    Layout out;

    // Title row: the trailing text keeps its width, the title gives way.
    qreal titleWidth = available;
    if (m_header.titleTrailing && !m_header.titleTrailing->isEmpty()) {
        out.trailing = smallMetrics.elidedText(*m_header.titleTrailing, Qt::ElideRight, available);
        const qreal w = smallMetrics.horizontalAdvance(out.trailing);
        // On the title's baseline, right-aligned.
        const qreal baseline = y + titleMetrics.ascent();
        out.trailingRect = QRectF(right - w, baseline - smallMetrics.ascent(), w, smallHeight);
        // At width 250 there are 222 available; a trailing text 60 wide leaves the title 222 - 60
        // - 8 = 154. The clamp keeps the width from going negative when the trailing text takes
        // nearly everything.
        titleWidth = qMax<qreal>(0, available - w - titleGap);
    }
    out.title = titleMetrics.elidedText(m_header.title, Qt::ElideRight, titleWidth);
    out.titleRect = QRectF(left, y, titleWidth, titleHeight);
    y += titleHeight + rowSpacing;

    // Detail row: the pad label never shrinks, the detail ends before its dot.
    qreal detailRight = right;
    if (m_header.padConnected) {
        const qreal w = smallMetrics.horizontalAdvance(padLabel());
        out.padLabelRect = QRectF(right - w, y, w, smallHeight);
        // Centred on the label's letters rather than on its line box.
        const qreal letters = y + smallMetrics.ascent() - smallMetrics.capHeight() / 2;
        out.dotRect = QRectF(out.padLabelRect.left() - dotGap - dotSize, letters - dotSize / 2,
                             dotSize, dotSize);
        // Worked from the right edge inwards: at width 250 a label 30 wide starts at 206, the dot
        // at 195, and the detail must end by 187.
        detailRight = out.dotRect.left() - detailGap;
    }
    const qreal detailWidth = qMax<qreal>(0, detailRight - left);
    out.detail = smallMetrics.elidedText(m_header.detail, Qt::ElideRight, detailWidth);
    out.detailRect = QRectF(left, y, detailWidth, smallHeight);
    y += smallHeight + rowSpacing;

    if (m_header.warning) {
        out.warning = warningMetrics.elidedText(*m_header.warning, Qt::ElideRight, available);
        out.warningRect = QRectF(left, y, available, warningHeight);
    }
    return out;
}

void MenuHeaderView::paintEvent(QPaintEvent*) {
    // Computed afresh on every paint, so a resize leaves no stale positions behind.
    const Layout parts = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Each line is drawn from its top with the font's own ascent, so texts of
    // different sizes on one row share the baseline the layout computed.
    const auto text = [&](const QFont& font, const QColor& colour, const QRectF& rect,
                          const QString& s) {
        if (s.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(rect.left(), rect.top() + QFontMetricsF(font).ascent()), s);
    };

    const QColor ink = Wemba::ink().current();
    const QColor mute = Wemba::mute().current();
    text(titleFont(), ink, parts.titleRect, parts.title);
    text(smallFont(), mute, parts.trailingRect, parts.trailing);
    text(smallFont(), mute, parts.detailRect, parts.detail);
    // layout() leaves this rectangle empty without a pad, which skips both label and dot.
    if (!parts.padLabelRect.isEmpty()) {
        text(smallFont(), mute, parts.padLabelRect, padLabel());
        // No outline, so the dot keeps its exact size; the text helper sets its own pen again for
        // the warning.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Wemba::stylo().current());
        painter.drawEllipse(parts.dotRect);
    }
    text(warningFont(), Wemba::danger().current(), parts.warningRect, parts.warning);
}
