/*
 * Serves a flat menu, produced by a builder callback, to menu hosts over the
 * com.canonical.dbusmenu interface. The exporter and its Adaptor share one State: rebuild() calls
 * the builder, gives each item an id tied to its key, compares the result with the items held and,
 * when a later build differs, raises the revision and emits LayoutUpdated. The adaptor answers
 * queries from that State, building it on the first query, and rebuilds when a host is about to
 * show the menu. Clicks go to handleEvent(), which looks the id up and runs the item's action
 * later from the event loop.
 */
#include "platform/DBusMenuExporter.h"

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <mutex>

// The menu protocol's wire types.
namespace dbusmenu {
// (ia{sv}av): an item, its properties and its children, each child in a variant.
struct Layout {
    int id = 0;
    QVariantMap properties;
    QList<Layout> children;
};
// (ia{sv})
struct ItemProperties {
    int id = 0;
    QVariantMap properties;
};
// (ias)
struct RemovedProperties {
    int id = 0;
    QStringList names;
};
// (isvu)
struct Event {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
} // namespace dbusmenu

// The declarations must stand at global scope and ahead of the operators, because the one for
// Layout already stores a child in a QVariant.
Q_DECLARE_METATYPE(dbusmenu::Layout)
Q_DECLARE_METATYPE(dbusmenu::ItemProperties)
Q_DECLARE_METATYPE(dbusmenu::RemovedProperties)
Q_DECLARE_METATYPE(dbusmenu::Event)

namespace dbusmenu {
// A D-Bus signature can't contain itself, so each child travels inside a variant. Naming the
// element type when the array begins gives even an empty child list its proper type. In all these
// operators the order of the fields is the wire format, and the reading twin must follow it.
QDBusArgument& operator<<(QDBusArgument& arg, const Layout& l) {
    arg.beginStructure();
    arg << l.id << l.properties;
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const Layout& child : l.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, Layout& l) {
    arg.beginStructure();
    arg >> l.id >> l.properties;
    // The target may already hold children, and reading appends.
    l.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        // The variant holds a child still in wire form; the cast runs this same operator on it, so
        // nesting of any depth is followed.
        l.children.append(qdbus_cast<Layout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const ItemProperties& p) {
    arg.beginStructure();
    arg << p.id << p.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, ItemProperties& p) {
    arg.beginStructure();
    arg >> p.id >> p.properties;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const RemovedProperties& p) {
    arg.beginStructure();
    arg << p.id << p.names;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, RemovedProperties& p) {
    arg.beginStructure();
    arg >> p.id >> p.names;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const Event& e) {
    arg.beginStructure();
    arg << e.id << e.eventId << e.data << e.timestamp;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, Event& e) {
    arg.beginStructure();
    arg >> e.id >> e.eventId >> e.data >> e.timestamp;
    arg.endStructure();
    return arg;
}
} // namespace dbusmenu

namespace {
// More ids or events in one call than any menu of ours has items is not a host
// talking to us; it gets an error instead of work.
constexpr qsizetype maxGroup = 1024;

// QtDBus can only carry types it has been told about, and a list counts as a type apart from its
// element. The registration is process-wide, so several exporters share one pass.
void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<dbusmenu::Layout>();
        qDBusRegisterMetaType<dbusmenu::ItemProperties>();
        qDBusRegisterMetaType<QList<dbusmenu::ItemProperties>>();
        qDBusRegisterMetaType<dbusmenu::RemovedProperties>();
        qDBusRegisterMetaType<QList<dbusmenu::RemovedProperties>>();
        qDBusRegisterMetaType<dbusmenu::Event>();
        qDBusRegisterMetaType<QList<dbusmenu::Event>>();
    });
}

QString unknownIdError() {
    return QStringLiteral("com.canonical.dbusmenu.UnknownId");
}

// What a host shows of an item; the action is not part of it.
bool sameLook(const DBusMenuItem& a, const DBusMenuItem& b) {
    // The key is missing here on purpose to the comparison's result: rebuild() compares ids, which
    // follow the keys, before it compares looks.
    return a.label == b.label && a.separator == b.separator && a.enabled == b.enabled &&
           a.checkable == b.checkable && a.checked == b.checked && a.iconPng == b.iconPng;
}

// Builds the full set and then picks from it. An empty `names` means all properties; a name the
// item doesn't have is left out without an error, which GetProperty relies on to notice it.
QVariantMap propertiesOf(const DBusMenuItem& item, const QStringList& names) {
    QVariantMap all;
    if (item.separator) {
        all.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        // A single underscore marks the mnemonic in this protocol.
        QString label = item.label;
        // Literal underscores are doubled so they show as typed: "my_file" is sent as "my__file".
        // The change is made on a copy, so the stored label stays comparable in sameLook().
        all.insert(QStringLiteral("label"), label.replace(QLatin1Char('_'), QStringLiteral("__")));
        if (item.checkable) {
            all.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
            all.insert(QStringLiteral("toggle-state"), item.checked ? 1 : 0);
        }
        if (!item.iconPng.isEmpty())
            all.insert(QStringLiteral("icon-data"), item.iconPng);
    }
    all.insert(QStringLiteral("enabled"), item.enabled);
    all.insert(QStringLiteral("visible"), true);
    if (names.isEmpty())
        return all;
    QVariantMap wanted;
    for (const QString& name : names) {
        const auto it = all.constFind(name);
        if (it != all.constEnd())
            wanted.insert(name, *it);
    }
    return wanted;
}

// The root has no DBusMenuItem behind it, so its one property is made here. It tells the host that
// id 0 has children to show.
QVariantMap rootProperties(const QStringList& names) {
    QVariantMap all{{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    if (!names.isEmpty() && !names.contains(QStringLiteral("children-display")))
        return {};
    return all;
}
} // namespace

struct DBusMenuExporter::State {
    QDBusConnection bus;
    QString path;
    Builder build;
    Adaptor* adaptor = nullptr;
    bool exported = false;
    // False until the first build has finished. It makes queries build on demand and lets
    // rebuild() tell a first build from an update.
    bool built = false;
    bool building = false;
    QList<DBusMenuItem> items;
    // ids.at(i) belongs to items.at(i), and indexOfId maps back from id to i. The three are
    // replaced together in rebuild(); changing one alone would send clicks to the wrong item.
    QList<int> ids; // beside items
    QHash<int, qsizetype> indexOfId;
    QHash<QString, int> idOfKey; // never forgets, so an id always means one key
    // Starts at 1 because 0 is the root in this protocol.
    int nextId = 1;
    quint32 revision = 0;
    quint64 signalsSent = 0;
    quint64 builds = 0;

    State(const QDBusConnection& b, const QString& p, Builder f)
        : bus(b), path(p), build(std::move(f)) {}

    // The pointer goes into `items` and is good only until the next rebuild() replaces that list.
    // The root has no entry, so id 0 gives null here although knows() accepts it.
    const DBusMenuItem* find(int id) const {
        const auto it = indexOfId.constFind(id);
        return it == indexOfId.constEnd() ? nullptr : &items.at(*it);
    }
    bool knows(int id) const { return id == 0 || indexOfId.contains(id); }
};

// The object is exported itself, with its scriptable members only, so a slot or signal added
// without Q_SCRIPTABLE stays off the bus.
class DBusMenuExporter::Adaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    Adaptor(DBusMenuExporter* exporter, State* state)
        : QObject(exporter), m_exporter(exporter), m_state(state) {}

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // The return value and the reference parameter both go into the reply, in that order: the
    // revision, then the layout. The revision tells a host which build the layout belongs to.
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                dbusmenu::Layout& layout) {
        m_exporter->ensureBuilt();
        if (parentId != 0) {
            const DBusMenuItem* item = m_state->find(parentId);
            if (!item) {
                sendErrorReply(unknownIdError(), QStringLiteral("No menu item with this id"));
                // Once an error reply has been sent the returned value isn't, so any value will
                // do.
                return 0;
            }
            layout = {parentId, propertiesOf(*item, propertyNames), {}};
            return m_state->revision;
        }
        layout = {0, rootProperties(propertyNames), {}};
        // Any depth but 0 reaches every item of this flat menu.
        if (recursionDepth != 0) {
            for (qsizetype i = 0; i < m_state->items.size(); ++i)
                layout.children.append(
                    {m_state->ids.at(i), propertiesOf(m_state->items.at(i), propertyNames), {}});
        }
        return m_state->revision;
    }

    Q_SCRIPTABLE QList<dbusmenu::ItemProperties> GetGroupProperties(const QList<int>& ids,
                                                                    const QStringList& names) {
        if (ids.size() > maxGroup) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Too many ids"));
            return {};
        }
        m_exporter->ensureBuilt();
        QList<dbusmenu::ItemProperties> out;
        // No ids means every item, but not the root, which has to be asked for by its id.
        if (ids.isEmpty()) {
            for (qsizetype i = 0; i < m_state->items.size(); ++i)
                out.append({m_state->ids.at(i), propertiesOf(m_state->items.at(i), names)});
            return out;
        }
        // Repeated ids are answered once, at their first place, and unknown ones are skipped: for
        // 3, 3, 0, 99 with no item 99 the answer holds 3 and then 0. Dropping repeats also keeps
        // the reply no larger than the menu plus its root.
        QSet<int> seen;
        for (int id : ids) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            if (id == 0)
                out.append({0, rootProperties(names)});
            else if (const DBusMenuItem* item = m_state->find(id))
                out.append({id, propertiesOf(*item, names)});
        }
        return out;
    }

    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name) {
        m_exporter->ensureBuilt();
        QVariantMap properties;
        if (id == 0) {
            properties = rootProperties({name});
        } else if (const DBusMenuItem* item = m_state->find(id)) {
            properties = propertiesOf(*item, {name});
        } else {
            sendErrorReply(unknownIdError(), QStringLiteral("No menu item with this id"));
            return {};
        }
        // One name was asked for, so the map holds either that property or nothing; a label asked
        // of a separator ends here.
        if (!properties.contains(name)) {
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("The item has no such property"));
            return {};
        }
        return QDBusVariant(properties.value(name));
    }

    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data,
                            uint timestamp) {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        // An unknown id gets no error here, unlike in EventGroup, which reports it.
        m_exporter->handleEvent(id, eventId);
    }

    Q_SCRIPTABLE QList<int> EventGroup(const QList<dbusmenu::Event>& events) {
        if (events.size() > maxGroup) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Too many events"));
            return {};
        }
        // Unknown ids are collected while the other events still take effect. A click on a
        // disabled item or a separator isn't an error; handleEvent() just ignores it.
        QList<int> idErrors;
        for (const dbusmenu::Event& e : events) {
            if (!m_state->knows(e.id)) {
                idErrors.append(e.id);
                continue;
            }
            m_exporter->handleEvent(e.id, e.eventId);
        }
        return idErrors;
    }

    Q_SCRIPTABLE bool AboutToShow(int id) {
        // Items have no submenus, so only the root can be about to open.
        if (id != 0)
            return false;
        // Rebuilding comes before the signal, so whoever is connected to aboutToShow finds the
        // current items. The result tells the host whether to fetch the layout again.
        const bool changed = m_exporter->rebuild();
        emit m_exporter->aboutToShow();
        return changed;
    }

    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        if (ids.size() > maxGroup) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Too many ids"));
            return {};
        }
        QList<int> updatesNeeded;
        QSet<int> seen;
        for (int id : ids) {
            if (seen.contains(id))
                continue;
            // Keeps a repeated 0 from running the builder and emitting aboutToShow more than once
            // in one call.
            seen.insert(id);
            if (id == 0) {
                if (AboutToShow(0))
                    updatesNeeded.append(0);
            } else if (!m_state->knows(id)) {
                idErrors.append(id);
            }
        }
        return updatesNeeded;
    }

signals:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const QList<dbusmenu::ItemProperties>& updated,
                                             const QList<dbusmenu::RemovedProperties>& removed);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenuExporter* m_exporter;
    // Owned by the exporter, whose destructor deletes this adaptor before the State goes.
    State* m_state;
};

DBusMenuExporter::DBusMenuExporter(const QDBusConnection& bus, const QString& objectPath,
                                   Builder build, QObject* parent)
    : QObject(parent), d(std::make_unique<State>(bus, objectPath, std::move(build))) {
    // Has to come before the object is registered, since the exported slots and signals use these
    // types.
    registerTypes();
    d->adaptor = new Adaptor(this, d.get());
    d->exported =
        d->bus.registerObject(d->path, d->adaptor, QDBusConnection::ExportScriptableContents);
    if (!d->exported)
        qWarning().noquote() << "DBusMenuExporter: cannot export" << d->path
                             << d->bus.lastError().message();
}

DBusMenuExporter::~DBusMenuExporter() {
    if (d->exported)
        d->bus.unregisterObject(d->path);
    // As a child the adaptor would be deleted anyway, but only in the QObject destructor, after
    // `d` is gone and its State pointer dangles.
    delete d->adaptor;
    d->adaptor = nullptr;
}

QString DBusMenuExporter::objectPath() const {
    return d->path;
}

// The result isn't needed: hosts that have seen an earlier build hear of a change through
// LayoutUpdated.
void DBusMenuExporter::refresh() {
    rebuild();
}

QList<DBusMenuItem> DBusMenuExporter::items() const {
    return d->items;
}

quint32 DBusMenuExporter::revision() const {
    return d->revision;
}

quint64 DBusMenuExporter::signalsSent() const {
    return d->signalsSent;
}

quint64 DBusMenuExporter::builds() const {
    return d->builds;
}

void DBusMenuExporter::ensureBuilt() {
    if (!d->built)
        rebuild();
}

// Returns true only when a build after the first differs from the one before. A first build
// returns false although it raises the revision from 0 to 1.
bool DBusMenuExporter::rebuild() {
    // A builder that asks for a refresh gets the build already under way.
    if (d->building || !d->build)
        return false;
    d->building = true;
    ++d->builds;
    QList<DBusMenuItem> fresh = d->build();
    d->building = false;

    QList<int> ids;
    ids.reserve(fresh.size());
    QHash<QString, int> occurrences;
    for (const DBusMenuItem& item : fresh) {
        // Keys repeated in one menu (or left empty, as for separators) still get ids of
        // their own, each the same from one build to the next while the order holds.
        const int n = occurrences[item.key]++;
        // The plain key serves its first use; otherwise a control character and a count are added.
        // Keys "a", "a", "" become "a", "a" + 0x1f + "1" and 0x1f + "0". The control character
        // keeps a second "a" apart from an item whose key really is "a1".
        const QString key =
            item.key.isEmpty() || n > 0 ? item.key + QChar(0x1f) + QString::number(n) : item.key;
        // An item that disappears and later returns gets its old id back, and an id isn't passed
        // on to another key, so a late click from a host can't hit a different item.
        auto it = d->idOfKey.find(key);
        if (it == d->idOfKey.end())
            it = d->idOfKey.insert(key, d->nextId++);
        ids.append(*it);
    }

    // Equal id lists mean the same items in the same order and number, which is what keeps the
    // index into the old items in range below. On a first build `changed` is already true, so the
    // empty old list isn't touched.
    bool changed = !d->built || ids != d->ids;
    for (qsizetype i = 0; !changed && i < fresh.size(); ++i)
        changed = !sameLook(fresh.at(i), d->items.at(i));
    const bool hostsHadOne = d->built;

    // Stored even when nothing visible changed, because the actions may differ: a click then runs
    // the newest one without hosts having to reload.
    d->items = std::move(fresh);
    d->ids = std::move(ids);
    d->indexOfId.clear();
    for (qsizetype i = 0; i < d->ids.size(); ++i)
        d->indexOfId.insert(d->ids.at(i), i);
    d->built = true;

    if (!changed)
        return false;
    ++d->revision;
    // Before the first build no host can hold a layout that went stale.
    if (!hostsHadOne)
        return false;
    if (d->exported) {
        // Sent after the State is complete, so a host that asks at once gets the new layout.
        // Parent 0 marks the whole menu as changed.
        emit d->adaptor->LayoutUpdated(d->revision, 0);
        ++d->signalsSent;
    }
    return true;
}

// Other event names, such as hovering or opening, are ignored. The action is copied out before the
// timer starts, since the item pointer may not survive a rebuild; with the exporter as the timer's
// context, a click still waiting when it is destroyed is dropped.
void DBusMenuExporter::handleEvent(int id, const QString& eventId) {
    if (eventId != QLatin1String("clicked"))
        return;
    const DBusMenuItem* item = d->find(id);
    // Checked again on this side because a host may still show an older layout in which the item
    // was enabled.
    if (!item || item->separator || !item->enabled || !item->action)
        return;
    // After the host has its answer, and with the action of that moment even if the
    // menu is rebuilt meanwhile.
    QTimer::singleShot(0, this, [action = item->action] { action(); });
}

#include "DBusMenuExporter.moc"
