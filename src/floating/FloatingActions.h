#pragma once

#include "floating/TimerActions.h"

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// The TimerActions as the floating views reach them from QML.
class FloatingActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the floating panel")
public:
    explicit FloatingActions(TimerActions actions, QObject* parent = nullptr);

    // Runs the command a button names: "start", "pause", "resume", "stop",
    // "refresh" or "openSettings". Any other name does nothing.
    Q_INVOKABLE void run(const QString& name) const;
    // Opens the context menu at `at` (screen coordinates).
    Q_INVOKABLE void contextMenu(QPointF at) const;

private:
    TimerActions m_actions;
};
