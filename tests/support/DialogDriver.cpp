/*
 * Drives a dialog panel as a user would: it waits for the host's open panel, searches the panel's
 * Qt Quick item tree and sends mouse and key events through QTest. waitForPanel() has to succeed
 * first, since it sets the m_panel that lookups, clicks and keys work on. Lookups give the first
 * visible match or null, and press() and typeInto() build on them.
 */
#include "DialogDriver.h"

#include "dialogs/DialogHost.h"

#include <QTest>
#include <functional>

namespace {

bool visibleIn(const QQuickItem* item) {
    return item->isVisible();
}

// Depth first, an item before its children. A hidden item ends the search of its whole branch, so
// nothing a user can't see is found.
QQuickItem* find(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) {
    if (!root || !visibleIn(root))
        return nullptr;
    if (match(root))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = find(child, match))
            return found;
    return nullptr;
}

// Walks like find() but without stopping, so results come in tree order.
void collect(QQuickItem* root, const std::function<void(QQuickItem*)>& visit) {
    if (!root || !visibleIn(root))
        return;
    visit(root);
    for (QQuickItem* child : root->childItems())
        collect(child, visit);
}

bool isButton(const QQuickItem* item) {
    return item->inherits("QQuickAbstractButton");
}

} // namespace

QQuickWindow* DialogDriver::waitForPanel() {
    // A panel that was just answered is hidden at once, before the host lets it go.
    if (!QTest::qWaitFor([this] { return m_host.openPanel() && m_host.openPanel()->isVisible(); },
                         10000))
        return nullptr;
    // Set before the waits below, because content() reads the card through m_panel.
    m_panel = m_host.openPanel();
    if (!QTest::qWaitForWindowExposed(m_panel) || !QTest::qWaitForWindowActive(m_panel))
        return nullptr;
    // The card eases in; clicks land where it ends up.
    if (!QTest::qWaitFor([this] {
            QQuickItem* card = content() ? content()->parentItem() : nullptr;
            return card && card->opacity() == 1 && card->scale() == 1;
        }))
        return nullptr;
    return m_panel;
}

bool DialogDriver::waitForClosed() {
    return QTest::qWaitFor([this] { return m_host.openPanel() == nullptr; }, 10000);
}

// Null without a panel or when the property holds no item; find() and collect() take that null as
// an empty tree.
QQuickItem* DialogDriver::content() const {
    return m_panel ? m_panel->property("content").value<QQuickItem*>() : nullptr;
}

QQuickItem* DialogDriver::byText(const QString& text) const {
    // From the window's root, so open menus (in its overlay) count too.
    return find(m_panel ? m_panel->contentItem() : nullptr, [&](QQuickItem* item) {
        return isButton(item) && item->property("text").toString() == text;
    });
}

QQuickItem* DialogDriver::byName(const QString& name) const {
    return find(content(), [&](QQuickItem* item) { return item->objectName() == name; });
}

QStringList DialogDriver::buttonTexts() const {
    QStringList texts;
    collect(content(), [&](QQuickItem* item) {
        // Action buttons only: pickers, presets and menu items are no WembaButton.
        if (isButton(item) && item->property("isDefault").isValid())
            texts << item->property("text").toString();
    });
    return texts;
}

bool DialogDriver::shows(const QString& text) const {
    return find(content(), [&](QQuickItem* item) {
               return item->property("text").toString() == text;
           }) != nullptr;
}

bool DialogDriver::showsTitle(const QString& title) const {
    return find(content(), [&](QQuickItem* item) {
               return item->inherits("QQuickText") && item->property("title").toString() == title;
           }) != nullptr;
}

// Scene coordinates are the window's own, as mouseClick() expects: a 100 by 40 item at (20, 10) is
// clicked at (70, 30).
void DialogDriver::click(QQuickItem* item) {
    QVERIFY(item && m_panel);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_panel, Qt::LeftButton, {}, centre.toPoint());
}

bool DialogDriver::press(const QString& text) {
    QQuickItem* button = byText(text);
    if (!button)
        return false;
    click(button);
    return true;
}

// Focus comes first because keys go to the window, which hands them to the focused item. Selecting
// everything lets the first typed character replace the old text; an empty text types nothing and
// leaves the old one.
void DialogDriver::typeInto(const QString& name, const QString& text) {
    QQuickItem* field = byName(name);
    QVERIFY2(field, qPrintable(name));
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    type(text);
}

void DialogDriver::type(const QString& text) {
    for (QChar c : text) {
        // A line break is sent as the Return key, so "a\nb" is three key clicks.
        if (c == u'\n')
            QTest::keyClick(m_panel, Qt::Key_Return);
        else
            QTest::keyClick(m_panel, char(c.toLatin1()));
    }
}

void DialogDriver::key(Qt::Key key) {
    QTest::keyClick(m_panel, key);
}
