#include "pad/HotKeys.h"

#include "platform/PortalShortcuts.h"
#include "platform/X11.h"
#include "platform/X11KeyGrab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <cstdio>

namespace {

constexpr std::array<HotKeys::Key, 3> allKeys{HotKeys::Key::F17, HotKeys::Key::F18,
                                              HotKeys::Key::F19};

// The portal's ids are kept by the desktop with the user's choice of keys, so they
// name the key, not what it does today.
QString portalId(HotKeys::Key key) {
    return HotKeys::keyName(key).toLower();
}

// "F17", "F17 and F18", "F17, F18 and F19".
QString listed(const QStringList& keys) {
    if (keys.size() < 2)
        return keys.value(0);
    //: Joins the last key name of a list to the others, as in “F17, F18 and F19”
    return HotKeys::tr("%1 and %2")
        .arg(keys.mid(0, keys.size() - 1).join(QStringLiteral(", ")), keys.last());
}

} // namespace

HotKeys& HotKeys::shared() {
    // Parented to the application: by the time it deletes its children the X
    // connection is closed and the grabs are gone with it.
    static QPointer<HotKeys> instance;
    if (!instance) {
        Q_ASSERT_X(QCoreApplication::instance(), "HotKeys", "needs an application object");
        instance = new HotKeys(QCoreApplication::instance());
    }
    return *instance;
}

HotKeys::HotKeys(QObject* parent) : QObject(parent) {
    if (X11::qtConnection()) {
        m_mechanism = Mechanism::X11Grab;
        m_x11 = new X11KeyGrab(this);
        connect(m_x11, &X11KeyGrab::pressed, this, [this](std::uint8_t keycode) {
            for (Key key : allKeys) {
                if (x11Keycode(key) == keycode)
                    pressed(key);
            }
        });
    } else if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        usePortal(QDBusConnection::sessionBus());
    }
}

HotKeys::HotKeys(const QDBusConnection& portalBus, QObject* parent) : QObject(parent) {
    usePortal(portalBus);
}

HotKeys::~HotKeys() = default;

void HotKeys::usePortal(const QDBusConnection& bus) {
    m_mechanism = Mechanism::Portal;
    m_portal = new PortalShortcuts(bus, this);
    connect(m_portal, &PortalShortcuts::stateChanged, this, &HotKeys::portalChanged);
    connect(m_portal, &PortalShortcuts::activated, this, [this](const QString& id) {
        for (Key key : allKeys) {
            if (portalId(key) == id)
                pressed(key);
        }
    });
}

QString HotKeys::keyName(Key key) {
    switch (key) {
    case Key::F17:
        return QStringLiteral("F17");
    case Key::F18:
        return QStringLiteral("F18");
    case Key::F19:
        return QStringLiteral("F19");
    }
    return {};
}

std::uint8_t HotKeys::x11Keycode(Key key) {
    // The kernel's KEY_F17..KEY_F19 (187..189) plus the X server's offset of 8.
    switch (key) {
    case Key::F17:
        return 195;
    case Key::F18:
        return 196;
    case Key::F19:
        return 197;
    }
    return 0;
}

bool HotKeys::isActive(Key key) const {
    return m_active.contains(keyName(key));
}

void HotKeys::registerKey(Key key, quint32 id, std::function<void()> action,
                          const QString& description) {
    m_actions.insert(id, std::move(action));
    m_entries.removeIf([key](const Entry& e) { return e.key == key; });
    m_entries.append({key, id, description, Status::Pending});
    Entry& entry = m_entries.last();
    switch (m_mechanism) {
    case Mechanism::X11Grab:
        grabX11(entry);
        break;
    case Mechanism::Portal:
        // One session for all the keys registered in a row.
        if (!m_bindQueued) {
            m_bindQueued = true;
            QMetaObject::invokeMethod(this, &HotKeys::bindPortal, Qt::QueuedConnection);
        }
        break;
    case Mechanism::None:
        entry.status = Status::Unavailable;
        entry.problem = Problem::NoDesktopSupport;
        break;
    }
    update();
}

void HotKeys::unregisterAll() {
    if (m_x11)
        m_x11->ungrabAll();
    m_entries.clear();
    m_actions.clear();
    if (m_portal)
        m_portal->close();
    update();
}

void HotKeys::grabX11(Entry& entry) {
    switch (m_x11->grab(x11Keycode(entry.key))) {
    case X11KeyGrab::Result::Grabbed:
        entry.status = Status::Active;
        return;
    case X11KeyGrab::Result::Taken:
        entry.status = Status::Unavailable;
        entry.problem = Problem::Taken;
        report(entry.key, "is taken by another program; Tiklo cannot use that key");
        return;
    case X11KeyGrab::Result::Failed:
        entry.status = Status::Unavailable;
        entry.problem = Problem::Refused;
        report(entry.key, "was refused by the X server; Tiklo cannot use that key");
        return;
    }
}

void HotKeys::report(Key key, const char* what) {
    bool& reported = m_reportedKey[std::size_t(key)];
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "tiklo: %s %s\n", qPrintable(keyName(key)), what);
}

void HotKeys::bindPortal() {
    m_bindQueued = false;
    QList<PortalShortcuts::Shortcut> shortcuts;
    for (Entry& e : m_entries) {
        e.status = Status::Pending;
        e.problem = Problem::None;
        shortcuts.append(
            {portalId(e.key),
             e.description.isEmpty() ? QStringLiteral("Tiklo ") + keyName(e.key) : e.description,
             keyName(e.key)});
    }
    m_portal->bind(shortcuts);
    update();
}

void HotKeys::portalChanged() {
    const PortalShortcuts::State state = m_portal->state();
    const QStringList bound = m_portal->boundIds();
    for (Entry& e : m_entries) {
        switch (state) {
        case PortalShortcuts::State::Idle:
        case PortalShortcuts::State::Pending:
            e.status = Status::Pending;
            e.problem = Problem::None;
            break;
        case PortalShortcuts::State::Bound:
            e.status = bound.contains(portalId(e.key)) ? Status::Active : Status::Unavailable;
            e.problem = e.status == Status::Active ? Problem::None : Problem::Refused;
            break;
        case PortalShortcuts::State::Unavailable:
            e.status = Status::Unavailable;
            e.problem = Problem::NoDesktopSupport;
            break;
        case PortalShortcuts::State::Refused:
            e.status = Status::Unavailable;
            e.problem = Problem::Refused;
            break;
        }
    }
    const bool failed =
        state == PortalShortcuts::State::Unavailable || state == PortalShortcuts::State::Refused;
    if (failed && !m_entries.isEmpty() && !m_reportedDesktop) {
        m_reportedDesktop = true;
        std::fprintf(stderr,
                     "tiklo: the pad keys are not global keys here (%s); bind F17, F18 and F19 "
                     "to Tiklo's commands in the desktop's keyboard settings\n",
                     qPrintable(m_portal->problem()));
    }
    update();
}

void HotKeys::pressed(Key key) {
    for (const Entry& e : std::as_const(m_entries)) {
        if (e.key != key || e.status != Status::Active)
            continue;
        const quint32 id = e.id;
        // Looked up when it runs: keys switched off meanwhile do nothing.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                const auto found = m_actions.constFind(id);
                if (found == m_actions.cend() || !*found)
                    return;
                const std::function<void()> action = *found; // it may unregister us
                action();
            },
            Qt::QueuedConnection);
    }
}

void HotKeys::update() {
    QStringList active;
    QStringList unavailable;
    QStringList taken;
    QStringList refused;
    Problem problem = Problem::None;
    for (const Entry& e : std::as_const(m_entries)) {
        if (e.status == Status::Active)
            active << keyName(e.key);
        if (e.status != Status::Unavailable)
            continue;
        unavailable << keyName(e.key);
        if (problem == Problem::None)
            problem = e.problem;
        if (e.problem == Problem::Taken)
            taken << keyName(e.key);
        if (e.problem == Problem::Refused)
            refused << keyName(e.key);
    }
    QString text;
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Taken:
        //: Why pad keys don't work. %1 lists key names like “F17 and F18”; %n is how many
        text = tr("%1 is taken by another program", "", int(taken.size())).arg(listed(taken));
        break;
    case Problem::NoDesktopSupport:
        //: Why pad keys don't work
        text = m_portal ? m_portal->problem() : tr("this session is neither X11 nor Wayland");
        break;
    case Problem::Refused:
        if (m_portal && !m_portal->problem().isEmpty())
            text = m_portal->problem();
        else if (m_portal)
            //: Why pad keys don't work. %1 lists key names like “F17 and F18”
            text = tr("the desktop did not bind %1").arg(listed(refused));
        else
            //: Why pad keys don't work. %1 lists key names like “F17 and F18”
            text = tr("the X server refused %1").arg(listed(refused));
        break;
    }
    if (active == m_active && unavailable == m_unavailable && problem == m_problem &&
        text == m_problemText)
        return;
    m_active = active;
    m_unavailable = unavailable;
    m_problem = problem;
    m_problemText = text;
    emit keysChanged();
}
