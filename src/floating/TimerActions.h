#pragma once

#include <QPoint>
#include <functional>

// What the floating timer's content can ask of the app: the clock commands of its
// buttons and the context menu. The app fills it in; the panel knows no controller.
struct TimerActions {
    std::function<void()> start;
    std::function<void()> pause;
    std::function<void()> resume;
    std::function<void()> stop;
    std::function<void()> refresh;
    std::function<void()> openSettings;
    // Opens the context menu, built anew, at `at` (screen coordinates).
    std::function<void(QPoint at)> contextMenu;
};
