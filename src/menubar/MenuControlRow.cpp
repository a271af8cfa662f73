#include "menubar/MenuControlRow.h"

#include "MenuSymbolButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QWidgetAction>

namespace {

QAccessibleInterface* rowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("MenuControlRow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

MenuControlRow::MenuControlRow(std::vector<MenuControl> controls, QWidget* parent)
    : QWidget(parent), m_controls(std::move(controls)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(rowAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFixedHeight(rowHeight);
    setMinimumWidth(MenuLayout::width);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Clock controls"));

    auto* layout = new QHBoxLayout(this);
    const int vertical = (rowHeight - MenuSymbolButton::fixedHeight) / 2;
    layout->setContentsMargins(MenuLayout::inset, vertical, MenuLayout::inset, vertical);
    layout->setSpacing(spacing);

    for (int i = 0; i < int(m_controls.size()); ++i) {
        const MenuControl& control = m_controls[size_t(i)];
        auto* button = new MenuSymbolButton(control.icon, control.help, control.primary, this);
        button->setEnabled(control.enabled);
        connect(button, &QAbstractButton::clicked, this, [this, i] { run(i); });
        // Same hint and stretch for every button: equal widths.
        layout->addWidget(button, 1);
        m_buttons.append(button);
    }

    // The menu hands its keyboard focus to the row; the row hands it on to the
    // first button that can take it.
    for (MenuSymbolButton* button : std::as_const(m_buttons)) {
        if (button->isEnabled()) {
            setFocusProxy(button);
            setFocusPolicy(Qt::TabFocus);
            break;
        }
    }
    if (!focusProxy())
        setFocusPolicy(Qt::NoFocus);
}

QMenu* MenuControlRow::enclosingMenu() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(w))
            return menu;
    }
    return nullptr;
}

void MenuControlRow::enterEvent(QEnterEvent* event) {
    // The pointer over the buttons is not over the item the menu last lit up,
    // and the menu does not see it leave: put the highlight out.
    if (QMenu* menu = enclosingMenu()) {
        auto* own = qobject_cast<QWidgetAction*>(menu->activeAction());
        if (menu->activeAction() && !(own && own->defaultWidget() == this))
            menu->setActiveAction(nullptr);
    }
    QWidget::enterEvent(event);
}

void MenuControlRow::run(int index) {
    if (index < 0 || index >= int(m_controls.size()))
        return;
    const MenuControl& control = m_controls[size_t(index)];
    // A disabled button emits no click; this guards an action run by other means.
    if (!control.enabled || !m_buttons[index]->isEnabled())
        return;
    const std::function<void()> action = control.action;
    emit activated(index);
    if (QMenu* menu = enclosingMenu())
        menu->close();
    // Queued on the application, not on this row: the row may be gone with the
    // menu's next rebuild before the action runs.
    if (action)
        QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
}

bool MenuControlRow::moveFocus(int step) {
    int current = -1;
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->hasFocus())
            current = i;
    }
    if (current < 0)
        return false;
    for (int i = current + step; i >= 0 && i < m_buttons.size(); i += step) {
        if (m_buttons[i]->isEnabled()) {
            m_buttons[i]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true; // at the end of the row: stay on its last button
}

void MenuControlRow::keyPressEvent(QKeyEvent* event) {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        if (moveFocus(rightToLeft ? 1 : -1))
            return;
        break;
    case Qt::Key_Right:
        if (moveFocus(rightToLeft ? -1 : 1))
            return;
        break;
    default:
        break;
    }
    // Up, Down, Escape and the rest belong to the menu.
    event->ignore();
}
