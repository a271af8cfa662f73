/*
 * Runs this same program again as a child process that shows one plain window and reports its
 * events as lines on standard output. start() builds the argument list that runIfAsked() reads in
 * the child, the window there prints what happens to it, and readLine() picks those lines up in
 * the parent. stop() ends the child and polls until the compositor has dropped its windows.
 * Callers of readLine() wait for the words printed here, so the two must change together.
 */
#include "GnomeShellWindow.h"

#include "GnomeShellProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QThread>
#include <cstdio>
#include <cstring>

namespace {

// Each line is flushed at once, because standard output into a pipe is block-buffered and the
// waiting parent would otherwise see nothing.
class ReportingWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0xe0, 0x60, 0x20));
    }
    void keyPressEvent(QKeyEvent* event) override {
        std::printf("key %s\n", qPrintable(event->text()));
        std::fflush(stdout);
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        std::printf("click %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            std::printf("entered\n");
            std::fflush(stdout);
        }
        // Passing events on is what gets them to the handlers in this class, such as
        // keyPressEvent().
        return QRasterWindow::event(event);
    }
    void focusInEvent(QFocusEvent*) override {
        std::printf("focused\n");
        std::fflush(stdout);
    }
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        // Expose events can come again later, but a waiting test gets one line per window.
        if (isExposed() && !m_told) {
            m_told = true;
            std::printf("exposed\n");
            std::fflush(stdout);
        }
    }

private:
    bool m_told = false;
};

} // namespace

int GnomeShellWindow::runIfAsked(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[1], "--gnome-shell-window") != 0)
        return -1;
    QGuiApplication app(argc, argv);
    ReportingWindow window;
    window.setTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(QString::fromLocal8Bit(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]).toInt());
    if (argc > 5 && std::strcmp(argv[5], "maximized") == 0)
        window.showMaximized();
    else
        window.show();
    return app.exec();
}

std::unique_ptr<QProcess> GnomeShellWindow::start(const QString& platform, const QString& title,
                                                  QSize size, bool maximized) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Qt's own title bar would make the frame bigger than what the window asked for.
    env.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    // Standard error goes through to the parent's own, while standard output stays on the pipe
    // that readLine() reads.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--gnome-shell-window"), title, QString::number(size.width()),
                     QString::number(size.height())};
    if (maximized)
        args << QStringLiteral("maximized");
    process->start(QCoreApplication::applicationFilePath(), args);
    return process;
}

bool GnomeShellWindow::stop(std::unique_ptr<QProcess>& window, GnomeShellProbe& probe) {
    return stop(window, [&](qint64 pid) {
        for (const ShellWindow& w : probe.windows())
            if (w.pid == pid)
                return true;
        return false;
    });
}

bool GnomeShellWindow::stop(std::unique_ptr<QProcess>& window,
                            const std::function<bool(qint64 pid)>& listed) {
    if (!window)
        return true;
    // Read now, since processId() is 0 once the process has ended. A process that didn't start
    // also gives 0, and then the polling below is skipped.
    const qint64 pid = window->processId();
    window->terminate();
    if (!window->waitForFinished(5000))
        window->kill();
    window->waitForFinished(2000);
    window.reset();
    // Only bounds a compositor gone wrong; the wait ends when it lets the window go.
    QDeadlineTimer deadline(30000);
    while (pid > 0 && listed(pid))
        if (deadline.hasExpired())
            return false;
        else
            QThread::msleep(10);
    return true;
}

// Looks through the kept lines first, then reads new ones until the deadline. If a test waits for
// "key" and "entered" arrives first, "entered" is stored on the QProcess, and the next wait for it
// returns at once.
QString GnomeShellWindow::readLine(QProcess& window, const QString& prefix, int timeoutMs) {
    // Lines read while waiting for another are kept for a later wait: under load the
    // pointer's "entered" can come while a test still waits for a key.
    static const char* const keptLines = "gnomeShellWindowLines";
    QStringList kept = window.property(keptLines).toStringList();
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept.at(i).startsWith(prefix)) {
            const QString line = kept.takeAt(i);
            window.setProperty(keptLines, kept);
            return line;
        }
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (window.canReadLine()) {
            const QString line = QString::fromUtf8(window.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
            qInfo("window %s: %s (not %s, kept)", qPrintable(window.arguments().value(1)),
                  qPrintable(line), qPrintable(prefix));
            kept << line;
            // Stored after each line, so a time-out or an early return loses none of them.
            window.setProperty(keptLines, kept);
        }
        if (window.state() != QProcess::Running)
            return {};
        // Held at 1 or more, since waitForReadyRead() takes -1 as no limit.
        window.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return {};
}
