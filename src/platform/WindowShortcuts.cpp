/*
 * Handles the window commands in one event filter on the application object, which sees events
 * bound for all its objects; the application must therefore exist before install() runs.
 */
#include "platform/WindowShortcuts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

WindowShortcuts::WindowShortcuts(QObject* parent) : QObject(parent) {}

void WindowShortcuts::install() {
    QCoreApplication::instance()->installEventFilter(this);
}

bool WindowShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    // Key events reach the window first; acting there handles each press once.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto combo = key->keyCombination();
    // The whole combination must match, so Ctrl+Shift+W passes through.
    if (combo == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
        // ShortcutOverride comes ahead of the key press and is only claimed, so that the command
        // runs once.
        if (event->type() == QEvent::KeyPress)
            window->close();
        event->accept();
        return true;
    }
    if (combo == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
        if (event->type() == QEvent::KeyPress)
            QCoreApplication::exit(0);
        event->accept();
        return true;
    }
    return false;
}
