// The exported menu as hosts use it over the test session bus: the exporter on a
// connection of its own (as the app's), each host on another.
#include "TrayHost.h"
#include "platform/DBusMenuExporter.h"

#include <QBuffer>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <numeric>

namespace {
const QString menuPath = QStringLiteral("/MenuBar");
// Needed only where a test puts a call together itself instead of going through one of TrayHost's
// typed helpers.
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// A small real PNG, made in memory. The "icon" row of itemProperties calls this twice, for the
// item and for the expected value, so two calls have to give equal bytes.
QByteArray png() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Values and their D-Bus types: a bool where an int belongs is a fault a QVariant
// comparison alone would let through.
bool sameProperties(const QVariantMap& actual, const QVariantMap& expected) {
    // Equal maps have equal keys, so once this passes each lookup in the loop below finds an entry
    // and only the types are left to check. QVariant equality converts between numeric types, so a
    // toggle-state of true would pass here as equal to 1 and be caught by the loop.
    if (actual != expected) {
        qWarning() << "got" << actual << "expected" << expected;
        return false;
    }
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (actual.value(it.key()).metaType() != it->metaType()) {
            qWarning() << it.key() << "has type" << actual.value(it.key()).metaType().name();
            return false;
        }
    }
    return true;
}
} // namespace

// Drives one exporter from both ends: tests change `menu` and call exporter methods directly, then
// look at the result through a TrayHost, which reads layouts, sends events and counts signals over
// the bus. The exporter sees a change to `menu` only when its builder runs again, so a test first
// reads a layout to fix the starting state, then edits `menu`, then causes a rebuild. init() and
// cleanup() surround each data row, so nothing is carried from one row to the next.
class TestDBusMenu : public QObject {
    Q_OBJECT
private:
    QString ownerConnection;
    // QDBusConnection has no default constructor, so the member needs some name until init()
    // assigns the session bus connection.
    QDBusConnection ownerBus{QString()};
    // Edited freely by the tests. The builder returns a copy, so an edit reaches the exporter at
    // the next build and not before.
    QList<DBusMenuItem> menu; // what the builder returns
    // Counted inside the builder itself, which makes it an independent check on the exporter's own
    // builds().
    int builds = 0;
    QHash<QString, int> runs; // actions run, by key
    std::unique_ptr<DBusMenuExporter> exporter;
    std::unique_ptr<TrayHost> host;

    // The action captures the key by value, so it goes on counting under the key given here even
    // if the item's key or label is changed afterwards.
    DBusMenuItem item(const QString& key, const QString& label) {
        DBusMenuItem i;
        i.key = key;
        i.label = label;
        i.action = [this, key] { ++runs[key]; };
        return i;
    }
    // Keeps the action item() gave it, so a click that runs nothing shows the exporter refusing
    // separators, not an action that was missing. The default key is shared by all separators made
    // without one, which repeatedKeysGetIdsOfTheirOwn relies on.
    DBusMenuItem separator(const QString& key = QString()) {
        DBusMenuItem i = item(key, QString());
        i.separator = true;
        return i;
    }
    DBusMenuItem disabled(const QString& key, const QString& label) {
        DBusMenuItem i = item(key, label);
        // As with separators, the action stays in place, so only the exporter's check of `enabled`
        // can keep a click from counting.
        i.enabled = false;
        return i;
    }
    // Stop, a disabled Backdate, a separator, Quit.
    QList<DBusMenuItem> standardMenu() {
        return {item("stop", "Stop"), disabled("backdate", "Backdate"), separator("sep"),
                item("quit", "Quit")};
    }
    // Tests fill `menu` before calling this or change it afterwards, but the builder has not run
    // when it returns: buildsLazily expects the first build at the first read.
    void makeExporter() {
        exporter = std::make_unique<DBusMenuExporter>(ownerBus, menuPath, [this] {
            ++builds;
            return menu;
        });
        // The host addresses the exporter by the connection's unique bus name, so no well-known
        // name has to be registered.
        host = std::make_unique<TrayHost>(ownerBus.baseService(), menuPath);
    }
    // Item ids by key, read from the host's layout.
    QHash<QString, int> ids(TrayHost& h) {
        // Empty when the layout can't be read or its length differs from the exporter's items. A
        // lookup then gives 0, which is the root's id and not an invalid one, so callers that
        // could be misled check for it. With repeated keys the last item wins, so such menus have
        // to be read by position instead.
        QHash<QString, int> out;
        // Read before items(), since this read is what causes the first build; until then items()
        // is empty.
        const auto l = h.layout();
        if (!l)
            return out;
        const QList<DBusMenuItem> current = exporter->items();
        if (current.size() != l->root.children.size())
            return out;
        // Pairs the two lists by position, because the layout carries ids and properties but no
        // keys.
        for (qsizetype i = 0; i < current.size(); ++i)
            out.insert(current.at(i).key, l->root.children.at(i).id);
        return out;
    }
    // Tests compare this as well as a single key's count, so that an action run under the wrong
    // key is noticed too.
    int totalRuns() const {
        int n = 0;
        for (int r : runs)
            n += r;
        return n;
    }

private slots:
    void init() {
        static int n = 0;
        // connectToBus() hands back the existing connection when a name is already in use, so each
        // run of init() takes a new number to get a connection, and a unique bus name, of its own.
        ownerConnection = QStringLiteral("test-dbusmenu-owner-%1").arg(++n);
        ownerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, ownerConnection);
        QVERIFY(ownerBus.isConnected());
        // Tests that need another menu replace or edit this before makeExporter().
        menu = standardMenu();
        builds = 0;
        runs.clear();
    }
    // Runs after a failed test as well. The exporter goes while its connection is still open, and
    // the handle in ownerBus is replaced before disconnectFromBus(), because a connection closes
    // only when the last QDBusConnection referring to it is gone.
    void cleanup() {
        host.reset();
        exporter.reset();
        ownerBus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(ownerConnection);
    }

    void itemProperties_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("isSeparator");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QByteArray>("icon");
        QTest::addColumn<QVariantMap>("expected");
        // Held as a QVariant of type bool, since sameProperties() also compares types.
        const QVariant yes(true);
        // "enabled" and "visible" are expected even at their default values, while toggle and icon
        // entries are expected only on items that have them. Because whole maps are compared, an
        // extra property fails a row just as a missing one does.
        QTest::newRow("plain") << "Stop" << false << true << false << false << QByteArray()
                               << QVariantMap{
                                      {"label", "Stop"}, {"enabled", yes}, {"visible", yes}};
        // In this protocol a single underscore marks the access key and a doubled one stands for
        // itself. The label holds 1 + 1 + 2 underscores and has to arrive with 2 + 2 + 4.
        QTest::newRow("underscores doubled")
            << "Start_work_now__" << false << true << false << false << QByteArray()
            << QVariantMap{{"label", "Start__work__now____"}, {"enabled", yes}, {"visible", yes}};
        QTest::newRow("disabled") << "Backdate" << false << false << false << false << QByteArray()
                                  << QVariantMap{{"label", "Backdate"},
                                                 {"enabled", false},
                                                 {"visible", yes}};
        // The label is set on the item but must not be sent: a separator is described by its type
        // alone.
        QTest::newRow("separator")
            << "ignored" << true << true << false << false << QByteArray()
            << QVariantMap{{"type", "separator"}, {"enabled", yes}, {"visible", yes}};
        QTest::newRow("checked") << "Pad display" << false << true << true << true << QByteArray()
                                 << QVariantMap{{"label", "Pad display"},
                                                {"enabled", yes},
                                                {"visible", yes},
                                                {"toggle-type", "checkmark"},
                                                {"toggle-state", 1}};
        // An unchecked item still carries toggle-state, as the int 0. Only an item that is not
        // checkable leaves both toggle entries out.
        QTest::newRow("unchecked")
            << "Pad display" << false << true << true << false << QByteArray()
            << QVariantMap{{"label", "Pad display"},
                           {"enabled", yes},
                           {"visible", yes},
                           {"toggle-type", "checkmark"},
                           {"toggle-state", 0}};
        QTest::newRow("icon") << "Update" << false << true << false << false << png()
                              << QVariantMap{{"label", "Update"},
                                             {"enabled", yes},
                                             {"visible", yes},
                                             {"icon-data", png()}};
    }
    // Each kind of item, between two others, as GetLayout gives it.
    void itemProperties() {
        QFETCH(QString, label);
        QFETCH(bool, isSeparator);
        QFETCH(bool, enabled);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(QByteArray, icon);
        QFETCH(QVariantMap, expected);
        DBusMenuItem tested = item("tested", label);
        tested.separator = isSeparator;
        tested.enabled = enabled;
        tested.checkable = checkable;
        tested.checked = checked;
        tested.iconPng = icon;
        // The neighbours make sure that an item's properties come from the right position and not
        // from the start or the end of the list.
        menu = {item("first", "First"), tested, item("last", "Last")};
        makeExporter();

        const auto l = host->layout();
        QVERIFY2(l, qPrintable(host->lastError()));
        QCOMPARE(l->root.id, 0);
        // Passing "submenu" is how the root tells hosts that it has children to show.
        QVERIFY(sameProperties(l->root.properties, {{"children-display", "submenu"}}));
        QCOMPARE(l->root.children.size(), 3);
        // Starts with the root's id, so a child that reused 0 would fail the same check as two
        // children sharing an id.
        QSet<int> seen{0};
        for (const TrayHost::MenuNode& child : l->root.children) {
            QVERIFY(child.id > 0);
            QVERIFY(!seen.contains(child.id));
            seen.insert(child.id);
            QVERIFY(child.children.isEmpty());
        }
        QCOMPARE(l->root.children.at(0).properties.value("label"), QVariant("First"));
        QVERIFY(sameProperties(l->root.children.at(1).properties, expected));
        // GetProperty and GetGroupProperties agree with the layout.
        const int id = l->root.children.at(1).id;
        // The same id is asked for through the other two calls, so the three ways of reading an
        // item can't drift apart unnoticed.
        const auto group = host->groupProperties({id});
        QVERIFY(group);
        QCOMPARE(group->size(), 1);
        QVERIFY(sameProperties(group->first().second, expected));
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const auto one = host->menuProperty(id, it.key());
            QVERIFY(one);
            QCOMPARE(*one, *it);
        }
    }

    void layoutRequests_data() {
        QTest::addColumn<QString>("parent"); // "root", or a key, or "unknown"/"negative"
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("children");     // -1: an error answer
        QTest::addColumn<QStringList>("keys"); // of each item's properties
        // In alphabetical order, because layoutRequests sorts the names it received before
        // comparing.
        const QStringList all{"enabled", "label", "visible"};
        QTest::newRow("everything") << "root" << -1 << QStringList() << 4 << all;
        // Depth 0 asks for the parent alone, so no children come back and the keys column goes
        // unused in this row.
        QTest::newRow("depth 0") << "root" << 0 << QStringList() << 0 << all;
        QTest::newRow("depth 1") << "root" << 1 << QStringList() << 4 << all;
        // A negative depth other than -1 is expected to mean "no limit" as well, not to be
        // refused.
        QTest::newRow("odd negative depth") << "root" << -7 << QStringList() << 4 << all;
        QTest::newRow("huge depth") << "root" << 1000000 << QStringList() << 4 << all;
        QTest::newRow("labels only")
            << "root" << -1 << QStringList{"label"} << 4 << QStringList{"label"};
        // Unknown names are passed over without an error; the known one beside them is still
        // answered.
        QTest::newRow("unknown names")
            << "root" << -1 << QStringList{"x-nothing", "label"} << 4 << QStringList{"label"};
        QTest::newRow("an item") << "stop" << -1 << QStringList() << 0 << all;
        QTest::newRow("an item, label only")
            << "stop" << 1 << QStringList{"label"} << 0 << QStringList{"label"};
        QTest::newRow("unknown id") << "unknown" << -1 << QStringList() << -1 << QStringList();
        QTest::newRow("negative id") << "negative" << -1 << QStringList() << -1 << QStringList();
    }
    void layoutRequests() {
        QFETCH(QString, parent);
        QFETCH(int, depth);
        QFETCH(QStringList, names);
        QFETCH(int, children);
        QFETCH(QStringList, keys);
        makeExporter();
        // Also causes the first build, so the request under test reads a menu that already exists.
        const QHash<QString, int> known = ids(*host);
        // Rows are written before any ids exist, so they name a parent by key and the number is
        // looked up here. The two bad ids are fixed: 9999 is far above what a four-item menu hands
        // out, and -2 is below the root.
        const int parentId = parent == QLatin1String("root")       ? 0
                             : parent == QLatin1String("unknown")  ? 9999
                             : parent == QLatin1String("negative") ? -2
                                                                   : known.value(parent);
        const auto l = host->layout(parentId, depth, names);
        if (children < 0) {
            QVERIFY(!l);
            QCOMPARE(host->lastError(), QStringLiteral("com.canonical.dbusmenu.UnknownId"));
            QVERIFY(host->layout()); // and the menu goes on answering
            return;
        }
        QVERIFY2(l, qPrintable(host->lastError()));
        // A layout carries the revision it was read at, which lets a host match it with the one in
        // LayoutUpdated.
        QCOMPARE(l->revision, exporter->revision());
        QCOMPARE(l->root.id, parentId);
        QCOMPARE(l->root.children.size(), children);
        // Takes the item to inspect from the root's first child, or from the root of the answer
        // when the item itself was the parent. value(0) gives an empty node when depth 0 brought
        // no children, where at(0) would be out of range; the next condition then skips that node.
        const TrayHost::MenuNode& stop = parentId == 0 ? l->root.children.value(0) : l->root;
        if (parentId != 0 || children > 0) {
            QStringList got = stop.properties.keys();
            got.sort();
            QCOMPARE(got, keys);
        }
        if (parentId == 0 && !names.isEmpty())
            QVERIFY(l->root.properties.isEmpty()); // children-display was not asked for
    }

    void idsFollowKeys() {
        menu = {item("a", "A"), item("b", "B"), item("c", "C")};
        makeExporter();
        const QHash<QString, int> first = ids(*host);
        QCOMPARE(first.size(), 3);

        // Reordered, relabelled, one gone, one new.
        menu = {item("c", "C"), item("x", "X"), item("a", "A again")};
        exporter->refresh();
        const QHash<QString, int> second = ids(*host);
        // The item moved from first place to last and got a new label, yet keeps its id: only the
        // key decides.
        QCOMPARE(second.value("a"), first.value("a"));
        QCOMPARE(second.value("c"), first.value("c"));
        QVERIFY(second.value("x") > 0);
        // The new item must not take over the id of the removed "b", or a host still showing the
        // first layout would run "x" when "b" is clicked. Comparing with all three old ids covers
        // "a" and "c" too.
        QVERIFY(!QList<int>(first.values()).contains(second.value("x")));

        // A key that comes back gets its old id again.
        menu = {item("a", "A"), item("b", "B")};
        exporter->refresh();
        const QHash<QString, int> third = ids(*host);
        QCOMPARE(third.value("b"), first.value("b"));

        // An id held from the first layout still reaches its key's item.
        QCOMPARE(host->event(first.value("b")).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(runs.value("b"), 1);
        QCOMPARE(totalRuns(), 1);
    }

    void repeatedKeysGetIdsOfTheirOwn() {
        // Two pairs of equal keys: the separators, made without a key, and the two "x" items.
        menu = {item("stop", "Stop"), separator(), item("x", "X"), separator(), item("x", "X2")};
        makeExporter();
        const auto l = host->layout();
        QVERIFY(l);
        // Ids are gathered by position, since the ids() helper would fold items with equal keys
        // into one entry.
        QSet<int> distinct;
        for (const auto& child : l->root.children)
            distinct.insert(child.id);
        QCOMPARE(distinct.size(), 5);
        // With an unchanged menu, repeated keys have to get the same ids in the same places, or a
        // rebuild would look like a change to hosts.
        exporter->refresh();
        const auto again = host->layout();
        QVERIFY(again);
        for (qsizetype i = 0; i < 5; ++i)
            QCOMPARE(again->root.children.at(i).id, l->root.children.at(i).id);
        // The second "x" runs its own action (both count under "x"), once.
        QCOMPARE(host->event(l->root.children.at(4).id).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(runs.value("x"), 1);
    }

    void buildsLazily() {
        makeExporter();
        QCOMPARE(builds, 0);
        // items() reports what was last built and does not build by itself.
        QVERIFY(exporter->items().isEmpty());
        QVERIFY(host->layout());
        QCOMPARE(builds, 1);
        QCOMPARE(exporter->items().size(), 4);
        QVERIFY(host->layout());
        // An empty id list asks for every item, so this is a full read too, and it must not cost a
        // build.
        QVERIFY(host->groupProperties({}));
        QCOMPARE(builds, 1); // reading the layout does not rebuild it
        // Opening the root is the one host call here that rebuilds an existing menu. The answer is
        // false because the new build equals the old.
        QCOMPARE(host->aboutToShow(0), std::optional<bool>(false));
        QCOMPARE(builds, 2);
    }

    // The builder runs for a refresh, a host's opening and the first read; reading
    // what was built runs it no more, and the count says so.
    void buildsAreCounted() {
        makeExporter();
        QCOMPARE(exporter->builds(), quint64(0));
        QVERIFY(host->layout());
        QCOMPARE(exporter->builds(), quint64(1));
        // This reads the layout once more, and the count checked below stays at 1 despite it.
        const int stop = ids(*host).value("stop");
        QVERIFY(host->groupProperties({}));
        QVERIFY(host->menuProperty(stop, QStringLiteral("label")));
        QCOMPARE(exporter->builds(), quint64(1));
        exporter->refresh();
        QCOMPARE(exporter->builds(), quint64(2));
        // Traced through: 0 after construction, 1 after the first read, 2 after refresh(), 3 after
        // this opening, even though the last two found nothing new.
        QCOMPARE(host->aboutToShow(0), std::optional<bool>(false));
        QCOMPARE(exporter->builds(), quint64(3));
        QCOMPARE(exporter->builds(), quint64(builds));
    }

    void aRefreshFromTheBuilderIsIgnored() {
        // The builder reaches the exporter through the member, so that must already be assigned
        // when it runs. This holds because construction does not call the builder.
        exporter = std::make_unique<DBusMenuExporter>(ownerBus, menuPath, [this] {
            ++builds;
            exporter->refresh();
            return menu;
        });
        exporter->refresh();
        // Without the guard the inner refresh() would call the builder again without end. The
        // count of 1 also shows that the inner call is dropped, not put off until the outer one is
        // done.
        QCOMPARE(builds, 1);
        // A second outer refresh() has to build again, so the guard must be lifted once a build
        // ends.
        exporter->refresh();
        QCOMPARE(builds, 2);
    }

    void aboutToShowReportsChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changes");
        QTest::newRow("nothing") << "nothing" << false;
        // Hosts never see the action, so replacing it alone must not make them fetch the layout
        // again.
        QTest::newRow("another action") << "action" << false;
        QTest::newRow("label") << "label" << true;
        QTest::newRow("enabled") << "enabled" << true;
        QTest::newRow("checkable") << "checkable" << true;
        QTest::newRow("checked") << "checked" << true;
        QTest::newRow("becomes a separator") << "separator" << true;
        QTest::newRow("icon") << "icon" << true;
        // Nothing visible changes, but a new key brings a new id, and hosts need that id for their
        // clicks.
        QTest::newRow("key") << "key" << true;
        QTest::newRow("order") << "order" << true;
        QTest::newRow("item added") << "added" << true;
        QTest::newRow("item removed") << "removed" << true;
    }
    // AboutToShow of the root rebuilds, and says (and signals) a change only when
    // hosts would show something else.
    void aboutToShowReportsChanges() {
        QFETCH(QString, change);
        QFETCH(bool, changes);
        menu = standardMenu();
        // Makes the "checked" row meaningful: without a toggle on the item, its checked state
        // would not be sent and nothing would differ.
        menu[0].checkable = true;
        makeExporter();
        // Must come before the edit. If the first build happened afterwards, it would already
        // contain the change and there would be nothing to compare it with.
        const auto before = host->layout();
        QVERIFY(before);
        QSignalSpy shown(exporter.get(), &DBusMenuExporter::aboutToShow);

        if (change == QLatin1String("action"))
            menu[0].action = [] {};
        else if (change == QLatin1String("label"))
            menu[0].label = QStringLiteral("Stop now");
        else if (change == QLatin1String("enabled"))
            menu[1].enabled = true;
        else if (change == QLatin1String("checkable"))
            menu[3].checkable = true;
        else if (change == QLatin1String("checked"))
            menu[0].checked = true;
        else if (change == QLatin1String("separator"))
            menu[3].separator = true;
        else if (change == QLatin1String("icon"))
            menu[3].iconPng = png();
        else if (change == QLatin1String("key"))
            menu[3].key = QStringLiteral("exit");
        else if (change == QLatin1String("order"))
            std::swap(menu[0], menu[3]);
        else if (change == QLatin1String("added"))
            menu.append(item("update", "Update"));
        else if (change == QLatin1String("removed"))
            menu.removeLast();

        QCOMPARE(host->aboutToShow(0), std::optional<bool>(changes));
        // The exporter's aboutToShow signal marks an opening, so it comes once whether or not the
        // menu changed.
        QCOMPARE(shown.count(), 1);
        // Signals reach the host's connection asynchronously, so sync() goes before the counts;
        // otherwise a zero might only mean that the signal had not arrived yet.
        host->sync();
        QCOMPARE(host->signalCount("LayoutUpdated"), changes ? 1 : 0);
        // Even a change to a single property is announced as a new layout, never as a property
        // update.
        QCOMPARE(host->signalCount("ItemsPropertiesUpdated"), 0);
        QCOMPARE(exporter->signalsSent(), quint64(changes ? 1 : 0));
        // The revision moves by exactly one for a change and stays put otherwise, so a host can
        // tell from it whether its copy is current.
        const uint revision = before->revision + (changes ? 1 : 0);
        QCOMPARE(exporter->revision(), revision);
        // The second argument is the parent whose subtree changed: 0, the whole menu.
        if (changes)
            QCOMPARE(host->lastArguments("LayoutUpdated"), (QVariantList{revision, 0}));
        const auto after = host->layout();
        QVERIFY(after);
        QCOMPARE(after->revision, revision);

        // Opening it again with nothing new says so.
        QCOMPARE(host->aboutToShow(0), std::optional<bool>(false));
        QCOMPARE(shown.count(), 2);
        host->sync();
        QCOMPARE(host->signalCount("LayoutUpdated"), changes ? 1 : 0);
    }

    void aboutToShowOfAnItem_data() {
        QTest::addColumn<int>("id"); // 0: the id of "stop"
        QTest::newRow("an item") << 0;
        QTest::newRow("unknown") << 9999;
        QTest::newRow("negative") << -1;
    }
    void aboutToShowOfAnItem() {
        QFETCH(int, id);
        makeExporter();
        // The real id exists only once there is an exporter, so the row's 0 is replaced here. The
        // read also fixes the old label before it is changed below.
        if (id == 0)
            id = ids(*host).value("stop");
        QSignalSpy shown(exporter.get(), &DBusMenuExporter::aboutToShow);
        menu[0].label = QStringLiteral("Changed");
        // The label did change, but opening a mere item does not rebuild, so the answer is false
        // and no signal goes out.
        QCOMPARE(host->aboutToShow(id), std::optional<bool>(false));
        host->sync();
        QCOMPARE(shown.count(), 0);
        QCOMPARE(host->signalCount("LayoutUpdated"), 0);
    }

    void aboutToShowGroup() {
        makeExporter();
        const int stop = ids(*host).value("stop");
        QSignalSpy shown(exporter.get(), &DBusMenuExporter::aboutToShow);
        // The answer is a pair: ids whose menu changed, then ids that don't exist. A known item
        // such as "stop" is in neither list.
        auto answer = host->aboutToShowGroup({0, stop, 9999, 0});
        QVERIFY(answer);
        QCOMPARE(answer->first, QList<int>());
        QCOMPARE(answer->second, QList<int>{9999});

        menu[0].label = QStringLiteral("Changed");
        answer = host->aboutToShowGroup({stop, 0, -4});
        QVERIFY(answer);
        // The changed label belongs to "stop", yet it is the root that is reported, since its list
        // of children is what has to be read again.
        QCOMPARE(answer->first, QList<int>{0});
        QCOMPARE(answer->second, QList<int>{-4});
        // One for each call, so the root named twice in the first group was opened only once.
        QCOMPARE(shown.count(), 2);
        host->sync();
        QCOMPARE(host->signalCount("LayoutUpdated"), 1);
    }

    void refreshSignalsOnlyOnChange() {
        makeExporter();
        // Has the first build done, so that the refresh() below is compared with a menu hosts have
        // already read.
        QVERIFY(host->layout());
        QSignalSpy shown(exporter.get(), &DBusMenuExporter::aboutToShow);
        exporter->refresh();
        host->sync();
        QCOMPARE(host->signalCount("LayoutUpdated"), 0);

        menu[0].label = QStringLiteral("Stop at 17:00");
        exporter->refresh();
        // The second refresh() finds the label already taken up, so the two together send one
        // signal.
        exporter->refresh();
        host->sync();
        QCOMPARE(host->signalCount("LayoutUpdated"), 1);
        QCOMPARE(exporter->signalsSent(), quint64(1));
        QCOMPARE(exporter->items().first().label, QStringLiteral("Stop at 17:00"));
        QCOMPARE(shown.count(), 0); // only a host opening the menu counts as showing
        const auto l = host->layout();
        QVERIFY(l);
        QCOMPARE(l->root.children.first().properties.value("label"), QVariant("Stop at 17:00"));
    }

    // The click's action must not run inside the D-Bus call: a call on the exporter's
    // own connection is delivered synchronously within call(), so an action run from
    // the handler would run before call() returns.
    void aClickRunsAfterTheCallReturned() {
        makeExporter();
        const int stop = ids(*host).value("stop");
        bool returned = false;
        bool ranAfterReturn = false;
        // Captures locals by reference and stays in `menu` after the test ends, so it has to have
        // run before this function returns. The QTRY_COMPARE below waits for it.
        menu[0].action = [&] {
            ++runs["stop"];
            ranAfterReturn = returned;
        };
        // The exporter still holds the action from the first build; this makes it take the new
        // one.
        exporter->refresh();

        QDBusMessage click = QDBusMessage::createMethodCall(ownerBus.baseService(), menuPath,
                                                            menuInterface, QStringLiteral("Event"));
        // The arguments have to match the signature isvu: the QDBusVariant makes the data a
        // variant instead of a plain int, and uint(0) gives the timestamp its unsigned type.
        click << stop << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
              << uint(0);
        const QDBusMessage reply = ownerBus.call(click);
        returned = true;
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // No event loop has run since the call, so a count of 1 here would mean that the action
        // ran inside the handler.
        QCOMPARE(runs.value("stop"), 0);
        QTRY_COMPARE(runs.value("stop"), 1);
        QVERIFY(ranAfterReturn);
        // Gives a second, unwanted run the chance to show itself before the count is read again.
        host->sync();
        QCOMPARE(runs.value("stop"), 1);
    }

    void eachClickRunsOnce() {
        makeExporter();
        const int stop = ids(*host).value("stop");
        QCOMPARE(host->event(stop).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(runs.value("stop"), 1);
        host->sync();
        QCOMPARE(runs.value("stop"), 1);
        // The data and the timestamp differ from the first click and must make no difference to
        // what runs.
        QCOMPARE(host->event(stop, QStringLiteral("clicked"), QVariant(QString()), 12345).type(),
                 QDBusMessage::ReplyMessage);
        host->sync();
        QCOMPARE(runs.value("stop"), 2);
        QCOMPARE(totalRuns(), 2);
    }

    void eventsThatRunNothing_data() {
        QTest::addColumn<QString>("target"); // a key, or "unknown", "negative", "root"
        QTest::addColumn<QString>("eventId");
        QTest::newRow("unknown id") << "unknown"
                                    << "clicked";
        QTest::newRow("negative id") << "negative"
                                     << "clicked";
        QTest::newRow("the root") << "root"
                                  << "clicked";
        QTest::newRow("removed item") << "gone"
                                      << "clicked";
        // This row and the next aim at items that do have an action, so the refusal has to come
        // from their state.
        QTest::newRow("disabled item") << "backdate"
                                       << "clicked";
        QTest::newRow("separator") << "sep"
                                   << "clicked";
        QTest::newRow("no action") << "noaction"
                                   << "clicked";
        QTest::newRow("hovered") << "stop"
                                 << "hovered";
        QTest::newRow("opened") << "stop"
                                << "opened";
        QTest::newRow("closed") << "stop"
                                << "closed";
        QTest::newRow("empty event") << "stop"
                                     << "";
        // The event name has to match exactly, including case.
        QTest::newRow("wrong case") << "stop"
                                    << "Clicked";
        QTest::newRow("unknown event") << "stop"
                                       << "x-double-clicked";
    }
    void eventsThatRunNothing() {
        QFETCH(QString, target);
        QFETCH(QString, eventId);
        menu.append(item("gone", "Gone"));
        DBusMenuItem silent = item("noaction", "Nothing");
        // There is nothing to call here, so a click has to be answered without trying.
        silent.action = nullptr;
        menu.append(silent);
        makeExporter();
        // Taken while "gone" is still in the menu, which is how the test comes to hold the id of
        // an item that is removed next.
        const QHash<QString, int> known = ids(*host);
        menu.removeIf([](const DBusMenuItem& i) { return i.key == QLatin1String("gone"); });
        exporter->refresh();

        const int id = target == QLatin1String("unknown")    ? 9999
                       : target == QLatin1String("negative") ? -7
                       : target == QLatin1String("root")     ? 0
                                                             : known.value(target);
        // A key missing from the table gives 0, which would quietly turn the row into another
        // click on the root.
        QVERIFY(target == QLatin1String("root") || id != 0);
        const QDBusMessage reply = host->event(id, eventId);
        // Event reports no error even for an unknown id; only the group form lists such ids, as
        // eventGroup shows.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        host->sync();
        QCOMPARE(totalRuns(), 0);
        QVERIFY(host->layout()); // still answering
    }

    void eventGroup() {
        menu.append(item("gone", "Gone"));
        makeExporter();
        // Read before "gone" is removed, so the group can name an id that was valid once.
        const QHash<QString, int> known = ids(*host);
        menu.removeLast();
        exporter->refresh();

        const int stop = known.value("stop");
        const int gone = known.value("gone");
        // Seven events with seven outcomes: the first runs, and the next two name ids not in the
        // menu. The other four hit a disabled item, a separator, an event other than a click, and
        // the root; they run nothing but are not errors.
        const auto errors = host->eventGroup({{stop, "clicked", 0, 1},
                                              {9999, "clicked", 0, 2},
                                              {gone, "clicked", 0, 3},
                                              {known.value("backdate"), "clicked", 0, 4},
                                              {known.value("sep"), "clicked", 0, 5},
                                              {stop, "hovered", 0, 6},
                                              {0, "clicked", 0, 7}});
        QVERIFY2(errors, qPrintable(host->lastError()));
        // In the order of the events. A removed item counts as unknown although its id is kept for
        // its key.
        QCOMPARE(*errors, (QList<int>{9999, gone}));
        QTRY_COMPARE(runs.value("stop"), 1);
        host->sync();
        QCOMPARE(totalRuns(), 1);

        // A flood of clicks is refused whole, not run thousands of times.
        QList<TrayHost::MenuEvent> flood(5000, {stop, "clicked", 0, 0});
        QVERIFY(!host->eventGroup(flood));
        QCOMPARE(host->lastError(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        host->sync();
        // Still the one run from the first group, so not even the leading events of the refused
        // group were carried out.
        QCOMPARE(totalRuns(), 1);
    }

    void getProperty_data() {
        QTest::addColumn<QString>("target"); // a key, "root" or "unknown"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected"); // invalid: an error answer
        QTest::newRow("label") << "stop"
                               << "label" << QVariant("Stop__now");
        QTest::newRow("enabled") << "stop"
                                 << "enabled" << QVariant(true);
        QTest::newRow("disabled") << "backdate"
                                  << "enabled" << QVariant(false);
        QTest::newRow("separator type") << "sep"
                                        << "type" << QVariant("separator");
        QTest::newRow("root") << "root"
                              << "children-display" << QVariant("submenu");
        // An item that exists but lacks the property gives an error answer, not an empty value.
        QTest::newRow("separator label") << "sep"
                                         << "label" << QVariant();
        QTest::newRow("unknown property") << "stop"
                                          << "x-secret" << QVariant();
        // The item has no toggle at all, which has to be told apart from an unchecked one
        // answering 0.
        QTest::newRow("not checkable") << "stop"
                                       << "toggle-state" << QVariant();
        QTest::newRow("unknown id") << "unknown"
                                    << "label" << QVariant();
        QTest::newRow("root label") << "root"
                                    << "label" << QVariant();
    }
    void getProperty() {
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        // The underscore shows that a single property is escaped just as in the layout: "Stop_now"
        // is read back as "Stop__now".
        menu[0].label = QStringLiteral("Stop_now");
        makeExporter();
        const QHash<QString, int> known = ids(*host);
        const int id = target == QLatin1String("root")      ? 0
                       : target == QLatin1String("unknown") ? 4242
                                                            : known.value(target);
        const auto value = host->menuProperty(id, name);
        if (!expected.isValid()) {
            QVERIFY(!value);
            QVERIFY(!host->lastError().isEmpty());
            return;
        }
        QVERIFY2(value, qPrintable(host->lastError()));
        // Checked apart from the value, because comparing the variants alone would let an int pass
        // for a bool.
        QCOMPARE(value->metaType(), expected.metaType());
        QCOMPARE(*value, expected);
    }

    void groupProperties() {
        makeExporter();
        const QHash<QString, int> known = ids(*host);
        const int stop = known.value("stop");
        const int sep = known.value("sep");

        // Answers come in the order in which ids were first asked for: "stop", then "sep". The
        // second "stop" and the two unknown ids add nothing.
        const auto some = host->groupProperties(
            {stop, 9999, sep, stop, -1}, {QStringLiteral("label"), QStringLiteral("enabled")});
        QVERIFY(some);
        QCOMPARE(some->size(), 2); // unknown ids left out, repeats answered once
        QCOMPARE(some->at(0).first, stop);
        QVERIFY(sameProperties(some->at(0).second, {{"label", "Stop"}, {"enabled", true}}));
        QCOMPARE(some->at(1).first, sep);
        // Both names were asked for, but a separator has no label to give.
        QVERIFY(sameProperties(some->at(1).second, {{"enabled", true}}));

        const auto all = host->groupProperties({});
        QVERIFY(all);
        // The four items without the root, which is left out when no ids are named.
        QCOMPARE(all->size(), 4);
        QCOMPARE(all->at(3).second.value("label"), QVariant("Quit"));

        QList<int> many(100000);
        // Fills the list with -50000 to 49999. The root's id 0 is among them, so the refusal is of
        // the request as a whole and not because no id was known.
        std::iota(many.begin(), many.end(), -50000);
        QVERIFY(!host->groupProperties(many));
        QVERIFY(!host->aboutToShowGroup(many));
        QVERIFY(host->groupProperties({stop})); // still answering
    }

    void interfaceProperties() {
        makeExporter();
        const QVariantMap all = host->menuInterfaceProperties();
        QVERIFY2(!all.isEmpty(), qPrintable(host->lastError()));
        // The version is written 3u because its D-Bus type is unsigned and sameProperties() would
        // reject an int.
        QVERIFY(sameProperties(all, {{"Version", 3u},
                                     {"TextDirection", "ltr"},
                                     {"Status", "normal"},
                                     {"IconThemePath", QStringList()}}));

        // Hosts may rely on the introspection data to learn the interface, so the nested
        // signatures in it are checked as text: a layout is an id, a property map and a list of
        // variants holding the children.
        const QString xml =
            host->call(menuPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                       QStringLiteral("Introspect"))
                .arguments()
                .value(0)
                .toString();
        // Each fragment is also the failure message, so a failed run names the one that was not
        // found.
        for (const char* part :
             {"<interface name=\"com.canonical.dbusmenu\">",
              "<arg name=\"layout\" type=\"(ia{sv}av)\" direction=\"out\"/>",
              "<arg name=\"events\" type=\"a(isvu)\" direction=\"in\"/>",
              "<method name=\"AboutToShowGroup\">", "<signal name=\"ItemsPropertiesUpdated\">",
              "<signal name=\"LayoutUpdated\">"})
            QVERIFY2(xml.contains(QLatin1String(part)), part);
    }

    void twoHostsAtOnce() {
        makeExporter();
        // A second host with signal counts of its own, reading the same exported menu.
        TrayHost other(ownerBus.baseService(), menuPath);
        const QHash<QString, int> known = ids(*host);
        const auto seen = other.layout();
        QVERIFY(seen);
        QCOMPARE(seen->root.children.size(), 4);

        menu[0].label = QStringLiteral("Stop at 17:00");
        exporter->refresh();
        host->sync();
        other.sync();
        QCOMPARE(host->signalCount("LayoutUpdated"), 1);
        QCOMPARE(other.signalCount("LayoutUpdated"), 1);
        // Ids and revisions belong to the exporter and not to a host, so both have to see the same
        // number.
        QCOMPARE(other.layout()->revision, host->layout()->revision);

        QCOMPARE(host->event(known.value("stop")).type(), QDBusMessage::ReplyMessage);
        // Uses an id that the first host read. Each host's click counts separately, which gives
        // two runs.
        QCOMPARE(other.event(known.value("stop")).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(runs.value("stop"), 2);
        host->sync();
        other.sync();
        QCOMPARE(totalRuns(), 2);
    }

    void malformedCallsAreRefused_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        // Well formed, so the rows that use it fail for the one argument they get wrong.
        const QVariant data = QVariant::fromValue(QDBusVariant(0));
        QTest::newRow("layout with a string id")
            << "GetLayout" << QVariantList{"0", -1, QStringList()};
        QTest::newRow("layout without names") << "GetLayout" << QVariantList{0, -1};
        QTest::newRow("event with a string id")
            << "Event" << QVariantList{"1", "clicked", data, 0u};
        QTest::newRow("event without data") << "Event" << QVariantList{1, "clicked"};
        // An array of plain ints where an array of (isvu) structs belongs.
        QTest::newRow("event group of ints")
            << "EventGroup" << QVariantList{QVariant::fromValue(QList<int>{1, 2})};
        QTest::newRow("about to show a string") << "AboutToShow" << QVariantList{"0"};
        QTest::newRow("unknown method") << "Explode" << QVariantList{};
    }
    void malformedCallsAreRefused() {
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        makeExporter();
        QVERIFY(host->layout());
        const QDBusMessage reply = host->call(menuPath, menuInterface, method, args);
        // Wrong types and missing arguments have to be turned down before anything is run, as the
        // zero total below confirms.
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        host->sync();
        QCOMPARE(totalRuns(), 0);
        QVERIFY(host->layout());
    }

    void destroyingTheExporterLeavesTheBus() {
        makeExporter();
        const int stop = ids(*host).value("stop");
        // A click queued just before the exporter goes never runs afterwards.
        QDBusMessage click = QDBusMessage::createMethodCall(ownerBus.baseService(), menuPath,
                                                            menuInterface, QStringLiteral("Event"));
        click << stop << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
              << uint(0);
        // The answer is back, but no event loop has run since, so the action is still waiting when
        // the exporter is destroyed on the next line.
        QCOMPARE(ownerBus.call(click).type(), QDBusMessage::ReplyMessage);
        exporter.reset();
        // With the exporter gone its path no longer answers, though the connection itself is still
        // open.
        QVERIFY(!host->layout());
        QCOMPARE(totalRuns(), 0);
    }
};

// A QCoreApplication is enough, since QImage can write a PNG without a GUI application; the tests
// need a session bus but no display.
QTEST_GUILESS_MAIN(TestDBusMenu)
#include "tst_dbusmenu.moc"
