#pragma once

#include <QJsonArray>
#include <QPoint>
#include <QString>
#include <string>
#include <sys/types.h>

struct org_kde_kwin_fake_input;
struct wl_display;

// A real KWin (its virtual backend, no GPU) on a Wayland socket and a D-Bus
// session bus of its own, in a process group of its own, started before the
// application so the test is its client. The program runs from a copy: the
// installed one has file capabilities, which this sandbox refuses to run.
class KWinSession {
public:
    enum class X11 { none, xwayland };
    // A screen of width × height points, at `scale` device pixels each; with
    // `X11::xwayland`, KWin's own Xwayland beside it, as a Plasma session has.
    KWinSession(int width, int height, int scale = 1, X11 x11 = X11::none);
    ~KWinSession();

    bool isRunning() const { return m_problem.empty(); }
    const std::string& problem() const { return m_problem; }
    const std::string& socket() const { return m_socket; }
    // Xwayland's display (":N"), once it is up; empty without it.
    const std::string& x11Display() const { return m_x11Display; }
    QString busAddress() const { return QString::fromStdString(m_bus); }
    // What KWin wrote (scripts' output, warnings).
    QByteArray log() const;

private:
    void start(int width, int height, int scale, X11 x11);
    bool waitForXwayland();

    std::string m_problem;
    std::string m_socket;
    std::string m_x11Display;
    std::string m_dir;
    std::string m_bus;
    pid_t m_busPid = 0;
    pid_t m_pid = 0;
};

// Another client of KWin that moves and clicks the pointer through fake-input
// (allowed by KWIN_WAYLAND_NO_PERMISSION_CHECKS).
class FakePointer {
public:
    explicit FakePointer(const std::string& socket);
    ~FakePointer();
    bool isReady() const { return m_input; }

    void moveTo(QPoint at);
    void press(int button);
    void release(int button);

private:
    void flush();
    wl_display* m_display;
    org_kde_kwin_fake_input* m_input = nullptr;
};
