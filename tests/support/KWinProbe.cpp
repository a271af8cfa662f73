/*
 * Asks a running KWin about its windows and screen over that session's own D-Bus. The constructor
 * joins the bus and claims a service name. Each window query then loads a script into KWin, starts
 * it and waits on the event loop until the script calls report() with JSON. Screenshots come back
 * as raw pixels through a pipe. An error stored in m_error is never cleared and makes isReady()
 * false from then on, so a test calls isReady() first and queries afterwards.
 */
#include "KWinProbe.h"

#include "KWinSession.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Must equal the name the script hands to callDBus, or its report goes nowhere.
const QString service = QStringLiteral("app.tiklo.KWinProbe");
const QString kwin = QStringLiteral("org.kde.KWin");

// Lists what the probe reports, stacking order first so `stacking` is the place
// in it; windows the order lacks (none, normally) come after.
constexpr char script[] = R"(
var seen = [];
function add(w) {
    if (w && seen.indexOf(w) < 0)
        seen.push(w);
}
if (workspace.stackingOrder)
    workspace.stackingOrder.forEach(add);
workspace.clientList().forEach(add);
var out = seen.map(function (w, i) {
    var g = w.frameGeometry;
    var a = workspace.clientArea(KWin.MaximizeArea, w);
    return {caption: w.caption, pid: w.pid, normal: w.normalWindow, dock: w.dock,
            dialog: w.dialog, skipTaskbar: w.skipTaskbar, skipPager: w.skipPager,
            skipSwitcher: w.skipSwitcher, active: w.active, keepAbove: w.keepAbove,
            onAllDesktops: w.onAllDesktops, windowType: w.windowType,
            resourceClass: String(w.resourceClass),
            maximized: g.x == a.x && g.y == a.y && g.width == a.width && g.height == a.height,
            x: g.x, y: g.y, width: g.width, height: g.height, stacking: i};
});
callDBus("app.tiklo.KWinProbe", "/", "app.tiklo.KWinProbe", "report", JSON.stringify(out));
)";

} // namespace

KWinProbe::KWinProbe(const KWinSession& session)
    : m_busName(QStringLiteral("kwin-probe-%1").arg(quintptr(this))) {
    // Qt shares connections by name, so the object's address in the name gives each live probe its
    // own.
    m_bus = QDBusConnection::connectToBus(session.busAddress(), m_busName);
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("cannot connect to KWin's bus");
        return;
    }
    // Only slots marked Q_SCRIPTABLE are exported, here report(). The name has one owner, so a
    // second probe on the same bus fails while the first lives.
    if (!m_bus.registerService(service) ||
        !m_bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportScriptableSlots))
        m_error = QStringLiteral("cannot take %1 on KWin's bus").arg(service);
}

KWinProbe::~KWinProbe() {
    QDBusConnection::disconnectFromBus(m_busName);
}

bool KWinProbe::isReady() {
    if (!m_error.isEmpty())
        return false;
    // Waits up to 10 seconds with the event loop turning. A timeout is remembered in m_error, so
    // later calls fail at once.
    if (!QTest::qWaitFor([&] { return m_bus.interface()->isServiceRegistered(kwin).value(); },
                         10000)) {
        m_error = QStringLiteral("KWin is not on its bus");
        return false;
    }
    return true;
}

// Runs while windows() waits. The counter marks the arrival, so an empty list counts as an answer
// too.
void KWinProbe::report(const QString& json) {
    m_windows = QJsonDocument::fromJson(json.toUtf8()).array();
    ++m_reports;
}

QJsonArray KWinProbe::windows() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tiklo-kwin-XXXXXX.js"));
    if (!file.open())
        return {};
    file.write(script);
    // Closing flushes the script to disk for KWin to read; the file itself stays until this
    // function returns.
    file.close();
    // Numbered so that unloadScript below names this script alone: tiklo-windows-1, then
    // tiklo-windows-2.
    const QString name = QStringLiteral("tiklo-windows-%1").arg(++m_scripts);
    QDBusInterface scripting(kwin, QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"), m_bus);
    const QDBusReply<int> id = scripting.call(QStringLiteral("loadScript"), file.fileName(), name);
    if (!id.isValid()) {
        m_error = QStringLiteral("loadScript: ") + id.error().message();
        return {};
    }
    // Taken before the start so the report cannot slip by: with 4 reports so far, the wait ends at
    // 5.
    const int before = m_reports;
    // Runs the scripts loaded and not yet running: this one.
    scripting.call(QStringLiteral("start"));
    (void)QTest::qWaitFor([&] { return m_reports > before; }, 5000);
    scripting.call(QStringLiteral("unloadScript"), name);
    // After a timeout m_windows still holds the previous query's list, so an empty array is
    // returned instead.
    return m_reports > before ? m_windows : QJsonArray();
}

std::optional<QJsonObject> KWinProbe::window(qint64 pid, QSize size) {
    for (const QJsonValue& v : windows()) {
        const QJsonObject w = v.toObject();
        // A default QSize is -1 by -1, which counts as empty, so the pid alone decides.
        if (w[u"pid"].toInteger() == pid && (size.isEmpty() || frameOf(w).size() == size))
            return w;
    }
    return std::nullopt;
}

// Matches the whole caption, case included; of several equal ones the lowest in the stack wins.
std::optional<QJsonObject> KWinProbe::window(const QString& caption) {
    for (const QJsonValue& v : windows())
        if (v.toObject()[u"caption"].toString() == caption)
            return v.toObject();
    return std::nullopt;
}

QRect KWinProbe::frameOf(const QJsonObject& w) {
    // toInt() gives 0 for a value that is missing or not a whole number.
    return QRect(w[u"x"].toInt(), w[u"y"].toInt(), w[u"width"].toInt(), w[u"height"].toInt());
}

QImage KWinProbe::screenshot(QRect area) {
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = QStringLiteral("no pipe");
        return {};
    }
    QDBusInterface shot(kwin, QStringLiteral("/org/kde/KWin/ScreenShot2"),
                        QStringLiteral("org.kde.KWin.ScreenShot2"), m_bus);
    QVariantMap meta;
    {
        // The call keeps the message it sent, with a copy of the write end: the
        // read below ends only once every copy is closed.
        const QDBusUnixFileDescriptor writeEnd(fds[1]);
        // QDBusUnixFileDescriptor holds a duplicate, so the original is closed here; left open, it
        // would keep the pipe from ever ending.
        close(fds[1]);
        QDBusPendingCall call = shot.asyncCall(
            QStringLiteral("CaptureArea"), area.x(), area.y(), uint(area.width()),
            uint(area.height()), QVariantMap{{QStringLiteral("native-resolution"), true}},
            QVariant::fromValue(writeEnd));
        call.waitForFinished();
        const QDBusReply<QVariantMap> reply = call.reply();
        if (!reply.isValid()) {
            close(fds[0]);
            m_error = QStringLiteral("KWin refuses the screenshot: ") + reply.error().message();
            return {};
        }
        meta = reply.value();
    }
    // KWin writes from a thread of its own and closes its end when done.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    QByteArray data;
    bool ended = false;
    (void)QTest::qWaitFor(
        [&] {
            char chunk[65536];
            ssize_t n;
            while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
                data.append(chunk, n);
            // read() gives 0 once every write end is closed and -1 while the pipe is merely empty,
            // so only 0 ends the wait before its 5 seconds are up.
            ended = n == 0;
            return ended;
        },
        5000);
    close(fds[0]);
    const int width = meta.value(QStringLiteral("width")).toInt();
    const int height = meta.value(QStringLiteral("height")).toInt();
    const int stride = meta.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(meta.value(QStringLiteral("format")).toInt());
    // Size is checked by stride, the bytes per row: 50 rows of 400 bytes need at least 20000.
    if (!ended || width <= 0 || height <= 0 || data.size() < qsizetype(stride) * height) {
        m_error = QStringLiteral("KWin's screenshot came incomplete");
        return {};
    }
    // This QImage only points into `data`, which dies on return; copy() gives the result its own
    // pixels.
    return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format)
        .copy();
}
