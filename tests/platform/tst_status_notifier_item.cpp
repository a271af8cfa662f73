// The tray item on the test session bus, as a panel sees it: the item on a
// connection of its own (as the app's), the watcher and the host each on theirs.
#include "TrayHost.h"
#include "TrayWatcher.h"
#include "platform/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
// Goes to the constructor of the items made here; the Id row in properties_data expects it back
// unchanged.
const QString appId = QStringLiteral("app.tiklo.Tiklo.test");

// Every pixel different, with alpha from clear to opaque.
QImage pattern(int size, QImage::Format format) {
    // Drawn in ARGB32, where setPixel stores the qRgba value as it is. Since 11 and 7 are odd, red
    // and green do not repeat within 256 columns or rows: at x = 43, red is 473 - 256 = 217. Alpha
    // is 255 at (15, 17) and wraps to 0 at (16, 16).
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y,
                           qRgba(x * 11 % 256, y * 7 % 256, (x + y) * 5 % 256,
                                 format == QImage::Format_ARGB32 ? (x * y) % 256 : 255));
    }
    // For RGB32 the alpha was already written as 255, so the conversion loses no colour and the
    // result can be compared with what the host reads.
    return image.convertToFormat(format);
}

// A new QImage has undefined pixels, so the fill must come before any use. With RGB32 the pixels
// come out opaque.
QImage filled(QColor color, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(22, 22, format);
    image.fill(color);
    return image;
}

// Takes the text after the last hyphen: "org.kde.StatusNotifierItem-4711-2" gives 2. A tail that
// is not a number gives 0, which the name pattern in registersWithTheWatcher rules out for a real
// item.
int numberOf(const QString& service) {
    return service.section(QLatin1Char('-'), -1).toInt();
}
} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every case starts
// with a fresh connection and watcher but no item. A test calls makeItem, changes the item through
// its setters or the host, and checks what comes back over the bus. Replies and signals arrive
// through the event loop, hence the QTRY macros and host->sync() before counts are compared.
class TestStatusNotifierItem : public QObject {
    Q_OBJECT
private:
    // The name under which Qt keeps the item's connection; cleanup needs it to disconnect.
    QString itemConnection;
    // QDBusConnection has no default constructor, so this starts as a handle to no connection
    // until init replaces it.
    QDBusConnection itemBus{QString()};
    // Tests may reset and remake this to play a panel that goes away and comes back.
    std::unique_ptr<TrayWatcher> watcher;
    // Null until a test calls makeItem, so that spies on the watcher can be set up first.
    std::unique_ptr<StatusNotifierItem> item;
    std::unique_ptr<TrayHost> host;

    // The item comes first because the host is built from its service name. On return the
    // registration is not yet confirmed; tests that need it wait for isRegistered().
    void makeItem() {
        item = std::make_unique<StatusNotifierItem>(itemBus, appId);
        host = std::make_unique<TrayHost>(item->serviceName());
    }
    // Calls the setter named in a table row.
    void apply(const QString& setter, const QVariant& value) {
        // The rows for toolTip and label hold two strings. Other values may give a shorter list,
        // so at(1) is used in those two branches alone.
        const QStringList pair = value.toStringList();
        // A new setter name in setterSignals_data needs a branch here, or the row ends in QFAIL.
        if (setter == QLatin1String("title"))
            item->setTitle(value.toString());
        else if (setter == QLatin1String("status"))
            item->setStatus(value.toString());
        else if (setter == QLatin1String("toolTip"))
            item->setToolTip(pair.at(0), pair.at(1));
        else if (setter == QLatin1String("label"))
            item->setLabel(pair.at(0), pair.at(1));
        else if (setter == QLatin1String("icon"))
            item->setIcon(value.value<QList<QImage>>());
        else if (setter == QLatin1String("named icon"))
            item->setIcon(value.toList().at(0).toString(),
                          value.toList().at(1).value<QList<QImage>>());
        else if (setter == QLatin1String("icon theme path"))
            item->setIconThemePath(value.toString());
        else
            QFAIL("unknown setter");
    }
    // Adds up what the host heard for the names below. Compared with the count of one signal, the
    // sum shows whether a setter also sent a different one.
    int allSignals() const {
        int n = 0;
        // A signal missing from this list does not show in the sum; setterSignals also compares
        // the item's own signalsSent() count.
        for (const char* name : {"NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon",
                                 "NewToolTip", "NewStatus", "XAyatanaNewLabel"})
            n += host->signalCount(QLatin1String(name));
        return n;
    }

private slots:
    void init() {
        // Static, so it goes on counting across tests and rows: test-sni-item-1, test-sni-item-2
        // and so on. connectToBus hands back the existing connection when a name is still in use,
        // and a reused name could bring state over from the test before.
        static int n = 0;
        itemConnection = QStringLiteral("test-sni-item-%1").arg(++n);
        itemBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, itemConnection);
        QVERIFY(itemBus.isConnected());
        // The watcher runs before any item exists, so an item finds it at once.
        // registersWhenAWatcherAppears removes it again to test the other order.
        watcher = std::make_unique<TrayWatcher>();
        QVERIFY(watcher->isRunning());
    }
    // Takes things down in the reverse order of their making. The pointers may be null here, as a
    // test may have reset them or never called makeItem.
    void cleanup() {
        host.reset();
        item.reset();
        watcher.reset();
        // Qt closes a connection when its last handle is gone, so this member has to let go of it
        // as well as the item.
        itemBus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(itemConnection);
    }

    void registersWithTheWatcher() {
        // Set up before the item exists, so the announcement cannot slip past.
        QSignalSpy announced(watcher.get(), &TrayWatcher::StatusNotifierItemRegistered);
        makeItem();
        // Can be set up only once there is an item. The count of 1 below relies on the
        // registration being confirmed later, from the event loop, and not inside the constructor.
        QSignalSpy changed(item.get(), &StatusNotifierItem::registeredChanged);
        // The name must carry this process's id and a number from 1 up without leading zeros: for
        // process 4711, "-4711-1" matches, while "-4711-0" and "-4711-01" do not.
        const QRegularExpression name(
            QStringLiteral("^org\\.kde\\.StatusNotifierItem-%1-[1-9]\\d*$")
                .arg(QCoreApplication::applicationPid()));
        QVERIFY2(name.match(item->serviceName()).hasMatch(), qPrintable(item->serviceName()));
        // The owner must be the unique name of the connection passed in, which shows the item took
        // its name there and not on another connection of the process.
        QCOMPARE(itemBus.interface()->serviceOwner(item->serviceName()).value(),
                 itemBus.baseService());

        QTRY_VERIFY(item->isRegistered());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toBool(), true);
        QCOMPARE(watcher->itemServices(), QStringList{item->serviceName()});
        QCOMPARE(announced.count(), 1);
        // The list of services would look the same after a repeated registration; this count would
        // not.
        QCOMPARE(watcher->registrations(), 1);
        QVERIFY(StatusNotifierItem::watcherPresent(itemBus));
    }

    void eachItemHasANameOfItsOwn() {
        makeItem();
        // Kept in a variable because the connection is dropped by name after the second item is
        // gone.
        const QString other = QStringLiteral("test-sni-second");
        {
            StatusNotifierItem second(
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, other), appId);
            QVERIFY(second.serviceName() != item->serviceName());
            // The number rises by one for each item made in the process, so if the first ends in
            // -7 the second ends in -8.
            QCOMPARE(numberOf(second.serviceName()), numberOf(item->serviceName()) + 1);
            QTRY_VERIFY(item->isRegistered() && second.isRegistered());
            QCOMPARE(watcher->itemServices().size(), 2);
        }
        QDBusConnection::disconnectFromBus(other);
        // The watcher hears of the lost name through the bus, so its list may shrink a little
        // later; the first item must stay on it.
        QTRY_COMPARE(watcher->itemServices(), QStringList{item->serviceName()});
    }

    void properties_data() {
        QTest::addColumn<QString>("name");
        // The type of the variant counts as much as its value: WindowId is a signed 0,
        // XAyatanaOrderingIndex an unsigned one, and Menu an object path, not a string.
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("Category") << "Category" << QVariant(QStringLiteral("ApplicationStatus"));
        QTest::newRow("Id") << "Id" << QVariant(appId);
        QTest::newRow("Title") << "Title" << QVariant(QStringLiteral("Tiklo"));
        QTest::newRow("Status") << "Status" << QVariant(QStringLiteral("NeedsAttention"));
        QTest::newRow("WindowId") << "WindowId" << QVariant(0);
        QTest::newRow("IconName") << "IconName"
                                  << QVariant(QStringLiteral("app.tiklo.Tiklo-running-symbolic"));
        QTest::newRow("OverlayIconName") << "OverlayIconName" << QVariant(QString());
        QTest::newRow("AttentionIconName") << "AttentionIconName" << QVariant(QString());
        QTest::newRow("AttentionMovieName") << "AttentionMovieName" << QVariant(QString());
        QTest::newRow("IconThemePath")
            << "IconThemePath" << QVariant(QStringLiteral("/opt/tiklo/share/icons/hicolor"));
        QTest::newRow("ItemIsMenu") << "ItemIsMenu" << QVariant(false);
        QTest::newRow("Menu") << "Menu" << QVariant::fromValue(QDBusObjectPath("/MenuBar"));
        QTest::newRow("XAyatanaLabel") << "XAyatanaLabel" << QVariant(QStringLiteral("1:23"));
        QTest::newRow("XAyatanaLabelGuide")
            << "XAyatanaLabelGuide" << QVariant(QStringLiteral("00:00"));
        QTest::newRow("XAyatanaOrderingIndex") << "XAyatanaOrderingIndex" << QVariant(0u);
    }
    // Each property read both ways a host reads them, with the exact D-Bus type.
    void properties() {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        // Every row sets the whole item up the same way and then looks at one property, so the
        // expected values in the table belong to the calls below.
        makeItem();
        item->setTitle(QStringLiteral("Tiklo"));
        item->setStatus(QStringLiteral("NeedsAttention"));
        item->setLabel(QStringLiteral("1:23"), QStringLiteral("00:00"));
        item->setMenu(QStringLiteral("/MenuBar"));
        item->setIcon(QStringLiteral("app.tiklo.Tiklo-running-symbolic"), {filled(Qt::white)});
        item->setIconThemePath(QStringLiteral("/opt/tiklo/share/icons/hicolor"));

        const QVariantMap all = host->itemProperties();
        QVERIFY2(all.contains(name), qPrintable(host->lastError()));
        // Qt treats a signed and an unsigned 0 as equal variants, so without this check a number
        // sent with the wrong D-Bus type would pass the next line.
        QCOMPARE(all.value(name).metaType(), expected.metaType());
        QCOMPARE(all.value(name), expected);
        // Reading one property is a separate request from reading the whole set, so both answers
        // are held to the same type and value.
        const auto one = host->itemProperty(name);
        QVERIFY(one);
        QCOMPARE(one->metaType(), expected.metaType());
        QCOMPARE(*one, expected);
    }

    void getAllListsEveryProperty() {
        makeItem();
        item->setToolTip(QStringLiteral("Tiklo"), QStringLiteral("Working since 8:00"));
        const QVariantMap all = host->itemProperties();
        QStringList names = all.keys();
        names.sort();
        QStringList expected{"AttentionIconName",
                             "AttentionIconPixmap",
                             "AttentionMovieName",
                             "Category",
                             "IconName",
                             "IconPixmap",
                             "IconThemePath",
                             "Id",
                             "ItemIsMenu",
                             "Menu",
                             "OverlayIconName",
                             "OverlayIconPixmap",
                             "Status",
                             "Title",
                             "ToolTip",
                             "WindowId",
                             "XAyatanaLabel",
                             "XAyatanaLabelGuide",
                             "XAyatanaOrderingIndex"};
        // Both lists are sorted, so the order written above does not matter. The comparison is
        // exact: a property added to the item must be added here too.
        expected.sort();
        QCOMPARE(names, expected);

        // No icon yet: neither a name nor images.
        QCOMPARE(all.value(QStringLiteral("IconName")), QVariant(QString()));
        QCOMPARE(all.value(QStringLiteral("IconThemePath")), QVariant(QString()));
        for (const char* empty : {"IconPixmap", "OverlayIconPixmap", "AttentionIconPixmap"}) {
            const QVariant value = all.value(QLatin1String(empty));
            // An empty array still carries its element type. Checking for no images alone would
            // not notice a wrong type, as that could also yield none.
            QCOMPARE(value.value<QDBusArgument>().currentSignature(), QStringLiteral("a(iiay)"));
            QVERIFY(TrayHost::images(value).isEmpty());
        }
        const auto tip = TrayHost::toToolTip(all.value(QStringLiteral("ToolTip")));
        QVERIFY(tip);
        QCOMPARE(tip->iconName, QString());
        QVERIFY(tip->images.isEmpty());
        QCOMPARE(tip->title, QStringLiteral("Tiklo"));
        QCOMPARE(tip->description, QStringLiteral("Working since 8:00"));
        // Without a menu the item says so in the way hosts understand.
        QCOMPARE(all.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
                 QStringLiteral("/NO_DBUSMENU"));

        // Hosts that introspect first must see the composite types too.
        const QDBusMessage xml = host->call(QStringLiteral("/StatusNotifierItem"),
                                            QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                            QStringLiteral("Introspect"));
        // value(0) gives an invalid variant if the call failed and brought no arguments; the text
        // is then empty and the checks below fail instead of reading out of range.
        const QString text = xml.arguments().value(0).toString();
        QVERIFY(text.contains(QLatin1String("<interface name=\"org.kde.StatusNotifierItem\">")));
        // The text stops after the access attribute, so the element may close there or go on with
        // an annotation inside it.
        QVERIFY(text.contains(
            QLatin1String("<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"")));
        QVERIFY(text.contains(
            QLatin1String("<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"")));
    }

    void anInvalidMenuPathMeansNoMenu_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        // A valid object path in D-Bus terms, but it counts as no menu like the malformed ones.
        QTest::newRow("root") << QStringLiteral("/");
        QTest::newRow("relative") << QStringLiteral("MenuBar");
        // D-Bus allows only letters, digits and underscores between the slashes, so the hyphen
        // makes this path invalid.
        QTest::newRow("bad character") << QStringLiteral("/Menu-Bar");
        QTest::newRow("trailing slash") << QStringLiteral("/MenuBar/");
    }
    void anInvalidMenuPathMeansNoMenu() {
        QFETCH(QString, path);
        makeItem();
        // A valid path goes in first, so the bad one has to replace it. Without this step, a
        // setter that ignored bad paths would pass too.
        item->setMenu(QStringLiteral("/MenuBar"));
        item->setMenu(path);
        const auto menu = host->itemProperty(QStringLiteral("Menu"));
        QVERIFY(menu);
        QCOMPARE(menu->value<QDBusObjectPath>().path(), QStringLiteral("/NO_DBUSMENU"));
    }

    void iconRoundTrips() {
        makeItem();
        // Covers an image with alpha, one in a format without it, and a null one that has no
        // pixels to send.
        const QList<QImage> images{pattern(22, QImage::Format_ARGB32),
                                   pattern(44, QImage::Format_RGB32), QImage()};
        item->setIcon(images);

        const QList<QImage> read = host->iconPixmap();
        QCOMPARE(read.size(), 2); // the null image is left out
        QCOMPARE(read.at(0), images.at(0));
        // The host gets ARGB32 whatever the source format was, so the RGB32 image is expected back
        // with an alpha of 255.
        QCOMPARE(read.at(1), images.at(1).convertToFormat(QImage::Format_ARGB32));

        // On the wire: alpha, red, green, blue, whatever this machine's byte order.
        item->setIcon({filled(QColor(0x11, 0x22, 0x33, 0x80))});
        const auto raw = host->itemProperty(QStringLiteral("IconPixmap"));
        QVERIFY(raw);
        // Const matters: on a const argument beginStructure, endStructure and endArray read, while
        // on a non-const one the same calls write.
        const QDBusArgument arg = raw->value<QDBusArgument>();
        int width = 0;
        int height = 0;
        QByteArray bytes;
        arg.beginArray();
        arg.beginStructure();
        // Follows the signature (iiay): two integers, then the bytes. Reading in another order
        // would not match the data.
        arg >> width >> height >> bytes;
        arg.endStructure();
        arg.endArray(); // ends the reader beginArray made
        QCOMPARE(width, 22);
        QCOMPARE(height, 22);
        QCOMPARE(bytes.size(), 22 * 22 * 4);
        // The first pixel. A little-endian machine holds this colour in memory as 33 22 11 80, so
        // sending the image's bytes unchanged would fail here.
        QCOMPARE(bytes.left(4), QByteArray("\x80\x11\x22\x33", 4));
    }

    void imagesAloneKeepTheName() {
        makeItem();
        item->setIcon(QStringLiteral("app.tiklo.Tiklo-idle-symbolic"), {filled(Qt::black)});
        // Lets the signals of the first setIcon arrive before the count is taken; otherwise a late
        // one would be counted as the result of the second call.
        host->sync();
        const int before = host->signalCount(QStringLiteral("NewIcon"));
        // The panel's colour changed: new images, the same name.
        item->setIcon({filled(Qt::white)});
        host->sync();
        QCOMPARE(host->signalCount(QStringLiteral("NewIcon")), before + 1);
        QCOMPARE(host->itemProperty(QStringLiteral("IconName")),
                 QVariant(QStringLiteral("app.tiklo.Tiklo-idle-symbolic")));
        QCOMPARE(host->iconPixmap(), QList<QImage>{filled(Qt::white)});
    }

    void setterSignals_data() {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<QString>("signal");
        // False for rows where the second value must leave the item as it was, so that no signal
        // may go out.
        QTest::addColumn<bool>("secondChanges");
        // Packs two strings into one variant, in the form that apply takes apart for toolTip and
        // label.
        const auto pair = [](const char* a, const char* b) {
            return QVariant(QStringList{QLatin1String(a), QLatin1String(b)});
        };
        const auto icon = [](QColor c, QImage::Format f = QImage::Format_ARGB32) {
            return QVariant::fromValue(QList<QImage>{filled(c, f)});
        };
        QTest::newRow("title") << "title" << QVariant("Tiklo") << QVariant("Tiklo – Working")
                               << "NewTitle" << true;
        QTest::newRow("status") << "status" << QVariant("Active") << QVariant("NeedsAttention")
                                << "NewStatus" << true;
        // A status the item does not know is dropped: it sends no NewStatus and stays Passive.
        QTest::newRow("unknown status")
            << "status" << QVariant("Passive") << QVariant("Asleep") << "NewStatus" << false;
        QTest::newRow("tool tip title")
            << "toolTip" << pair("Tiklo", "8:00") << pair("Tiklo!", "8:00") << "NewToolTip" << true;
        QTest::newRow("tool tip text")
            << "toolTip" << pair("Tiklo", "8:00") << pair("Tiklo", "8:01") << "NewToolTip" << true;
        QTest::newRow("label") << "label" << pair("1:00", "00:00") << pair("1:01", "00:00")
                               << "XAyatanaNewLabel" << true;
        QTest::newRow("label guide") << "label" << pair("1:00", "00:00") << pair("1:00", "000:00")
                                     << "XAyatanaNewLabel" << true;
        QTest::newRow("icon") << "icon" << icon(Qt::red) << icon(Qt::blue) << "NewIcon" << true;
        // The colours differ by a single step of alpha, 255 against 254, so a comparison that
        // looked at red, green and blue alone would miss the change.
        QTest::newRow("icon alpha") << "icon" << icon(QColor(255, 0, 0, 255))
                                    << icon(QColor(255, 0, 0, 254)) << "NewIcon" << true;
        // Opaque red is the same picture in both formats, so the item must compare the converted
        // pixels and not the images' formats.
        QTest::newRow("icon same pixels, other format")
            << "icon" << icon(Qt::red) << icon(Qt::red, QImage::Format_RGB32) << "NewIcon" << false;
        QTest::newRow("icon sizes") << "icon" << icon(Qt::red)
                                    << QVariant::fromValue(QList<QImage>{
                                           filled(Qt::red), pattern(44, QImage::Format_ARGB32)})
                                    << "NewIcon" << true;
        // Packs the icon name and its images into one list, which apply passes to the two-argument
        // setIcon.
        const auto named = [](const char* name, QColor c) {
            return QVariant(QVariantList{QString::fromLatin1(name),
                                         QVariant::fromValue(QList<QImage>{filled(c)})});
        };
        QTest::newRow("icon name") << "named icon" << named("a-running-symbolic", Qt::red)
                                   << named("a-paused-symbolic", Qt::red) << "NewIcon" << true;
        // A new state changes both at once: still one signal.
        QTest::newRow("icon name and images")
            << "named icon" << named("a-running-symbolic", Qt::red)
            << named("a-paused-symbolic", Qt::blue) << "NewIcon" << true;
        // Clearing the name is a change too, although the images stay the same.
        QTest::newRow("icon name to none") << "named icon" << named("a-running-symbolic", Qt::red)
                                           << named("", Qt::red) << "NewIcon" << true;
        // There is no signal for the theme path in the table or in allSignals; the item announces
        // the change as NewIcon.
        QTest::newRow("icon theme path")
            << "icon theme path" << QVariant("/usr/share/icons/hicolor/symbolic/apps")
            << QVariant("/opt/Tiklo.app/share/icons/hicolor/symbolic/apps") << "NewIcon" << true;
    }
    // A setter given the value it has sends nothing; a new value sends one signal,
    // heard by the host over the bus.
    void setterSignals() {
        QFETCH(QString, setter);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(QString, signal);
        QFETCH(bool, secondChanges);
        makeItem();
        apply(setter, first);
        host->sync();
        // The baseline is taken after the first value is set and synced, so it does not matter
        // whether that first call sent anything.
        const int before = host->signalCount(signal);
        const int beforeAll = allSignals();
        // Counted by the item itself, so a signal that allSignals does not list still shows up.
        const quint64 sent = item->signalsSent();

        apply(setter, first);
        host->sync();
        QCOMPARE(allSignals(), beforeAll);
        QCOMPARE(item->signalsSent(), sent);

        apply(setter, second);
        host->sync();
        // A row that changes something adds exactly one to each of the three counts: the named
        // signal, the sum over the list, and the item's own count. One extra signal of any kind
        // breaks one of them.
        const int step = secondChanges ? 1 : 0;
        QCOMPARE(host->signalCount(signal), before + step);
        QCOMPARE(allSignals(), beforeAll + step);
        QCOMPARE(item->signalsSent(), sent + step);
        if (secondChanges && signal == QLatin1String("NewStatus"))
            QCOMPARE(host->lastArguments(signal), QVariantList{second});
        if (secondChanges && signal == QLatin1String("XAyatanaNewLabel"))
            QCOMPARE(host->lastArguments(signal),
                     (QVariantList{second.toStringList().at(0), second.toStringList().at(1)}));
        if (setter == QLatin1String("icon") && secondChanges)
            QCOMPARE(host->iconPixmap().size(), second.value<QList<QImage>>().size());
        // One signal covers both the name and the images, so both must already have their new
        // values when the host reads them.
        if (setter == QLatin1String("named icon")) {
            QCOMPARE(host->itemProperty(QStringLiteral("IconName")), second.toList().at(0));
            QCOMPARE(host->iconPixmap(), second.toList().at(1).value<QList<QImage>>());
        }
        if (setter == QLatin1String("icon theme path"))
            QCOMPARE(host->itemProperty(QStringLiteral("IconThemePath")), second);
    }

    void clicks_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QPoint>("expected");
        // QPoint() and QPoint(0, 0) are the same null point, so a call with 0, 0 arrives as a
        // point for which isNull() is true.
        QTest::newRow("activate at the pointer") << "Activate" << 0 << 0 << QPoint();
        QTest::newRow("activate at a point") << "Activate" << 10 << 20 << QPoint(10, 20);
        // Screens left of the first one have negative coordinates, so the sign must survive the
        // trip.
        QTest::newRow("activate left of the first screen")
            << "Activate" << -5 << 7 << QPoint(-5, 7);
        // One zero coordinate does not make the point null: (640, 0) is a real place on the
        // screen.
        QTest::newRow("activate on the top edge") << "Activate" << 640 << 0 << QPoint(640, 0);
        QTest::newRow("secondary") << "SecondaryActivate" << 3 << 4 << QPoint(3, 4);
        QTest::newRow("secondary at the pointer") << "SecondaryActivate" << 0 << 0 << QPoint();
        QTest::newRow("context menu") << "ContextMenu" << 300 << 400 << QPoint(300, 400);
    }
    void clicks() {
        QFETCH(QString, method);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QPoint, expected);
        makeItem();
        QSignalSpy activated(item.get(), &StatusNotifierItem::activated);
        QSignalSpy secondary(item.get(), &StatusNotifierItem::secondaryActivated);
        QSignalSpy context(item.get(), &StatusNotifierItem::contextMenuRequested);
        // A reference, since a QSignalSpy cannot be copied. It picks the spy that must fire; the
        // other two stay in place for the sum at the end.
        QSignalSpy& spy = method == QLatin1String("Activate")            ? activated
                          : method == QLatin1String("SecondaryActivate") ? secondary
                                                                         : context;

        const QDBusMessage reply =
            host->call(QStringLiteral("/StatusNotifierItem"),
                       QStringLiteral("org.kde.StatusNotifierItem"), method, {x, y});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(spy.count(), 1);
        const QPoint at = spy.first().first().toPoint();
        QCOMPARE(at, expected);
        QCOMPARE(at.isNull(), expected.isNull());
        host->sync();
        // After the sync, the sum of the three must still be 1: the click was reported once and
        // not as another kind of click too.
        QCOMPARE(activated.count() + secondary.count() + context.count(), 1);
    }

    void keepsTheActivationToken() {
        makeItem();
        QCOMPARE(item->lastActivationToken(), QString());
        const QDBusMessage reply = host->call(
            QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
            QStringLiteral("ProvideXdgActivationToken"), {QStringLiteral("token-123")});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // Read without waiting, so the token must be stored by the time the caller has its reply.
        QCOMPARE(item->lastActivationToken(), QStringLiteral("token-123"));
        // Scrolling is heard and ignored.
        QCOMPARE(host->call(QStringLiteral("/StatusNotifierItem"),
                            QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Scroll"),
                            {120, QStringLiteral("vertical")})
                     .type(),
                 QDBusMessage::ReplyMessage);
    }

    void malformedCallsAreRefused_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
        const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
        QTest::newRow("activate with strings") << sni << "Activate" << QVariantList{"a", "b"};
        QTest::newRow("activate without y") << sni << "Activate" << QVariantList{1};
        // Doubles must not be rounded into a click; the arguments have to be integers from the
        // start.
        QTest::newRow("activate with doubles") << sni << "Activate" << QVariantList{1.5, 2.5};
        QTest::newRow("unknown method") << sni << "Explode" << QVariantList{};
        QTest::newRow("unknown property") << props << "Get" << QVariantList{sni, "Secret"};
        // The value is wrapped as a D-Bus variant, as Set requires, so the call is well formed and
        // its refusal concerns the write itself.
        QTest::newRow("writing a property")
            << props << "Set"
            << QVariantList{sni, "Title", QVariant::fromValue(QDBusVariant(QStringLiteral("x")))};
    }
    void malformedCallsAreRefused() {
        QFETCH(QString, interface);
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        makeItem();
        // Gives the last check something to compare with: a write that got through would show as
        // "x" in place of this title.
        item->setTitle(QStringLiteral("Tiklo"));
        QSignalSpy activated(item.get(), &StatusNotifierItem::activated);
        const QDBusMessage reply =
            host->call(QStringLiteral("/StatusNotifierItem"), interface, method, args);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        host->sync();
        QCOMPARE(activated.count(), 0);
        QCOMPARE(host->itemProperty(QStringLiteral("Title")), QVariant(QStringLiteral("Tiklo")));
    }

    void registersAgainAfterThePanelRestarts_data() {
        QTest::addColumn<bool>("newProcess");
        QTest::newRow("same watcher stops and starts") << false;
        QTest::newRow("another watcher takes over") << true;
    }
    void registersAgainAfterThePanelRestarts() {
        QFETCH(bool, newProcess);
        makeItem();
        QTRY_VERIFY(item->isRegistered());
        // Created after the first registration, so it starts at 0. Each round adds a loss and a
        // return: round 1 fills entries 0 and 1, round 2 entries 2 and 3.
        QSignalSpy changed(item.get(), &StatusNotifierItem::registeredChanged);
        // The second round shows that the item goes on watching for the watcher after it has
        // registered again.
        for (int round = 1; round <= 2; ++round) {
            if (newProcess)
                watcher.reset();
            else
                watcher->stop();
            // The loss must be noticed before the watcher returns; otherwise the wait for
            // isRegistered() below could succeed on the old registration.
            QTRY_VERIFY(!item->isRegistered());
            QVERIFY(!StatusNotifierItem::watcherPresent(itemBus));

            if (newProcess)
                watcher = std::make_unique<TrayWatcher>();
            else
                QVERIFY(watcher->start());
            QTRY_VERIFY(item->isRegistered());
            QCOMPARE(watcher->itemServices(), QStringList{item->serviceName()});
            QCOMPARE(changed.count(), 2 * round);
            QCOMPARE(changed.at(2 * round - 2).first().toBool(), false);
            QCOMPARE(changed.at(2 * round - 1).first().toBool(), true);
        }
    }

    void registersWhenAWatcherAppears() {
        // Removes the watcher made by init, so the item is built with nobody to register with.
        watcher.reset();
        QVERIFY(!StatusNotifierItem::watcherPresent(itemBus));
        makeItem();
        // The bus answers calls in order: once this later one is answered and the
        // event loop ran, the refused registration has come back too.
        QVERIFY(!StatusNotifierItem::watcherPresent(itemBus));
        // Delivers the replies that have come in, so the check below looks at the item after its
        // failed attempt and not before it.
        QCoreApplication::processEvents();
        QVERIFY(!item->isRegistered());

        watcher = std::make_unique<TrayWatcher>();
        QTRY_VERIFY(item->isRegistered());
        QCOMPARE(watcher->itemServices(), QStringList{item->serviceName()});
    }

    void destroyingTheItemReleasesItsName() {
        makeItem();
        QTRY_VERIFY(item->isRegistered());
        // Copied out because the item that holds it is destroyed two lines further on.
        const QString name = item->serviceName();
        QSignalSpy gone(watcher.get(), &TrayWatcher::StatusNotifierItemUnregistered);
        item.reset();

        // Asked once without a retry, so the destructor must have given the name up by the time it
        // returns. The watcher hears of it through a signal, which is why the next check waits.
        QVERIFY(!host->bus().interface()->isServiceRegistered(name).value());
        QTRY_COMPARE(gone.count(), 1);
        QVERIFY(watcher->itemServices().isEmpty());
        // Nor is the object left on the connection.
        TrayHost direct(itemBus.baseService());
        // The item's connection is still open and is addressed by its unique name, as the item's
        // own name is gone. An object left behind would still answer with an Id.
        QVERIFY(!direct.itemProperty(QStringLiteral("Id")));
    }
};

// Runs with a QCoreApplication, which gives the event loop that D-Bus needs; QImage and QColor
// work without a GUI application or a display.
QTEST_GUILESS_MAIN(TestStatusNotifierItem)
#include "tst_status_notifier_item.moc"
