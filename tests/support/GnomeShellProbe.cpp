/*
 * Reads what a GNOME Shell session shows and sends input into it, using blocking D-Bus calls on
 * one named connection. The reading side asks the test extension for JSON through query() and
 * unpacks it into plain structs. The input side opens a Mutter remote-desktop session on first
 * use, waits until its virtual pointer and keyboard take effect, and reuses it until the
 * destructor stops it. moveTo() and that first handshake check through info() what their input
 * really did.
 */
#include "GnomeShellProbe.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <QUuid>

namespace {

const QString probeService = QStringLiteral("app.tiklo.Test.Shell");
const QString probePath = QStringLiteral("/app/tiklo/Test/Shell");
const QString remoteService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString remoteSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
constexpr uint buttonLeft = 0x110; // BTN_LEFT
// Milliseconds; moveTo() also allows this long for one step to land.
constexpr int callTimeout = 10000;

// A missing key or a value that is no number counts as 0, so an item without geometry gets an
// empty rectangle at the origin.
QRect rectOf(const QJsonObject& o) {
    return {o[QLatin1String("x")].toInt(), o[QLatin1String("y")].toInt(),
            o[QLatin1String("width")].toInt(), o[QLatin1String("height")].toInt()};
}

QString text(const QJsonObject& o, const char* key) {
    return o[QLatin1String(key)].toString();
}
bool flag(const QJsonObject& o, const char* key) {
    return o[QLatin1String(key)].toBool();
}

} // namespace

// connectToBus() hands back an existing connection when the name is taken, so the UUID keeps two
// probes apart. m_name is declared before m_bus and so is ready when m_bus is built.
GnomeShellProbe::GnomeShellProbe()
    : m_name(QStringLiteral("gnome-shell-probe-") + QUuid::createUuid().toString(QUuid::Id128)),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name)) {}

GnomeShellProbe::~GnomeShellProbe() {
    if (!m_session.isEmpty())
        callSession(QStringLiteral("Stop"), {});
    QDBusConnection::disconnectFromBus(m_name);
}

bool GnomeShellProbe::fail(const QString& what) {
    m_error = what;
    return false;
}

// interface() is null on a connection that failed, so isConnected() has to be asked first.
bool GnomeShellProbe::isRunning() {
    return m_bus.isConnected() && m_bus.interface()->isServiceRegistered(probeService).value();
}

// Calls a method without arguments whose reply is one string of JSON. A D-Bus error and unreadable
// JSON both give a null document with the reason in m_error, whereas a valid empty list isn't
// null.
QJsonDocument GnomeShellProbe::query(const QString& method) {
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(probeService, probePath, probeService, method),
                   QDBus::Block, callTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fail(method + QStringLiteral(": ") + reply.errorMessage());
        return {};
    }
    QJsonParseError error;
    QJsonDocument doc =
        QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8(), &error);
    if (doc.isNull())
        fail(method + QStringLiteral(": ") + error.errorString());
    return doc;
}

// An empty list means either that there are no windows or that the query failed, since array() of
// a null document is empty.
QList<ShellWindow> GnomeShellProbe::windows() {
    QList<ShellWindow> out;
    const QJsonArray list = query(QStringLiteral("Windows")).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        ShellWindow w;
        w.title = text(o, "title");
        w.wmClass = text(o, "wmClass");
        w.clientType = text(o, "clientType");
        w.pid = o[QLatin1String("pid")].toInteger();
        w.frame = rectOf(o);
        w.above = flag(o, "above");
        w.skipTaskbar = flag(o, "skipTaskbar");
        w.onAllWorkspaces = flag(o, "onAllWorkspaces");
        w.hasFocus = flag(o, "hasFocus");
        w.maximized = flag(o, "maximized");
        w.minimized = flag(o, "minimized");
        w.stacking = o[QLatin1String("stacking")].toInt();
        w.moving = flag(o, "moving");
        w.moves = o[QLatin1String("moves")].toInt();
        out << w;
    }
    return out;
}

std::optional<ShellWindow> GnomeShellProbe::window(const QString& title) {
    for (const ShellWindow& w : windows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

QList<PanelItem> GnomeShellProbe::panelItems() {
    QList<PanelItem> out;
    const QJsonArray list = query(QStringLiteral("PanelItems")).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        PanelItem item;
        item.role = text(o, "role");
        item.kind = text(o, "kind");
        item.accessibleName = text(o, "accessibleName");
        for (const QJsonValue& t : o[QLatin1String("texts")].toArray())
            item.texts << t.toString();
        item.rect = rectOf(o);
        item.visible = flag(o, "visible");
        item.id = text(o, "id");
        item.title = text(o, "title");
        item.label = text(o, "label");
        item.status = text(o, "status");
        item.busName = text(o, "busName");
        out << item;
    }
    return out;
}

// After a failed query the numbers and flags are 0 and false, so the pointer reads as (0, 0).
ShellInfo GnomeShellProbe::info() {
    const QJsonObject o = query(QStringLiteral("Info")).object();
    ShellInfo i;
    i.display = text(o, "display");
    i.waylandDisplay = text(o, "waylandDisplay");
    i.screen = {o[QLatin1String("screenWidth")].toInt(), o[QLatin1String("screenHeight")].toInt()};
    i.panelHeight = o[QLatin1String("panelHeight")].toInt();
    i.overview = flag(o, "overview");
    i.locked = flag(o, "locked");
    i.pointer = {o[QLatin1String("pointerX")].toInt(), o[QLatin1String("pointerY")].toInt()};
    i.modifiers = uint(o[QLatin1String("modifiers")].toInteger());
    return i;
}

bool GnomeShellProbe::screenshot(const QString& path) {
    // The shell answers only callers that own a name on its allow-list.
    const auto owned = m_bus.interface()->registerService(
        QStringLiteral("org.gnome.Screenshot"), QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (owned.value() != QDBusConnectionInterface::ServiceRegistered)
        return fail(QStringLiteral("org.gnome.Screenshot is owned by another client"));
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
    // No cursor and no flash. The path is made absolute because the shell writes the file from its
    // own process, which needn't share our working directory.
    call << false << false << QFileInfo(path).absoluteFilePath();
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeout);
    // Given back before the reply is judged, so the failure returns below don't keep the name.
    m_bus.interface()->unregisterService(QStringLiteral("org.gnome.Screenshot"));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return fail(QStringLiteral("Screenshot: ") + reply.errorMessage());
    // The call can succeed on the bus and still report in its first value that no picture was
    // written.
    if (!reply.arguments().value(0).toBool())
        return fail(QStringLiteral("Screenshot: the shell could not write ") + path);
    return true;
}

// Opens the input session once; later calls return at the first check. m_session is set before the
// devices are tried out, so the moveTo() below comes back here without opening a second session.
bool GnomeShellProbe::ensureRemoteDesktop() {
    if (!m_session.isEmpty())
        return true;
    const QDBusMessage created =
        m_bus.call(QDBusMessage::createMethodCall(remoteService,
                                                  QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                                  remoteService, QStringLiteral("CreateSession")),
                   QDBus::Block, callTimeout);
    if (created.type() != QDBusMessage::ReplyMessage)
        return fail(QStringLiteral("RemoteDesktop.CreateSession: ") + created.errorMessage());
    m_session = created.arguments().value(0).value<QDBusObjectPath>().path();
    if (!callSession(QStringLiteral("Start"), {})) {
        // An empty path lets the next call start over and keeps the destructor from sending Stop.
        m_session.clear();
        return false;
    }
    // The session's virtual devices join the seat a moment after Start, and what they
    // send before is lost: nudge the pointer until it moves, then put it back.
    const QPoint before = info().pointer;
    // At the left edge a step to the left would be cut off and look like a lost one, so at x 0 the
    // nudge goes right.
    const QPoint nudge(before.x() > 0 ? -1 : 1, 0);
    QDeadlineTimer deadline(5000);
    while (info().pointer == before) {
        if (deadline.hasExpired())
            return fail(QStringLiteral("RemoteDesktop: the virtual pointer never moved"));
        if (!callSession(QStringLiteral("NotifyPointerMotionRelative"),
                         {double(nudge.x()), double(nudge.y())}))
            return false;
        QThread::msleep(20);
    }
    // Several nudges may have landed, for example three that took x from 500 to 497, so the way
    // back is measured rather than taken to be one pixel.
    if (!moveTo(before))
        return false;
    // The keyboard likewise: Shift is held until the shell sees it, then let go.
    constexpr uint leftShift = 42, shiftMask = 1;
    deadline.setRemainingTime(5000);
    bool held = false;
    // Each round presses Shift, watches up to 300 ms for it and lets go whether it was seen or
    // not. A press sent before the keyboard joined is lost, so it has to be sent anew.
    while (!held) {
        if (deadline.hasExpired())
            return fail(QStringLiteral("RemoteDesktop: the virtual keyboard never arrived"));
        if (!callSession(QStringLiteral("NotifyKeyboardKeycode"), {leftShift, true}))
            return false;
        QDeadlineTimer seen(300);
        while (!(held = info().modifiers & shiftMask) && !seen.hasExpired())
            QThread::msleep(5);
        if (!callSession(QStringLiteral("NotifyKeyboardKeycode"), {leftShift, false}))
            return false;
    }
    // Keys sent while Shift still counts as down would come out shifted.
    deadline.setRemainingTime(5000);
    while (info().modifiers & shiftMask)
        if (deadline.hasExpired())
            return fail(QStringLiteral("RemoteDesktop: Shift stays down"));
        else
            QThread::msleep(5);
    // A Wayland client loses the first key after the shell set up the new keyboard;
    // F24, which nothing binds, is that key.
    constexpr uint f24 = 194;
    return callSession(QStringLiteral("NotifyKeyboardKeycode"), {f24, true}) &&
           callSession(QStringLiteral("NotifyKeyboardKeycode"), {f24, false});
}

// The D-Bus signature follows from the C++ types in args, so callers must pass what Mutter
// declares: doubles for motion, a signed int for a button, an unsigned int for a key code.
bool GnomeShellProbe::callSession(const QString& member, const QVariantList& args) {
    auto call = QDBusMessage::createMethodCall(remoteService, m_session, remoteSession, member);
    call.setArguments(args);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return fail(QStringLiteral("RemoteDesktop.%1: %2").arg(member, reply.errorMessage()));
    return true;
}

bool GnomeShellProbe::keyDown(uint evdevCode, bool pressed) {
    return ensureRemoteDesktop() &&
           callSession(QStringLiteral("NotifyKeyboardKeycode"), {evdevCode, pressed});
}

bool GnomeShellProbe::key(uint evdevCode) {
    return keyDown(evdevCode, true) && keyDown(evdevCode, false);
}

// Sends the whole remaining distance, looks where the pointer landed and corrects. From (100, 100)
// to (400, 300) the first step is (300, 200); if that lands at (420, 310), the next is (-20, -10).
bool GnomeShellProbe::moveTo(QPoint to) {
    // Absolute motion needs a screen-cast stream (PipeWire), which a headless test
    // session has not: relative steps, corrected by where the pointer really went.
    if (!ensureRemoteDesktop())
        return false;
    for (int step = 0; step < 8; ++step) {
        const QPoint at = info().pointer;
        if (at == to)
            return true;
        const QPoint delta = to - at;
        if (!callSession(QStringLiteral("NotifyPointerMotionRelative"),
                         {double(delta.x()), double(delta.y())}))
            return false;
        // The motion reaches the seat a moment later: the next step is reckoned from
        // where the shell says this one took the pointer, however long that takes (a
        // step sent again on a time-out would carry the pointer past, a drag with it).
        QDeadlineTimer landed(callTimeout);
        while (info().pointer == at)
            if (landed.hasExpired())
                return fail(QStringLiteral("the pointer stayed at %1,%2 on its way to %3,%4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(to.x())
                                .arg(to.y()));
            else
                QThread::msleep(5);
    }
    // The loop ends after the eighth step without comparing where it landed, so that is done here.
    const QPoint at = info().pointer;
    return at == to || fail(QStringLiteral("the pointer stopped at %1,%2, not %3,%4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(to.x())
                                .arg(to.y()));
}

// The press goes out after the shell has reported the pointer at the target, so it can't land
// somewhere on the way.
bool GnomeShellProbe::click(QPoint at) {
    return moveTo(at) &&
           callSession(QStringLiteral("NotifyPointerButton"), {int(buttonLeft), true}) &&
           callSession(QStringLiteral("NotifyPointerButton"), {int(buttonLeft), false});
}

// The first input call opens the session, which moves the pointer briefly and puts it back before
// the button is sent.
bool GnomeShellProbe::button(bool pressed) {
    return ensureRemoteDesktop() &&
           callSession(QStringLiteral("NotifyPointerButton"), {int(buttonLeft), pressed});
}
