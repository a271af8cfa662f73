/*
 * Publishes a tray item on D-Bus and keeps it registered with whichever watcher currently owns the
 * well-known name. The item and its bus adaptor share one State: setters write it and then emit a
 * change signal, and hosts read the new value back through the adaptor's properties. Calls from
 * hosts go the other way, the clicks being queued on the event loop as Qt signals of the item. The
 * constructor's order matters: wire types, adaptor, object, bus name and only then registration,
 * each of the last three depending on the one before it.
 */
#include "platform/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QtEndian>
#include <atomic>
#include <mutex>

// The protocol's own wire types: an image is (width, height, ARGB32 bytes in network
// order), a tool tip is (icon name, images, title, description).
namespace sni {
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
    // Lets setIcon compare whole icon lists by content, so an identical image drawn afresh is no
    // change.
    bool operator==(const Pixmap&) const = default;
};
struct ToolTip {
    QString iconName;
    QList<Pixmap> images;
    QString title;
    QString description;
};

// The order of the fields is the wire format, here the D-Bus signature (iiay). The reading
// operator must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.bytes;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.bytes;
    arg.endStructure();
    return arg;
}
// Marshals as (sa(iiay)ss); the nested image list relies on the Pixmap operators above.
QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& t) {
    arg.beginStructure();
    arg << t.iconName << t.images << t.title << t.description;
    arg.endStructure();
    return arg;
}
// Registering a type with QtDBus needs both directions, so this exists even though the item itself
// only sends tool tips.
const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.images >> t.title >> t.description;
    arg.endStructure();
    return arg;
}
} // namespace sni

Q_DECLARE_METATYPE(sni::Pixmap)
Q_DECLARE_METATYPE(sni::ToolTip)

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
// A D-Bus object path cannot be empty, so having no menu needs a valid path of its own.
const QString noMenu = QStringLiteral("/NO_DBUSMENU");
// The call is asynchronous, so this bounds how long an answer is awaited without blocking the
// event loop; when it runs out, the call finishes as an error.
constexpr int registerTimeoutMs = 10000;

// Shared by the whole process, so items get different bus names: process 4242 would use
// org.kde.StatusNotifierItem-4242-1, then -2.
std::atomic<int> instances{0};

// Has to run before the adaptor is exported, since QtDBus cannot marshal the image and tool tip
// properties without these registrations. Further items find the work already done.
void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<sni::Pixmap>();
        qDBusRegisterMetaType<QList<sni::Pixmap>>();
        qDBusRegisterMetaType<sni::ToolTip>();
    });
}

// Hosts expect 32-bit ARGB with the alpha byte first, whatever the host's byte order.
sni::Pixmap toPixmap(const QImage& image) {
    // One known layout for any input format: each pixel becomes a QRgb, 0xAARRGGBB, with colours
    // not premultiplied by alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    sni::Pixmap p{argb.width(), argb.height(), {}};
    // Four bytes a pixel, so a 22 by 22 image takes 1936. The cast comes first so that the product
    // is computed in qsizetype rather than int.
    p.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<uchar*>(p.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // Half-transparent red, 0x80FF0000, is written as the bytes 80 FF 00 00 on little-endian
        // and big-endian machines alike.
        for (int x = 0; x < argb.width(); ++x, out += 4)
            qToBigEndian<quint32>(line[x], out);
    }
    return p;
}

// A menu path is a valid object path other than the root.
bool isMenuPath(const QString& path) {
    // Rejects the empty string, relative paths and a trailing slash; the root "/" fails here too
    // because it ends with a slash.
    if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
        return false;
    // The leading slash is cut off first, or the first part would always be empty. "/a//b" then
    // splits into "a", "" and "b", and the empty part rejects it.
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty())
            return false;
        for (QChar c : part) {
            // Compared by ASCII range because object paths allow nothing else; QChar's own letter
            // test would let accented letters through.
            const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                            c == QLatin1Char('_');
            if (!ok)
                return false;
        }
    }
    return true;
}
} // namespace

// Everything the item and its adaptor share. The adaptor keeps a plain pointer to it, so the
// adaptor must be gone before this is freed.
struct StatusNotifierItem::State {
    QDBusConnection bus;
    QString service;
    QString id;
    QString title;
    QString status = QStringLiteral("Active");
    QString iconName;
    QList<sni::Pixmap> icon;
    QString iconThemePath;
    QString toolTipTitle;
    QString toolTipDescription;
    QString label;
    QString labelGuide;
    QString menu = noMenu;
    QString activationToken;
    // These three build on each other: the name is requested only once the object is exported, and
    // registration is attempted only while the name is owned.
    bool exported = false;
    bool ownsName = false;
    bool registered = false;
    // Tells a late answer from the watcher of an earlier attempt apart from the current one.
    quint64 attempt = 0;
    // Counts signals emitted on an exported item, whether or not a host was listening.
    quint64 signalsSent = 0;
    Adaptor* adaptor = nullptr;
    QDBusServiceWatcher* watcher = nullptr;

    explicit State(const QDBusConnection& b) : bus(b) {}
};

// The face hosts see on the bus. The getters keep no copies but read State at the moment of the
// call, so a setter must store its value before it signals.
class StatusNotifierItem::Adaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<sni::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(QList<sni::Pixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(QList<sni::Pixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ none)
    Q_PROPERTY(sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)
public:
    Adaptor(StatusNotifierItem* item, State* state)
        : QDBusAbstractAdaptor(item), m_item(item), m_state(state) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_state->id; }
    QString title() const { return m_state->title; }
    QString status() const { return m_state->status; }
    int windowId() const { return 0; }
    // Answers for the icon properties this item does not use, so a host reading them gets an empty
    // string instead of an error.
    QString none() const { return {}; }
    QString iconName() const { return m_state->iconName; }
    QList<sni::Pixmap> iconPixmap() const { return m_state->icon; }
    QString iconThemePath() const { return m_state->iconThemePath; }
    QList<sni::Pixmap> noPixmaps() const { return {}; }
    sni::ToolTip toolTip() const {
        return {{}, {}, m_state->toolTipTitle, m_state->toolTipDescription};
    }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(m_state->menu); }
    QString label() const { return m_state->label; }
    QString labelGuide() const { return m_state->labelGuide; }
    uint orderingIndex() const { return 0; }

public slots:
    // Clicks reach the app from the event loop, after the host has its answer, so a
    // handler may even destroy the item.
    void Activate(int x, int y) { post(&StatusNotifierItem::activated, x, y); }
    void SecondaryActivate(int x, int y) { post(&StatusNotifierItem::secondaryActivated, x, y); }
    void ContextMenu(int x, int y) { post(&StatusNotifierItem::contextMenuRequested, x, y); }
    // Scrolling does nothing, but the method stays so that a host calling it gets a normal reply
    // rather than an unknown-method error.
    void Scroll(int delta, const QString& orientation) {
        Q_UNUSED(delta);
        Q_UNUSED(orientation);
    }
    // Stored at once, not queued like the clicks, so a token sent ahead of a click is in place
    // when the click's handler runs.
    void ProvideXdgActivationToken(const QString& token) { m_state->activationToken = token; }

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    // The common path of all three clicks; the member pointer picks which signal of the item is
    // emitted.
    void post(void (StatusNotifierItem::*signal)(QPoint), int x, int y) {
        // 0, 0 is how hosts say "where the pointer is".
        const QPoint at = x == 0 && y == 0 ? QPoint() : QPoint(x, y);
        // The item is the context object, so if it is destroyed before the event loop gets here,
        // the queued call is dropped with it.
        QMetaObject::invokeMethod(
            m_item, [item = m_item, signal, at] { emit(item->*signal)(at); }, Qt::QueuedConnection);
    }

    StatusNotifierItem* m_item;
    State* m_state;
};

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, const QString& id,
                                       QObject* parent)
    : QObject(parent), d(std::make_unique<State>(bus)) {
    registerTypes();
    d->id = id;
    d->service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(++instances);
    // Created before registerObject, so the interface is there from the moment the object becomes
    // visible.
    d->adaptor = new Adaptor(this, d.get());

    // The path is fixed, so a second item on the same connection fails here. It then owns no name,
    // never registers, and its setters only store values.
    d->exported = d->bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors);
    if (!d->exported)
        qWarning().noquote() << "StatusNotifierItem: cannot export" << itemPath
                             << d->bus.lastError().message();
    // Taken after the export, so anyone who sees the name can already reach the object behind it.
    d->ownsName = d->exported && d->bus.registerService(d->service);
    if (d->exported && !d->ownsName)
        qWarning().noquote() << "StatusNotifierItem: cannot own" << d->service
                             << d->bus.lastError().message();

    // A panel that restarts forgets its items: register again whenever a watcher
    // takes the name.
    d->watcher = new QDBusServiceWatcher(watcherService, d->bus,
                                         QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(d->watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // Makes any answer still on its way from the previous owner stale, also when the
                // name was just released and no new call follows.
                ++d->attempt;
                if (d->registered) {
                    d->registered = false;
                    emit registeredChanged(false);
                }
                // An empty new owner means the watcher has gone; the item then waits for the next
                // owner change.
                if (!newOwner.isEmpty())
                    registerWithWatcher();
            });
    // The watcher object reports only changes, so one that already runs has to be asked directly.
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    ++d->attempt;
    if (d->exported)
        d->bus.unregisterObject(itemPath);
    if (d->ownsName)
        d->bus.unregisterService(d->service);
    // Left to QObject, the adaptor would be deleted as a child only after State had been freed,
    // leaving its pointer dangling.
    delete d->adaptor;
    d->adaptor = nullptr;
}

void StatusNotifierItem::registerWithWatcher() {
    if (!d->ownsName)
        return;
    // Each call captures its own number. If the first is 1 and the panel restarts, the loss makes
    // it 2, the new owner 3 and the new call 4, so a late answer to 1 no longer matches.
    const quint64 attempt = ++d->attempt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, watcherPath, watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << d->service;
    auto* pending = new QDBusPendingCallWatcher(d->bus.asyncCall(call, registerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, attempt](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // An error or timeout leaves the item unregistered with no retry; the next attempt
                // comes when the watcher's name changes hands.
                if (attempt != d->attempt || w->isError() || d->registered)
                    return;
                d->registered = true;
                emit registeredChanged(true);
            });
}

// Blocks for a round trip to the bus daemon. A failed query yields a default value, so it reads as
// no watcher.
bool StatusNotifierItem::watcherPresent(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(watcherService).value();
}

bool StatusNotifierItem::isRegistered() const {
    return d->registered;
}

QString StatusNotifierItem::serviceName() const {
    return d->service;
}

void StatusNotifierItem::setStatus(const QString& status) {
    static const QStringList known{QStringLiteral("Passive"), QStringLiteral("Active"),
                                   QStringLiteral("NeedsAttention")};
    // An unknown status is dropped silently and the current one stays.
    if (status == d->status || !known.contains(status))
        return;
    d->status = status;
    if (d->exported) {
        // Carries the new value itself, unlike NewTitle, NewIcon and NewToolTip, after which hosts
        // have to read the properties.
        emit d->adaptor->NewStatus(status);
        ++d->signalsSent;
    }
}

void StatusNotifierItem::setTitle(const QString& title) {
    if (title == d->title)
        return;
    d->title = title;
    if (d->exported) {
        emit d->adaptor->NewTitle();
        ++d->signalsSent;
    }
}

void StatusNotifierItem::setIcon(const QString& name, const QList<QImage>& images) {
    QList<sni::Pixmap> pixmaps;
    for (const QImage& image : images) {
        // Null images are left out; if none remain, hosts have only the name to go by.
        if (!image.isNull())
            pixmaps.append(toPixmap(image));
    }
    // Compared after conversion, so images in different formats with the same resulting pixels
    // count as equal. Order and number matter too.
    if (name == d->iconName && pixmaps == d->icon)
        return;
    d->iconName = name;
    d->icon = std::move(pixmaps);
    // One signal covers both name and images, so changing them together costs hosts a single
    // refresh.
    newIcon();
}

void StatusNotifierItem::setIcon(const QList<QImage>& images) {
    setIcon(d->iconName, images);
}

void StatusNotifierItem::setIconThemePath(const QString& path) {
    if (path == d->iconThemePath)
        return;
    d->iconThemePath = path;
    newIcon();
}

void StatusNotifierItem::newIcon() {
    if (d->exported) {
        emit d->adaptor->NewIcon();
        ++d->signalsSent;
    }
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description) {
    if (title == d->toolTipTitle && description == d->toolTipDescription)
        return;
    d->toolTipTitle = title;
    d->toolTipDescription = description;
    if (d->exported) {
        emit d->adaptor->NewToolTip();
        ++d->signalsSent;
    }
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide) {
    if (label == d->label && guide == d->labelGuide)
        return;
    d->label = label;
    d->labelGuide = guide;
    // Without an export the label is still stored, but nothing is emitted or counted.
    if (d->exported) {
        emit d->adaptor->XAyatanaNewLabel(label, guide);
        ++d->signalsSent;
    }
}

void StatusNotifierItem::setMenu(const QString& objectPath) {
    // The protocol has no signal for a new menu; hosts read it when the item appears.
    d->menu = isMenuPath(objectPath) ? objectPath : noMenu;
}

quint64 StatusNotifierItem::signalsSent() const {
    return d->signalsSent;
}

// Reading does not use the token up: it stays until a host provides another.
QString StatusNotifierItem::lastActivationToken() const {
    return d->activationToken;
}

#include "StatusNotifierItem.moc"
