/*
 * Forwards the button names and menu requests of the floating views to the callbacks held in a
 * TimerActions; an empty callback makes its command do nothing.
 */
#include "floating/FloatingActions.h"

FloatingActions::FloatingActions(TimerActions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {}

void FloatingActions::run(const QString& name) const {
    // The table points at the members, so looking up a name copies no std::function.
    const std::pair<QLatin1String, const std::function<void()>*> commands[] = {
        {QLatin1String("start"), &m_actions.start},
        {QLatin1String("pause"), &m_actions.pause},
        {QLatin1String("resume"), &m_actions.resume},
        {QLatin1String("stop"), &m_actions.stop},
        {QLatin1String("refresh"), &m_actions.refresh},
        {QLatin1String("openSettings"), &m_actions.openSettings},
    };
    for (const auto& [key, command] : commands) {
        // A known name ends the search even when its callback is empty.
        if (name == key) {
            if (*command)
                (*command)();
            return;
        }
    }
}

void FloatingActions::contextMenu(QPointF at) const {
    if (m_actions.contextMenu)
        m_actions.contextMenu(at.toPoint());
}
