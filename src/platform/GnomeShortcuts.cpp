/*
 * Adds, updates and removes GNOME custom keyboard shortcuts through GSettings, each one running
 * the program with an `--action` argument. The constructor looks up two schemas, one for the list
 * of entry paths and one for a single entry, and keeps a translated reason when either is missing.
 * Adding and removing both pass that check first, then read the desktop's shared list, change only
 * the paths built from this app id, and sync. Failures return false and leave their reason in
 * `m_problem`.
 */
#include "platform/GnomeShortcuts.h"

#include <QByteArray>
#include <QFile>
#include <array>
#include <memory>
#include <vector>

// GLib names a struct member `signals`, which Qt defines away.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct StrvDeleter {
    void operator()(gchar** p) const { g_strfreev(p); }
};
struct UnrefDeleter {
    void operator()(gpointer p) const { g_object_unref(p); }
};
using Settings = std::unique_ptr<GSettings, UnrefDeleter>;

// Takes ownership of `text` and frees it with g_free once the QString has copied it, so pass only
// strings the caller owns. Null gives an empty string.
QString fromGlib(gchar* text) {
    std::unique_ptr<gchar, GFreeDeleter> owned(text);
    return QString::fromUtf8(text);
}

QStringList readList(GSettings* settings) {
    std::unique_ptr<gchar*, StrvDeleter> paths(
        g_settings_get_strv(settings, GnomeShortcuts::listKey));
    QStringList list;
    for (gchar** p = paths.get(); p && *p; ++p)
        list << QString::fromUtf8(*p);
    return list;
}

bool writeList(GSettings* settings, const QStringList& list) {
    std::vector<QByteArray> utf8;
    utf8.reserve(std::size_t(list.size()));
    // These pointers borrow the bytes held in `utf8`, so that vector has to outlive the set call
    // below.
    std::vector<const gchar*> strv;
    for (const QString& path : list) {
        utf8.push_back(path.toUtf8());
        strv.push_back(utf8.back().constData());
    }
    // GLib finds the end of the array by this null; an empty list is written as the null alone.
    strv.push_back(nullptr);
    return g_settings_set_strv(settings, GnomeShortcuts::listKey, strv.data());
}

QString readString(GSettings* settings, const char* key) {
    return fromGlib(g_settings_get_string(settings, key));
}

// A keyboard shortcut kept only in this process would fire nowhere.
bool keptInMemory(GSettings* settings) {
    GObject* backend = nullptr;
    // g_object_get hands back a new reference, which is why the backend is released below.
    g_object_get(settings, "backend", &backend, nullptr);
    if (!backend)
        return false;
    const bool memory = g_strcmp0(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") == 0;
    g_object_unref(backend);
    return memory;
}

// Each of these is reset when an entry is dropped. GSettings aborts on a key the schema lacks, so
// any key added here must also be in the constructor's lookup of `entrySchema`.
constexpr std::array entryKeys{"name", "command", "binding"};

} // namespace

GnomeShortcuts::GnomeShortcuts(QString appId, QString program, const QString& schemaDirectory)
    : m_appId(std::move(appId)), m_program(std::move(program)) {
    if (schemaDirectory.isEmpty()) {
        // The default source is borrowed, so a reference is taken; the destructor can then release
        // either kind of source the same way.
        m_source = g_settings_schema_source_get_default();
        if (m_source)
            g_settings_schema_source_ref(m_source);
    } else {
        GError* error = nullptr;
        // With no parent source, only schemas in the given directory are found. On an error the
        // source stays null and both lookups below report a missing schema.
        m_source = g_settings_schema_source_new_from_directory(
            QFile::encodeName(schemaDirectory).constData(), nullptr, TRUE, &error);
        if (error)
            g_error_free(error);
    }
    // Looked up first: GSettings aborts the program on a schema it does not know.
    const auto lookup = [this](const char* id, std::initializer_list<const char*> keys) {
        GSettingsSchema* schema =
            m_source ? g_settings_schema_source_lookup(m_source, id, TRUE) : nullptr;
        for (const char* key : keys) {
            if (schema && !g_settings_schema_has_key(schema, key)) {
                g_settings_schema_unref(schema);
                schema = nullptr;
            }
        }
        // Keeps the first missing schema only: when both are absent, the message names
        // `listSchema`.
        if (!schema && m_missing.isEmpty())
            //: Why pad keys can't be added to GNOME's keyboard shortcuts. %1 names a settings
            //: schema, like “org.gnome.settings-daemon.plugins.media-keys”
            m_missing = tr("GNOME's keyboard shortcuts are not installed here (no settings "
                           "schema %1)")
                            .arg(QLatin1String(id));
        return schema;
    };
    m_list = lookup(listSchema, {listKey});
    m_entry = lookup(entrySchema, {"name", "command", "binding"});
    m_problem = m_missing;
}

GnomeShortcuts::~GnomeShortcuts() {
    if (m_list)
        g_settings_schema_unref(m_list);
    if (m_entry)
        g_settings_schema_unref(m_entry);
    if (m_source)
        g_settings_schema_source_unref(m_source);
}

QString GnomeShortcuts::pathOf(const QString& id) const {
    return QLatin1String(entriesPath) + m_appId + QLatin1Char('-') + id + QLatin1Char('/');
}

// Both words are shell-quoted, so a space in the path survives: /opt/my app/tiklo with action
// start becomes '/opt/my app/tiklo' --action 'start'.
QString GnomeShortcuts::commandOf(const QString& action) const {
    const auto quoted = [](const QString& word) {
        return fromGlib(g_shell_quote(word.toUtf8().constData()));
    };
    return quoted(m_program) + QStringLiteral(" --action ") + quoted(action);
}

QStringList GnomeShortcuts::ourPaths() const {
    if (!isAvailable())
        return {};
    Settings list(g_settings_new_full(m_list, nullptr, nullptr));
    const QString prefix = QLatin1String(entriesPath) + m_appId + QLatin1Char('-');
    QStringList ours;
    for (const QString& path : readList(list.get())) {
        // Ours is the prefix, an id without a slash, then the closing slash: after the prefix,
        // "a/" matches and "a/b/" doesn't.
        if (path.startsWith(prefix) && path.endsWith(QLatin1Char('/')) &&
            !path.mid(prefix.size()).chopped(1).contains(QLatin1Char('/')))
            ours << path;
    }
    return ours;
}

bool GnomeShortcuts::usable() {
    // Drops the reason left by an earlier call, so `m_problem` speaks only of the current one.
    m_problem = m_missing;
    return isAvailable();
}

bool GnomeShortcuts::add(const QList<Shortcut>& shortcuts) {
    if (!usable())
        return false;
    // The desktop reads the command as an Exec line first, where '%' starts a field code.
    if (m_program.contains(QLatin1Char('%'))) {
        //: Why pad keys can't be added to GNOME's keyboard shortcuts
        m_problem = tr("GNOME can't run Tiklo from a folder whose name holds a “%”");
        return false;
    }
    Settings list(g_settings_new_full(m_list, nullptr, nullptr));
    if (keptInMemory(list.get())) {
        //: Why pad keys can't be added to GNOME's keyboard shortcuts
        m_problem = tr("GNOME's settings can't be saved here (no dconf)");
        return false;
    }
    if (!g_settings_is_writable(list.get(), listKey)) {
        //: Why pad keys can't be added to GNOME's keyboard shortcuts
        m_problem = tr("GNOME's keyboard shortcuts are locked on this computer");
        return false;
    }

    const QStringList before = ourPaths();
    QStringList wanted;
    bool written = true;
    for (const Shortcut& shortcut : shortcuts) {
        const QString path = pathOf(shortcut.id);
        wanted << path;
        Settings entry(g_settings_new_full(m_entry, nullptr, path.toUtf8().constData()));
        // With `always` false a value already there wins: if the user rebound the key to <Super>2,
        // adding it again with <Super>1 keeps <Super>2. The command is always brought up to date,
        // as the program's path may have changed.
        const auto set = [&](const char* key, const QString& value, bool always) {
            const QString now = readString(entry.get(), key);
            if (now == value || (!always && !now.isEmpty()))
                return;
            // The call stands before `&& written` so that it still runs after an earlier failure;
            // the other way round, one failed key would skip the rest.
            written =
                g_settings_set_string(entry.get(), key, value.toUtf8().constData()) && written;
        };
        set("name", shortcut.name, false);
        set("binding", shortcut.binding, false);
        set("command", commandOf(shortcut.action), true);
    }

    // Written after the entries: the settings daemon reads an entry as its path appears.
    QStringList paths = readList(list.get());
    const QStringList old = paths;
    // Other programs' paths keep their place. With X foreign, A and B ours, and B and C wanted,
    // the list X, A, B becomes X, B, C.
    paths.removeIf([&](const QString& p) { return before.contains(p) && !wanted.contains(p); });
    for (const QString& path : std::as_const(wanted)) {
        if (!paths.contains(path))
            paths << path;
    }
    if (paths != old)
        written = writeList(list.get(), paths) && written;
    // Entries no longer wanted are emptied after their paths left the list; otherwise their old
    // values would stay in the settings and be picked up if the same id came back.
    for (const QString& path : before) {
        if (wanted.contains(path))
            continue;
        Settings entry(g_settings_new_full(m_entry, nullptr, path.toUtf8().constData()));
        for (const char* key : entryKeys)
            g_settings_reset(entry.get(), key);
    }
    // On disk before the settings say the keys are there.
    g_settings_sync();
    if (!written) {
        //: Why pad keys can't be added to GNOME's keyboard shortcuts
        m_problem = tr("GNOME's keyboard shortcuts are locked on this computer");
        return false;
    }
    return true;
}

bool GnomeShortcuts::remove() {
    if (!usable())
        return false;
    const QStringList ours = ourPaths();
    // Nothing of ours in the list counts as success, and nothing is written.
    if (ours.isEmpty())
        return true;
    Settings list(g_settings_new_full(m_list, nullptr, nullptr));
    QStringList paths = readList(list.get());
    paths.removeIf([&](const QString& p) { return ours.contains(p); });
    // The path goes first, so the daemon lets go of the keys before the entry empties.
    if (!writeList(list.get(), paths)) {
        m_problem = tr("GNOME's keyboard shortcuts are locked on this computer");
        return false;
    }
    for (const QString& path : ours) {
        Settings entry(g_settings_new_full(m_entry, nullptr, path.toUtf8().constData()));
        for (const char* key : entryKeys)
            g_settings_reset(entry.get(), key);
    }
    // Writes are queued by GSettings; this waits until they have been handed to the backend, so a
    // process that exits right after doesn't lose them.
    g_settings_sync();
    return true;
}
