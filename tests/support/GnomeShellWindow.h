#pragma once

// A plain Qt window run as a child process inside the GNOME Shell session (or in
// KWin, as another program's window), on the platform its environment names
// (wayland or xcb): what the compositor reports about it is checked against what it
// asked for. It tells the test on standard output what
// it received ("exposed", "focused" once the keyboard is its, "entered" when the
// pointer came over it, "key <text>",
// "click <x> <y>" in window coordinates).

#include <QProcess>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class GnomeShellProbe;

namespace GnomeShellWindow {

// Handles `--gnome-shell-window TITLE WIDTH HEIGHT [maximized]` when the program was
// started so (returns the exit code), else -1: a test's main calls it first.
int runIfAsked(int argc, char** argv);

// Starts this program as such a window on `platform`.
std::unique_ptr<QProcess> start(const QString& platform, const QString& title, QSize size,
                                bool maximized = false);

// Ends `window`'s process and waits until the shell lists no window of it, so the next
// window starts in a shell done with this one (Xwayland gives the next client's windows
// the same ids) and a lookup by title finds only the new one. False if it stays listed.
bool stop(std::unique_ptr<QProcess>& window, GnomeShellProbe& probe);
// The same in another compositor: `listed` says whether it still lists a window of
// the process `pid`.
bool stop(std::unique_ptr<QProcess>& window, const std::function<bool(qint64 pid)>& listed);

// Waits for a line that starts with `prefix` from `window` and returns it (empty on
// a time-out). A line that came earlier and no wait took yet counts: each is taken once.
QString readLine(QProcess& window, const QString& prefix, int timeoutMs = 10000);

} // namespace GnomeShellWindow
