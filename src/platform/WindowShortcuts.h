#pragma once

#include <QObject>

// The application's window commands, valid in every window it opens: Ctrl+W closes
// the active window, Ctrl+Q quits. Editing keys (undo, cut, copy, paste, select all)
// come with Qt's own text controls.
class WindowShortcuts : public QObject {
    Q_OBJECT
public:
    explicit WindowShortcuts(QObject* parent = nullptr);

    // Starts watching key presses of all windows of the application.
    void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
