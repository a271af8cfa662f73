/*
 * Registers pad keys through one of three mechanisms, and publishes which keys work and why others
 * don't. Each registration makes an entry with a status: X11 grabs settle it at once, while the
 * portal and GNOME's shortcuts wait for one queued bind that covers all entries. Portal answers
 * come back through portalChanged, which may replace the portal with GNOME's shortcuts. Every path
 * that changes entries ends in update, which derives the visible properties from them and signals
 * only real changes. Presses heard by X11 or the portal are matched to active entries and run
 * their stored actions from the event loop.
 */
#include "pad/HotKeys.h"

#include "BuildConfig.h"
#include "platform/GnomeShortcuts.h"
#include "platform/PortalShortcuts.h"
#include "platform/X11.h"
#include "platform/X11KeyGrab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>

namespace {

constexpr std::array<HotKeys::Key, 3> allKeys{HotKeys::Key::F17, HotKeys::Key::F18,
                                              HotKeys::Key::F19};

// The portal's ids are kept by the desktop with the user's choice of keys, so they
// name the key, not what it does today.
QString portalId(HotKeys::Key key) {
    // Gives "f17" for F17. The same id is sent when binding and compared when an activation
    // arrives, so both sides have to use this function.
    return HotKeys::keyName(key).toLower();
}

// "F17", "F17 and F18", "F17, F18 and F19".
QString listed(const QStringList& keys) {
    // An empty list gives an empty string, since value(0) tolerates a missing index.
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
    // The QPointer clears itself when the application deletes the instance, so a later application
    // object in the same process gets a new one.
    if (!instance) {
        Q_ASSERT_X(QCoreApplication::instance(), "HotKeys", "needs an application object");
        instance = new HotKeys(QCoreApplication::instance());
    }
    return *instance;
}

HotKeys::Session HotKeys::Session::current() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Session s;
    s.x11 = X11::qtConnection() != nullptr;
    s.qtWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    s.waylandDisplay = env.value(QStringLiteral("WAYLAND_DISPLAY"));
    s.sessionType = env.value(QStringLiteral("XDG_SESSION_TYPE"));
    s.currentDesktop = env.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return s;
}

// Any one sign is enough. Qt on Xwayland doesn't report a "wayland" platform name, so the
// environment has to give the session away.
bool HotKeys::Session::isWayland() const {
    return qtWayland || !waylandDisplay.isEmpty() ||
           sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

bool HotKeys::Session::isGnome() const {
    // A list like "ubuntu:GNOME" or "GNOME-Classic:GNOME".
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Names are compared whole, so "GNOME-Classic" matches only if "GNOME" is listed as well.
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
        return name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0;
    });
}

HotKeys::Setup HotKeys::Setup::current() {
    Setup setup;
    setup.session = Session::current();
    setup.appId = QString::fromLatin1(BuildConfig::appId);
    setup.program = QCoreApplication::applicationFilePath();
    return setup;
}

// Depends on its arguments alone. With x11 set, WAYLAND_DISPLAY non-empty and "ubuntu:GNOME" as
// the desktop, it gives Portal when the portal has shortcuts and GnomeShortcuts when it hasn't.
HotKeys::Mechanism HotKeys::choose(const Session& session, bool portalHasShortcuts) {
    if (!session.x11 && !session.qtWayland)
        return Mechanism::None;
    // Under Xwayland a grab only hears keys while one of our windows has the focus.
    if (!session.isWayland())
        return Mechanism::X11Grab;
    if (!portalHasShortcuts && session.isGnome())
        return Mechanism::GnomeShortcuts;
    return Mechanism::Portal;
}

HotKeys::HotKeys(QObject* parent) : HotKeys(Setup::current(), parent) {}

HotKeys::HotKeys(const Setup& setup, QObject* parent)
    : QObject(parent), m_appId(setup.appId), m_program(setup.program),
      m_schemaDirectory(setup.schemaDirectory) {
    // Assumes at first that the portal offers shortcuts, so GnomeShortcuts can't come out here;
    // its case label only completes the switch.
    switch (choose(setup.session, true)) {
    case Mechanism::X11Grab:
        useX11();
        break;
    case Mechanism::Portal:
    case Mechanism::GnomeShortcuts:
        // Whether the portal has global shortcuts is known once it answers.
        usePortal(setup.portalBus);
        // Asks the same question with the opposite answer and keeps the result for portalChanged,
        // which learns the truth later.
        m_gnomeFallback = choose(setup.session, false) == Mechanism::GnomeShortcuts;
        break;
    case Mechanism::None:
        break;
    }
    // The starting mechanism counts as already shown, so the first update doesn't report it as a
    // change.
    m_shownMechanism = m_mechanism;
}

// The GNOME fallback flag stays false here, so an unavailable portal ends in a problem instead of
// a switch.
HotKeys::HotKeys(const QDBusConnection& portalBus, QObject* parent) : QObject(parent) {
    usePortal(portalBus);
    m_shownMechanism = m_mechanism;
}

// Defined here because the unique_ptr needs the complete GnomeShortcuts type, which the header
// only declares.
HotKeys::~HotKeys() = default;

void HotKeys::useX11() {
    m_mechanism = Mechanism::X11Grab;
    m_x11 = new X11KeyGrab(this);
    connect(m_x11, &X11KeyGrab::pressed, this, [this](std::uint8_t keycode) {
        for (Key key : allKeys) {
            if (x11Keycode(key) == keycode)
                pressed(key);
        }
    });
}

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

// Runs inside the portal's own stateChanged signal, which dictates the steps below. Afterwards
// m_portal is null, and the rest of the class takes that as "no portal".
void HotKeys::useGnome() {
    m_mechanism = Mechanism::GnomeShortcuts;
    if (m_portal) {
        // Disconnecting comes first, so that a state change caused by closing can't re-enter
        // portalChanged.
        m_portal->disconnect(this);
        m_portal->close();
        // Deleting it directly would destroy the object while its signal is still being delivered.
        m_portal->deleteLater();
        m_portal = nullptr;
    }
    m_gnome = std::make_unique<GnomeShortcuts>(m_appId, m_program, m_schemaDirectory);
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

// F17's code 195 becomes "0xc3", F18's "0xc4" and F19's "0xc5".
QString HotKeys::gnomeBinding(Key key) {
    return QStringLiteral("0x%1").arg(x11Keycode(key), 0, 16);
}

// Reads the list published by the last update, not the entries themselves.
bool HotKeys::isActive(Key key) const {
    return m_active.contains(keyName(key));
}

void HotKeys::registerKey(Key key, quint32 id, std::function<void()> action,
                          const QString& description, const QString& actionName) {
    m_actions.insert(id, std::move(action));
    // Keeps at most one entry per key. Registering a key again moves it to the end, which is also
    // the order in which key names are listed.
    m_entries.removeIf([key](const Entry& e) { return e.key == key; });
    m_entries.append({key, id, description, actionName, Status::Pending});
    // This reference holds only while the list isn't changed, so nothing called before the switch
    // ends may add or remove entries.
    Entry& entry = m_entries.last();
    switch (m_mechanism) {
    case Mechanism::X11Grab:
        grabX11(entry);
        break;
    case Mechanism::Portal:
    case Mechanism::GnomeShortcuts:
        // One session, or one write, for all the keys registered in a row.
        queueBind();
        break;
    case Mechanism::None:
        entry.status = Status::Unavailable;
        entry.problem = Problem::NoDesktopSupport;
        break;
    }
    // A pending key appears in neither the active nor the unavailable list.
    update();
}

// X11 grabs are released at once, but GNOME's entries go only in the queued bind. Presses already
// queued find no action left and do nothing.
void HotKeys::unregisterAll() {
    if (m_x11)
        m_x11->ungrabAll();
    m_entries.clear();
    m_actions.clear();
    if (m_portal)
        m_portal->close();
    if (m_gnome) {
        // Unless keys come again in this pass, ours leave GNOME's list.
        m_gnomeRemove = true;
        // The bind decides by what it finds: no entries means removal, while keys registered again
        // before it runs cancel the removal and are added as usual. Switching off and on in one
        // pass therefore doesn't remove the shortcuts in between.
        queueBind();
    }
    update();
}

// The consent is remembered even while the portal is still in use, so it also counts if GNOME's
// shortcuts take over later.
void HotKeys::allowDesktopShortcuts() {
    m_desktopAllowed = true;
    if (m_gnome && !m_entries.isEmpty())
        queueBind();
}

// Merges requests: registering three keys in a row leads to a single bind that sees all three.
void HotKeys::queueBind() {
    if (m_bindQueued)
        return;
    m_bindQueued = true;
    QMetaObject::invokeMethod(this, &HotKeys::bind, Qt::QueuedConnection);
}

void HotKeys::bind() {
    // Cleared before the work, so a registration made while binding can queue another round.
    m_bindQueued = false;
    // The mechanism is read now, not when the bind was queued, so a bind requested for the portal
    // goes to GNOME if the switch happened in between.
    if (m_mechanism == Mechanism::GnomeShortcuts)
        bindGnome();
    else if (m_mechanism == Mechanism::Portal)
        bindPortal();
}

// Success leaves the problem untouched, which is right only because registerKey passes a new entry
// whose problem is still None.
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
    // Indexed by the enumerator's value, F17 being 0, so another key in the enum needs a larger
    // array too.
    bool& reported = m_reportedKey[std::size_t(key)];
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "tiklo: %s %s\n", qPrintable(keyName(key)), what);
}

// Puts every entry back to Pending, including active ones, because the whole set is bound anew.
// The outcome arrives later through portalChanged.
void HotKeys::bindPortal() {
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

// Unlike the portal's, the result is known on return, so entries go straight to Active or
// Unavailable.
void HotKeys::bindGnome() {
    m_removeProblem.clear();
    if (m_entries.isEmpty()) {
        // remove runs only when unregisterAll asked for it. If it fails, the text is kept apart,
        // because no entry is left to carry the problem.
        if (m_gnomeRemove && !m_gnome->remove())
            m_removeProblem = m_gnome->problem();
        m_gnomeRemove = false;
        update();
        return;
    }
    m_gnomeRemove = false;
    // Gives all entries the same outcome, except those without an action name: GNOME would have no
    // command to run for them, so they stay unavailable even when the rest succeed.
    const auto setAll = [this](Status status, Problem problem) {
        for (Entry& e : m_entries) {
            e.status = e.actionName.isEmpty() ? Status::Unavailable : status;
            e.problem = e.actionName.isEmpty() ? Problem::NoDesktopSupport : problem;
        }
    };
    // The order matters: a missing GNOME service is reported before consent is considered, so the
    // user isn't asked to turn on something that can't work.
    if (!m_gnome->isAvailable()) {
        setAll(Status::Unavailable, Problem::NoDesktopSupport);
        reportDesktop(m_gnome->problem());
    } else if (!m_desktopAllowed && m_gnome->ourPaths().isEmpty()) {
        // Never into the user's shortcuts unasked; entries from an earlier run are
        // that word given before.
        setAll(Status::Unavailable, Problem::NotAdded);
    } else {
        QList<GnomeShortcuts::Shortcut> shortcuts;
        for (const Entry& e : std::as_const(m_entries)) {
            if (e.actionName.isEmpty())
                continue;
            shortcuts.append({portalId(e.key),
                              e.description.isEmpty() ? QStringLiteral("Tiklo ") + keyName(e.key)
                                                      : e.description,
                              e.actionName, gnomeBinding(e.key)});
        }
        // One result covers the whole batch, so the keys succeed or fail together.
        if (m_gnome->add(shortcuts)) {
            setAll(Status::Active, Problem::None);
        } else {
            setAll(Status::Unavailable, Problem::Refused);
            reportDesktop(m_gnome->problem());
        }
    }
    update();
}

// Prints once per object, whatever the cause; later problems show up only in the published text.
void HotKeys::reportDesktop(const QString& problem) {
    if (m_reportedDesktop)
        return;
    m_reportedDesktop = true;
    std::fprintf(stderr,
                 "tiklo: the pad keys are not global keys here (%s); bind F17, F18 and F19 "
                 "to Tiklo's commands in the desktop's keyboard settings\n",
                 qPrintable(problem));
}

void HotKeys::portalChanged() {
    const PortalShortcuts::State state = m_portal->state();
    // Returns before the code below, which would use the portal pointer that useGnome has just
    // cleared. The queued bind then offers the existing entries to GNOME.
    if (state == PortalShortcuts::State::Unavailable && m_gnomeFallback) {
        // GNOME without global shortcuts in its portal (GNOME 43): its own list instead.
        useGnome();
        queueBind();
        update();
        return;
    }
    const QStringList bound = m_portal->boundIds();
    for (Entry& e : m_entries) {
        switch (state) {
        case PortalShortcuts::State::Idle:
        case PortalShortcuts::State::Pending:
            e.status = Status::Pending;
            e.problem = Problem::None;
            break;
        case PortalShortcuts::State::Bound:
            // The desktop may bind only some of the keys: if "f17" and "f19" come back, F18 alone
            // becomes Unavailable with Refused.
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
    // Stays quiet while no key is registered, since a missing portal then costs nobody anything.
    if (failed && !m_entries.isEmpty())
        reportDesktop(m_portal->problem());
    update();
}

// Checks the status as well as the key, so a press that arrives while a key is pending or
// unavailable is dropped.
void HotKeys::pressed(Key key) {
    for (const Entry& e : std::as_const(m_entries)) {
        if (e.key != key || e.status != Status::Active)
            continue;
        // Copied out because the entry may be gone by the time the queued call runs.
        const quint32 id = e.id;
        // Looked up when it runs: keys switched off meanwhile do nothing.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                const auto found = m_actions.constFind(id);
                // Calling an empty std::function would throw, so a key registered without an
                // action is ignored.
                if (found == m_actions.cend() || !*found)
                    return;
                const std::function<void()> action = *found; // it may unregister us
                action();
            },
            Qt::QueuedConnection);
    }
}

// Rebuilds everything from the entries and compares it with what was last published, so it can be
// called after any change, however small.
void HotKeys::update() {
    QStringList active;
    QStringList unavailable;
    QStringList taken;
    QStringList refused;
    QStringList waiting;
    Problem problem = Problem::None;
    for (const Entry& e : std::as_const(m_entries)) {
        if (e.status == Status::Active)
            active << keyName(e.key);
        if (e.status != Status::Unavailable)
            continue;
        unavailable << keyName(e.key);
        // The first unavailable entry decides the problem: with F17 taken and F18 refused, the
        // result is Taken and the text names only F17, though both keys are listed as unavailable.
        if (problem == Problem::None)
            problem = e.problem;
        if (e.problem == Problem::Taken)
            taken << keyName(e.key);
        if (e.problem == Problem::Refused)
            refused << keyName(e.key);
        if (e.problem == Problem::NotAdded)
            waiting << keyName(e.key);
    }
    QString text;
    // A failed removal shows only while no key is registered; a new registration's own state takes
    // precedence.
    if (m_entries.isEmpty() && !m_removeProblem.isEmpty()) {
        problem = Problem::Refused;
        text = m_removeProblem;
    }
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Taken:
        //: Why pad keys don't work. %1 lists key names like “F17 and F18”; %n is how many
        text = tr("%1 is taken by another program", "", int(taken.size())).arg(listed(taken));
        break;
    case Problem::NoDesktopSupport:
        // The desktop's own explanation wins. Without one, the remaining cause under GNOME is a
        // key that has no action name.
        if (m_gnome && !m_gnome->problem().isEmpty())
            text = m_gnome->problem();
        else if (m_gnome)
            //: Why pad keys don't work
            text = tr("GNOME's keyboard shortcuts can't run this key");
        else
            //: Why pad keys don't work
            text = m_portal ? m_portal->problem() : tr("this session is neither X11 nor Wayland");
        break;
    case Problem::NotAdded:
        //: Under the pad keys' switch, while it shows off. %1 lists key names like
        //: “F17, F18 and F19”
        text = tr("Turn the keys on to add %1 to GNOME's keyboard shortcuts").arg(listed(waiting));
        break;
    case Problem::Refused:
        if (m_gnome) {
            // The text is already filled if a removal failed, and that message must not be
            // replaced.
            if (text.isEmpty())
                text = m_gnome->problem();
        } else if (m_portal && !m_portal->problem().isEmpty())
            text = m_portal->problem();
        else if (m_portal)
            //: Why pad keys don't work. %1 lists key names like “F17 and F18”
            text = tr("the desktop did not bind %1").arg(listed(refused));
        else
            //: Why pad keys don't work. %1 lists key names like “F17 and F18”
            text = tr("the X server refused %1").arg(listed(refused));
        break;
    }
    QString note;
    // Only GNOME's shortcuts get a note, and a single failing key suppresses it in favour of the
    // problem text.
    if (m_mechanism == Mechanism::GnomeShortcuts && problem == Problem::None && !active.isEmpty())
        //: Under the pad keys' switch. %1 lists key names like “F17, F18 and F19”;
        //: “Settings › Keyboard › Custom Shortcuts” is where GNOME's own settings show them
        note = tr("Tiklo added %1 to GNOME's keyboard shortcuts (Settings › Keyboard › Custom "
                  "Shortcuts), where each runs Tiklo")
                   .arg(listed(active));
    // The mechanism is compared too, so turning from the portal to GNOME is signalled even when
    // every key's state stays the same.
    if (active == m_active && unavailable == m_unavailable && problem == m_problem &&
        text == m_problemText && note == m_note && m_mechanism == m_shownMechanism)
        return;
    m_active = active;
    m_unavailable = unavailable;
    m_problem = problem;
    m_problemText = text;
    m_note = note;
    m_shownMechanism = m_mechanism;
    // Emitted after all members are stored, so a slot reads a consistent set, and one that leads
    // back here compares against the new values.
    emit keysChanged();
}
