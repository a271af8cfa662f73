// GNOME's custom keyboard shortcuts against the real GSettings with the real schemas
// (gnome-settings-daemon-common's media-keys) and the real dconf: GSETTINGS_BACKEND=dconf,
// a dconf-service that a dbus-daemon of the test's own starts, and its database under
// a temporary XDG_CONFIG_HOME, so nothing of the test session's settings is touched.
#include "DconfHome.h"
#include "PrivateBus.h"
#include "platform/GnomeShortcuts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// Adds, rewrites and removes Tiklo's entries among other people's custom shortcuts and checks the
// result from outside, through GSettings objects of its own and once through the gsettings tool.
// An entry lives in two places, its path in a shared list and its name, command and binding under
// that path, so the tests look at both. main() sets up the dconf home, initTestCase() then starts
// the private bus, and only after that may GLib touch settings. Before each test init() stores two
// foreign entries, and cleanup() empties the list and resets Tiklo's paths. Started with
// --add-once, the program instead makes a single attempt to add and reports through its output and
// exit code.
const QString base = QString::fromLatin1(GnomeShortcuts::entriesPath);
const QString appId = QStringLiteral("app.tiklo.Tiklo");
// The release id is a prefix of this one, so telling the two apart by the id alone would mix up
// their entries.
const QString devId = QStringLiteral("app.tiklo.Tiklo.Devel");
const QString program = QStringLiteral("/usr/bin/tiklo");

// Each shortcut holds the id that ends its path, the name shown, the action passed after --action,
// and the key binding.
QList<GnomeShortcuts::Shortcut> padShortcuts() {
    return {{"f17", "Tiklo: start or pause", "toggle", "0xc3"},
            {"f18", "Tiklo: stop", "stop", "0xc4"},
            {"f19", "Tiklo: floating timer", "toggle-floating", "0xc5"}};
}

// GSettings objects of the test's own, as another program (GNOME's settings) sees them.
GSettings* listSettings() {
    // The caller owns the returned object and has to unref it.
    return g_settings_new(GnomeShortcuts::listSchema);
}

GSettings* entrySettings(const QString& path) {
    // The entry schema has no fixed path, as many entries share it, so the path is given here. It
    // must begin and end with a slash.
    return g_settings_new_with_path(GnomeShortcuts::entrySchema, path.toUtf8().constData());
}

QStringList list() {
    GSettings* s = listSettings();
    // A copy of the list, ended by a null pointer. g_strfreev() frees the strings and the array
    // together.
    gchar** paths = g_settings_get_strv(s, GnomeShortcuts::listKey);
    QStringList out;
    for (gchar** p = paths; *p; ++p)
        out << QString::fromUtf8(*p);
    g_strfreev(paths);
    g_object_unref(s);
    return out;
}

void setList(const QStringList& paths) {
    GSettings* s = listSettings();
    // Owns the UTF-8 bytes that strv only points to, so it has to live until the list has been
    // set.
    std::vector<QByteArray> utf8;
    for (const QString& p : paths)
        utf8.push_back(p.toUtf8());
    std::vector<const gchar*> strv;
    for (const QByteArray& p : utf8)
        strv.push_back(p.constData());
    // GLib finds the end by this null. For an empty list it is the only element, which stores an
    // empty list.
    strv.push_back(nullptr);
    g_settings_set_strv(s, GnomeShortcuts::listKey, strv.data());
    // Writes are queued, so wait until they are handed to dconf before another reader looks.
    g_settings_sync();
    g_object_unref(s);
}

struct Entry {
    QString name;
    QString command;
    QString binding;
    // Lets a test compare a whole entry at once, so a change to any of the three keys is noticed.
    bool operator==(const Entry&) const = default;
};

Entry entry(const QString& path) {
    GSettings* s = entrySettings(path);
    const auto get = [s](const char* key) {
        // The string is a copy that belongs to the caller, hence the g_free() once it is
        // converted.
        gchar* v = g_settings_get_string(s, key);
        const QString text = QString::fromUtf8(v);
        g_free(v);
        return text;
    };
    Entry e{get("name"), get("command"), get("binding")};
    g_object_unref(s);
    return e;
}

void setEntry(const QString& path, const Entry& e) {
    GSettings* s = entrySettings(path);
    g_settings_set_string(s, "name", e.name.toUtf8().constData());
    g_settings_set_string(s, "command", e.command.toUtf8().constData());
    g_settings_set_string(s, "binding", e.binding.toUtf8().constData());
    g_settings_sync();
    g_object_unref(s);
}

// Whether the entry's keys are back at their defaults: nothing of ours stays in dconf.
bool isReset(const QString& path) {
    GSettings* s = entrySettings(path);
    bool reset = true;
    for (const char* key : {"name", "command", "binding"}) {
        // Returns null when no value is stored. Reading the key normally would give the schema's
        // default instead, and a stored value equal to that default would go unnoticed.
        GVariant* v = g_settings_get_user_value(s, key);
        if (v) {
            reset = false;
            g_variant_unref(v);
        }
    }
    g_object_unref(s);
    return reset;
}

// Splits a command the way GLib does, so tests compare arguments and not one particular style of
// quoting. A command that can't be parsed gives a marker text, which fails the comparison and
// shows up in its message.
QStringList parsed(const QString& command) {
    gint argc = 0;
    gchar** argv = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(command.toUtf8().constData(), &argc, &argv, &error)) {
        g_error_free(error);
        return {QStringLiteral("<unparsable>")};
    }
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out << QString::fromUtf8(argv[i]);
    g_strfreev(argv);
    return out;
}

QStringList argvOf(const QString& path) {
    return parsed(entry(path).command);
}

// Other people's entries, as GNOME's keyboard settings write them.
const QString custom0 = base + QStringLiteral("custom0/");
// Built from base, which is defined earlier in this file and therefore initialised first.
const QString custom1 = base + QStringLiteral("custom1/");
const Entry terminal{"Terminal", "gnome-terminal", "<Super>t"};
// The quotes and the space would show any rewriting of a command that isn't Tiklo's.
const Entry notes{"Notes", "gedit '/home/me/my notes.txt'", "<Primary><Alt>n"};

// The paths expected for padShortcuts(), in its order: the id app.tiklo.Tiklo and the shortcut f17
// give app.tiklo.Tiklo-f17/ below base.
QStringList ours(const QString& id) {
    return {base + id + "-f17/", base + id + "-f18/", base + id + "-f19/"};
}

} // namespace

// The tests share one bus and one dconf database, so each relies on init() and cleanup() for its
// starting point and not on the test before it.
class TestGnomeShortcuts : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateBus> m_bus;

private slots:
    void initTestCase() {
        // GLib chooses its backend once per process, so this has to be right before the first
        // settings object exists. With another backend the tests would say nothing about dconf.
        QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArray("dconf"));
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(m_bus->isRunning());
        // Before GLib's first look at the session bus: dconf writes through it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        // Null when no compiled schemas are installed at all. The source belongs to GLib and is
        // not unreffed here.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, GnomeShortcuts::listSchema, TRUE)
                   : nullptr;
        // Skipping here also keeps init() from running, whose g_settings_new() would abort the
        // process on an unknown schema.
        if (!schema)
            QSKIP("the media-keys schemas are not installed (gnome-settings-daemon-common)");
        g_settings_schema_unref(schema);
        // The lookup above covers only the list schema. This also fails if the entry schema is
        // missing.
        GnomeShortcuts probe(appId, program);
        QVERIFY2(probe.isAvailable(), qPrintable(probe.problem()));
    }

    void cleanupTestCase() {
        // GLib's shared bus connection ends the process when its bus goes; ours is
        // stopped on purpose.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            // The connection is shared by the whole process, so the flag set on this reference
            // holds for GSettings too. It must be set before the bus is stopped below.
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
        m_bus.reset();
    }

    void init() {
        // Two foreign entries in a known order, so a test can notice when one is lost, moved or
        // changed.
        setList({custom0, custom1});
        setEntry(custom0, terminal);
        setEntry(custom1, notes);
    }

    void cleanup() {
        setList({});
        // Both identities are reset, or values left by one test would make isReset() fail in the
        // next. The two foreign entries need no reset because init() writes them again.
        for (const QString& path : ours(appId) + ours(devId)) {
            GSettings* s = entrySettings(path);
            for (const char* key : {"name", "command", "binding"})
                g_settings_reset(s, key);
            g_object_unref(s);
        }
        g_settings_sync();
    }

    void addKeepsOtherPeoplesEntriesAndOrder() {
        GnomeShortcuts shortcuts(appId, program);
        QVERIFY2(shortcuts.add(padShortcuts()), qPrintable(shortcuts.problem()));
        QCOMPARE(shortcuts.problem(), QString());
        // New entries go after the existing ones: custom0, custom1, then f17, f18 and f19.
        QCOMPARE(list(), QStringList({custom0, custom1}) + ours(appId));
        QCOMPARE(shortcuts.ourPaths(), ours(appId));
        QCOMPARE(entry(custom0), terminal);
        QCOMPARE(entry(custom1), notes);
        const Entry f17 = entry(ours(appId)[0]);
        QCOMPARE(f17.name, QStringLiteral("Tiklo: start or pause"));
        QCOMPARE(f17.binding, QStringLiteral("0xc3"));
        // The action travels as an argument of its own after --action, so pressing the key runs
        // the program with that action.
        QCOMPARE(argvOf(ours(appId)[0]), QStringList({program, "--action", "toggle"}));
        QCOMPARE(argvOf(ours(appId)[1]), QStringList({program, "--action", "stop"}));
        QCOMPARE(argvOf(ours(appId)[2]), QStringList({program, "--action", "toggle-floating"}));
        QCOMPARE(entry(ours(appId)[2]).binding, QStringLiteral("0xc5"));

        // Another program sees it: the list is in dconf, not in this process.
        QProcess gsettings;
        // The child inherits the private bus address and the temporary configuration directory, so
        // it reads the same database.
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("get"), QString::fromLatin1(GnomeShortcuts::listSchema),
                         QString::fromLatin1(GnomeShortcuts::listKey)});
        QVERIFY(gsettings.waitForFinished(10000));
        const QString seen = QString::fromUtf8(gsettings.readAllStandardOutput());
        QVERIFY2(seen.contains(ours(appId)[1]) && seen.contains(custom1), qPrintable(seen));
    }

    void removeTakesOnlyOurs() {
        // Ours in the middle of others', as after the user added one later.
        GnomeShortcuts shortcuts(appId, program);
        QVERIFY(shortcuts.add(padShortcuts()));
        const QString custom2 = base + QStringLiteral("custom2/");
        // Near misses: another identity's, and one inside a folder of ours.
        const QString devF17 = ours(devId)[0];
        // This path starts with the whole path of our f17 entry, so matching by prefix would
        // wrongly remove it.
        const QString nested = base + appId + QStringLiteral("-f17/more/");
        // Appended after Tiklo's three entries, which leaves those in the middle with foreign
        // paths on both sides.
        setList(list() + QStringList{custom2, devF17, nested});
        setEntry(custom2, terminal);
        setEntry(devF17, notes);

        QVERIFY(shortcuts.remove());
        QCOMPARE(list(), QStringList({custom0, custom1, custom2, devF17, nested}));
        // Taking a path off the list doesn't clear its keys, so the stored values are checked
        // separately.
        for (const QString& path : ours(appId))
            QVERIFY2(isReset(path), qPrintable(path));
        QCOMPARE(entry(custom2), terminal);
        QCOMPARE(entry(devF17), notes);
        QCOMPARE(entry(custom0), terminal);
        QVERIFY(shortcuts.ourPaths().isEmpty());
        // Nothing of ours left: removing again changes nothing.
        QVERIFY(shortcuts.remove());
        // The second removal finds nothing, still reports success and leaves the order as it was.
        QCOMPARE(list(), QStringList({custom0, custom1, custom2, devF17, nested}));
    }

    void addingTwiceKeepsOneOfEach() {
        GnomeShortcuts shortcuts(appId, program);
        QVERIFY(shortcuts.add(padShortcuts()));
        QVERIFY(shortcuts.add(padShortcuts()));
        // A new object knows nothing of the earlier calls, so it has to recognise the entries from
        // what is stored.
        GnomeShortcuts again(appId, program);
        QVERIFY(again.add(padShortcuts()));
        QCOMPARE(list(), QStringList({custom0, custom1}) + ours(appId));
    }

    // Fewer keys than before: the others of ours go, nobody else's.
    void addingFewerRemovesTheRestOfOurs() {
        GnomeShortcuts shortcuts(appId, program);
        QVERIFY(shortcuts.add(padShortcuts()));
        // Only f17 is passed this time. add() treats its argument as the full set, so f18 and f19
        // leave the list and their keys are reset.
        QVERIFY(shortcuts.add(padShortcuts().mid(0, 1)));
        QCOMPARE(list(), QStringList({custom0, custom1, ours(appId)[0]}));
        QVERIFY(isReset(ours(appId)[1]));
        QVERIFY(isReset(ours(appId)[2]));
    }

    // The program moved: the command follows; a key the user chose stays.
    void aStaleCommandIsRewritten() {
        QVERIFY(GnomeShortcuts(appId, QStringLiteral("/old/place/tiklo")).add(padShortcuts()));
        const QString f18 = ours(appId)[1];
        // An entry as the user may have edited it: own name and key, but still the old program
        // path.
        setEntry(f18, {"My stop key", "/old/place/tiklo --action stop", "<Super>F5"});

        GnomeShortcuts moved(appId, QStringLiteral("/new/place/tiklo"));
        QVERIFY(moved.add(padShortcuts()));
        QCOMPARE(argvOf(ours(appId)[0]), QStringList({"/new/place/tiklo", "--action", "toggle"}));
        // Of the three keys only the command is replaced, while the name and the binding checked
        // next are the user's.
        QCOMPARE(argvOf(f18), QStringList({"/new/place/tiklo", "--action", "stop"}));
        QCOMPARE(entry(f18).name, QStringLiteral("My stop key"));
        QCOMPARE(entry(f18).binding, QStringLiteral("<Super>F5"));
        QCOMPARE(list(), QStringList({custom0, custom1}) + ours(appId));
    }

    // GNOME reads the command with GLib's shell-like parser: any path comes back whole.
    void theProgramIsQuotedForGlib_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/usr/bin/tiklo";
        QTest::newRow("spaces") << "/home/ada/My Apps/Tiklo.app/bin/tiklo";
        QTest::newRow("single quote") << "/home/o'brien/bin/tiklo";
        QTest::newRow("double quotes") << "/opt/\"quoted\" dir/tiklo";
        // These would be separators, expansions or wildcards in a shell and must all come back as
        // plain characters of one argument.
        QTest::newRow("shell characters") << "/tmp/a;b|c&d $(rm -rf x) `id` $HOME/t*o";
        // Covers a backslash before a letter and one before a space, where the parser could take
        // it for an escape and drop it.
        QTest::newRow("backslash") << "/tmp/back\\slash\\ dir/tiklo";
        QTest::newRow("leading dash and newline") << "/tmp/-x\nnext/tiklo";
        QTest::newRow("non-ASCII") << "/home/jürgen/Zeiterfassung/tiklo";
    }
    void theProgramIsQuotedForGlib() {
        QFETCH(QString, path);
        GnomeShortcuts shortcuts(appId, path);
        QVERIFY2(shortcuts.add(padShortcuts()), qPrintable(shortcuts.problem()));
        // Exactly three arguments must come back. A path with a space that wasn't quoted would
        // split into more, and a stray quote would give the unparsable marker.
        QCOMPARE(argvOf(ours(appId)[2]), QStringList({path, "--action", "toggle-floating"}));
    }

    // The settings daemon reads the command as an Exec line first, where '%' is a
    // field code: such a program is refused with a reason, and nothing is written.
    void aPercentSignInThePathIsRefused() {
        GnomeShortcuts shortcuts(appId, QStringLiteral("/home/ada/100% mine/tiklo"));
        QVERIFY(!shortcuts.add(padShortcuts()));
        QVERIFY2(shortcuts.problem().contains(QLatin1String("%")), qPrintable(shortcuts.problem()));
        // The refusal has to come before the first write, so neither the list nor the f17 entry
        // shows a trace of the attempt.
        QCOMPARE(list(), QStringList({custom0, custom1}));
        QVERIFY(isReset(ours(appId)[0]));
    }

    void theDevelopmentBuildHasItsOwn() {
        GnomeShortcuts release(appId, program);
        GnomeShortcuts dev(devId, QStringLiteral("/home/dev/build/src/tiklo"));
        QVERIFY(release.add(padShortcuts()));
        QVERIFY(dev.add(padShortcuts()));
        // Adding for one identity leaves the other's entries in place, so all eight paths are
        // listed, with the development ones last.
        QCOMPARE(list(), QStringList({custom0, custom1}) + ours(appId) + ours(devId));
        QCOMPARE(release.ourPaths(), ours(appId));
        QCOMPARE(dev.ourPaths(), ours(devId));
        QCOMPARE(argvOf(ours(devId)[1]).value(0), QStringLiteral("/home/dev/build/src/tiklo"));

        // Removing the development entries must not touch the release ones, although both kinds of
        // path begin with the same text.
        QVERIFY(dev.remove());
        QCOMPARE(list(), QStringList({custom0, custom1}) + ours(appId));
        QCOMPARE(argvOf(ours(appId)[1]), QStringList({program, "--action", "stop"}));
        QVERIFY(isReset(ours(devId)[1]));
    }

    // GSettings aborts the program on a schema it does not know: looked up first.
    void missingSchemasAreSaid_data() {
        QTest::addColumn<QString>("schemaXml"); // empty: no compiled schemas at all
        QTest::addColumn<QString>("missing");
        QTest::newRow("no schemas") << QString() << QString::fromLatin1(GnomeShortcuts::listSchema);
        QTest::newRow("another schema only")
            << QStringLiteral("<schemalist><schema id='org.example.other' path='/org/example/'>"
                              "<key name='x' type='s'><default>''</default></key>"
                              "</schema></schemalist>")
            << QString::fromLatin1(GnomeShortcuts::listSchema);
        // The list could be read here, but no entry could be written, so the problem has to name
        // the entry schema and not the list.
        QTest::newRow("the list without the entry schema")
            << QStringLiteral("<schemalist><schema id='%1' path='/org/gnome/settings-daemon/"
                              "plugins/media-keys/'><key name='custom-keybindings' type='as'>"
                              "<default>[]</default></key></schema></schemalist>")
                   .arg(QLatin1String(GnomeShortcuts::listSchema))
            << QString::fromLatin1(GnomeShortcuts::entrySchema);
        // Both schemas exist, but the second has only name and command. GSettings also aborts on
        // an unknown key, so finding the schema by its id isn't enough.
        QTest::newRow("an old entry schema without a binding")
            << QStringLiteral("<schemalist><schema id='%1' path='/org/gnome/settings-daemon/"
                              "plugins/media-keys/'><key name='custom-keybindings' type='as'>"
                              "<default>[]</default></key></schema><schema id='%2'>"
                              "<key name='name' type='s'><default>''</default></key>"
                              "<key name='command' type='s'><default>''</default></key>"
                              "</schema></schemalist>")
                   .arg(QLatin1String(GnomeShortcuts::listSchema),
                        QLatin1String(GnomeShortcuts::entrySchema))
            << QString::fromLatin1(GnomeShortcuts::entrySchema);
    }
    void missingSchemasAreSaid() {
        QFETCH(QString, schemaXml);
        QFETCH(QString, missing);
        QTemporaryDir dir;
        // Without XML the directory stays empty, which is the case of no compiled schemas.
        if (!schemaXml.isEmpty()) {
            QFile xml(dir.filePath(QStringLiteral("test.gschema.xml")));
            QVERIFY(xml.open(QIODevice::WriteOnly));
            xml.write(schemaXml.toUtf8());
            // Closing writes out buffered data, so the compiler started next reads the complete
            // file.
            xml.close();
            QCOMPARE(QProcess::execute(QStringLiteral("glib-compile-schemas"), {dir.path()}), 0);
        }
        // The third argument makes this object look for its schemas in the test's directory
        // instead of the installed ones.
        GnomeShortcuts shortcuts(appId, program, dir.path());
        QVERIFY(!shortcuts.isAvailable());
        QVERIFY2(shortcuts.problem().contains(missing), qPrintable(shortcuts.problem()));
        // After a failed lookup the calls must return failure or an empty list instead of reaching
        // GSettings, where the process would abort.
        QVERIFY(!shortcuts.add(padShortcuts()));
        QVERIFY(!shortcuts.remove());
        QVERIFY(shortcuts.ourPaths().isEmpty());
        QVERIFY(shortcuts.problem().contains(missing));
        // list() uses the installed schemas, so it shows that the real settings were left alone.
        QCOMPARE(list(), QStringList({custom0, custom1}));
    }

    // Without dconf GSettings keeps values in this process only, where no shortcut
    // would ever fire: said, not claimed as added. GLib picks its backend once per
    // process, so this runs in a child with the memory backend.
    void settingsKeptOnlyInMemoryAreSaid() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        child.setProcessEnvironment(env);
        // Runs this same program again. The argument leads main() into its short branch, so the
        // child doesn't start the test suite.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-once")});
        QVERIFY(child.waitForFinished(10000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        // main() returns 3 when add() reports failure, which tells a refusal from the 0 of a
        // successful add.
        QCOMPARE(child.exitCode(), 3);
        QCOMPARE(out, QStringLiteral("GNOME's settings can't be saved here (no dconf)"));
    }
};

int main(int argc, char** argv) {
    // Handled before DconfHome is created, so the child works with the environment its parent gave
    // it.
    if (argc == 2 && qstrcmp(argv[1], "--add-once") == 0) {
        QCoreApplication app(argc, argv);
        GnomeShortcuts shortcuts(appId, program);
        const bool added = shortcuts.add(padShortcuts());
        // Printed on success too, where the text may be empty. The parent trims the line ending
        // before it compares.
        std::fputs(qPrintable(shortcuts.problem() + QLatin1Char('\n')), stdout);
        return added ? 0 : 3;
    }
    // Created before the application and the test object and so destroyed after both, which keeps
    // it in place for as long as the tests use settings.
    DconfHome home;
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    TestGnomeShortcuts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gnome_shortcuts.moc"
