// The QML module: every file loads through `import Wemba`, and the controls
// behave as drawn and as operated with pointer and keyboard in a real window.
#include "Contrast.h"
#include "WembaAppearance.h"
#include "WembaButtonBody.h"
#include "WembaQml.h"
#include "WembaScroller.h"
#include "WembaTheme.h"
#include "WembaToolTipPopup.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <tuple>

namespace {

// The ":/" prefix is the resource path that QFile and QDirIterator take; a QML URL to the same
// place would start with "qrc:/".
const QString moduleDir = QStringLiteral(":/qt/qml/Wemba");

// The module's types as its qmldir lists them: name → file.
QMap<QString, QString> qmldirTypes() {
    // Stays empty when the qmldir cannot be opened. The caller then finds no type for the first
    // file it looks up and fails with that file's name, so the error does not pass unseen.
    QMap<QString, QString> types;
    QFile qmldir(moduleDir + QStringLiteral("/qmldir"));
    if (!qmldir.open(QIODevice::ReadOnly))
        return types;
    const QStringList lines = QString::fromUtf8(qmldir.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // simplified() trims the line and folds runs of blanks into one space, so the split gives
        // no empty parts. A line "Name 1.0 Name.qml" gives three parts and is taken; "module
        // Wemba" gives two and is passed over, as is a line of four parts such as one that starts
        // with "singleton".
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.size() == 3 && parts[2].endsWith(QLatin1String(".qml")))
            types.insert(parts[0], parts[2]);
    }
    return types;
}

// Asks the menu for its item through the meta-object, so the test needs no C++ header for the
// menu's type. The result stays null if the call does not go through, which the caller has to
// check.
QQuickItem* menuItem(QObject* menu, int index) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

// QTest types strings into widgets only; windows get one key at a time.
void typeText(QWindow* window, const char* text) {
    // Goes by single chars up to the closing zero, so this is for plain ASCII text. The keys go to
    // whatever has the focus in the window; the field must have it before the first one.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// A wheel turned over `at`: `notches` down when positive, or `pixels` as a
// touchpad says it.
void wheel(QQuickWindow* window, QPointF at, int notches, int pixels = 0) {
    // Qt counts a turn away from the user as positive, hence the minus signs: one notch down is an
    // angle delta of -120, and 30 pixels down is a pixel delta of -30 with an angle delta of 0.
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(0, -pixels), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so a caller can compare the scroll position on the
    // next line without waiting.
    QCoreApplication::sendEvent(window, &event);
}

// Renders the window anew for each call and reads one pixel. The point is in scene coordinates and
// is used as an image pixel as it stands, which agrees at a device pixel ratio of 1.
QColor pixelAt(QQuickWindow* window, const QPointF& point) {
    const QImage image = window->grabWindow();
    return image.pixelColor(point.toPoint());
}

// Rows for a test that runs on WembaButton and on WembaPanelButton, its twin on
// plain Qt Quick for the floating timer.
void bothButtons() {
    // The column holds the type's name as QML source; the tests put it straight in front of the
    // opening brace of the object they show.
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("WembaButton") << QByteArray("WembaButton");
    QTest::newRow("WembaPanelButton") << QByteArray("WembaPanelButton");
}

} // namespace

// Runs each test row with a fresh QML engine and at most one window from show(), which m_root
// keeps alive until cleanup(). The appearance source is the one thing that lasts across rows, so
// init() puts it back to light. Tests build their window from a QML snippet, reach into it by
// objectName and drive it with QTest events.
class WembaControlsTest : public QObject {
    Q_OBJECT

private:
    // Made in init() and deleted in cleanup(). It is null while a _data function runs, because Qt
    // Test calls those before init().
    QQmlEngine* m_engine = nullptr;
    // Owns the window that show() created, and with it the objects a test finds inside. It has to
    // be emptied before the engine is deleted.
    std::unique_ptr<QObject> m_root;
    // Not owned here: initTestCase() hands the object over to WembaAppearance and keeps this
    // pointer to switch between light and dark.
    WembaFixedAppearance* m_appearance = nullptr;

    // Shows `body` (QML inside a Window, with `import Wemba`) and waits until
    // the window is active, so keys and shortcuts reach it.
    QQuickWindow* show(const QByteArray& body) {
        QQmlComponent component(m_engine);
        // The snippet lands directly inside the Window's braces, so it can set the window's own
        // properties (color) or declare new ones (property int submits) as well as add items. It
        // starts on the fifth line of the source, which is the line number an error message gives
        // for its first line.
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Wemba\n"
                          "Window { width: 400; height: 300; visible: true\n" +
                              body + "\n}",
                          QUrl(QStringLiteral("file:///wemba-test.qml")));
        // The created object does not depend on the component, which ends with this function, but
        // it does need the engine.
        m_root.reset(component.create());
        // A snippet that does not compile gives no object. The warning carries the QML error text,
        // and since init() makes warnings fail the test, the reason stands in the log beside the
        // failure.
        if (!m_root) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // A borrowed pointer: m_root stays the owner, and the pointer is good until the next
        // show() or cleanup().
        auto* window = qobject_cast<QQuickWindow*>(m_root.get());
        window->requestActivate();
        // Null after the time-out as well, so callers check the result before they send any key or
        // click.
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        return window;
    }

    // Searches the QObject tree by objectName and gives null when there is no window, no such
    // name, or an object of another type. Delegates made by a Repeater are not reached this way;
    // findItem() is for those.
    template <typename T = QQuickItem> T* find(const char* name) {
        return m_root ? m_root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // An item by name in the window's item tree, delegates of a Repeater included.
    QQuickItem* findItem(const QString& name) const {
        auto* window = qobject_cast<QQuickWindow*>(m_root.get());
        if (!window)
            return nullptr;
        // Depth first, an item before its children, and the first match wins. The lambda calls
        // itself, which needs a std::function with its type written out, since an auto variable
        // cannot be used in its own initialiser.
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) -> QQuickItem* {
            if (item->objectName() == name)
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = walk(child))
                    return found;
            return nullptr;
        };
        return walk(window->contentItem());
    }

    // Scene coordinates are the window's own, which is what the QTest mouse functions expect. The
    // mapping takes in the item's current scale and scroll position, so call it just before the
    // click.
    static QPointF centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }

private slots:
    void initTestCase() {
        auto fixed = std::make_unique<WembaFixedAppearance>(Wemba::Appearance::Light);
        // The raw pointer has to be taken before the move on the next line, which leaves `fixed`
        // empty.
        m_appearance = fixed.get();
        WembaAppearance::instance().setSource(std::move(fixed));
    }

    void init() {
        m_engine = new QQmlEngine(this);
        // Registration belongs to one engine, so it is repeated for each new one, and before any
        // component is built on it.
        Wemba::registerQmlModule(*m_engine);
        // A row that switched to dark would otherwise leave the next one dark, since the source
        // lives for the whole run.
        m_appearance->setAppearance(Wemba::Appearance::Light);
        // QML reports binding errors as warnings and carries on; this turns them, and any other
        // warning, into a failure. It is set here because the setting does not carry over from one
        // test to the next.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void cleanup() {
        // The window goes first: its items and bindings still use the engine while they are torn
        // down.
        m_root.reset();
        delete m_engine;
        m_engine = nullptr;
    }

    // A QML file the module forgets to list, or a type that does not load
    // (a missing import, a binding error), fails here and not in front of a user.
    void everyModuleFileIsATypeThatLoads_data() {
        QTest::addColumn<QString>("type");
        const QMap<QString, QString> types = qmldirTypes();
        // Looks at the module's top directory and not below it, as no subdirectory flag is given.
        QDirIterator files(moduleDir, {QStringLiteral("*.qml")});
        QStringList filesSeen;
        while (files.hasNext())
            filesSeen << files.next().section(QLatin1Char('/'), -1);
        // Without this floor an empty listing would produce no rows and so check nothing. It is a
        // minimum, so adding files to the module does not break it.
        QVERIFY2(filesSeen.size() >= 18, "the module's QML files are not in the resources");
        for (const QString& file : std::as_const(filesSeen)) {
            // A lookup from the file back to its type name. key() gives an empty string when no
            // entry has that file, which the next line turns into a failure naming the file.
            const QString type = types.key(file);
            QVERIFY2(!type.isEmpty(), qPrintable(file + " is not listed in the qmldir"));
            QTest::newRow(qPrintable(type)) << type;
        }
    }

    void everyModuleFileIsATypeThatLoads() {
        QFETCH(QString, type);
        QQmlComponent component(m_engine);
        // The type's name is the whole object, with no property set, so a type that cannot be
        // created without values from its user fails here.
        component.setData(QStringLiteral("import QtQuick\nimport Wemba\n%1 {}").arg(type).toUtf8(),
                          QUrl(QStringLiteral("file:///wemba-load.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Items also load inside a window, where their bindings see one.
        if (qobject_cast<QQuickItem*>(object.get())) {
            QQuickWindow window;
            // This sets the visual parent and leaves the ownership with `object`.
            qobject_cast<QQuickItem*>(object.get())->setParentItem(window.contentItem());
            window.resize(300, 200);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The window ends with this block, before `object` would. Letting the item go first
            // keeps its bindings from running again without a window, where a warning would fail
            // the row.
            object.reset();
        }
    }

    void buttonKinds_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("hoverFill");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("light");
        // Scales the colour's own alpha: opaque white with 0.26 gives white at 0.26. The colour
        // comes in by value, so the theme's colour is untouched.
        auto alpha = [](QColor c, qreal a) {
            c.setAlphaF(float(c.alphaF() * a));
            return c;
        };
        // Qt's transparent is black with alpha 0, and QCOMPARE looks at the colour channels too,
        // so the body has to report exactly this and not, say, white with alpha 0.
        const QColor clear = Qt::transparent;
        // WembaPanelButton, on plain Qt Quick for the floating timer, looks the same.
        for (const char* type : {"WembaButton", "WembaPanelButton"}) {
            // Starts a row with its name and first column and returns it, so that the lines below
            // can stream the other columns in the order they were added. Three kinds on two types
            // make six rows, such as "ghost, WembaPanelButton".
            const auto row = [type](const char* kind) -> QTestData& {
                return QTest::newRow(qPrintable(
                           QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(type))))
                       << QByteArray(type);
            };
            // The primary kind is the one whose fill changes on hover; for the two others the fill
            // stays clear and the light alone shows the pointer.
            row("primary") << int(Wemba::ButtonKind::Primary) << Wemba::stylo().light()
                           << Wemba::styloD().light() << clear << QColor(Qt::white)
                           << alpha(Qt::white, 0.26);
            row("ghost") << int(Wemba::ButtonKind::Ghost) << clear << clear
                         << Wemba::line2().light() << Wemba::ink().light()
                         << alpha(Wemba::ink().light(), 0.12);
            row("danger") << int(Wemba::ButtonKind::Danger) << clear << clear
                          << alpha(Wemba::danger().light(), 0.35) << Wemba::danger().light()
                          << alpha(Wemba::danger().light(), 0.16);
        }
    }

    // The look of each kind, resting and hovered, and the light under the pointer.
    void buttonKinds() {
        QFETCH(QByteArray, type);
        QFETCH(int, kind);
        QFETCH(QColor, fill);
        QFETCH(QColor, hoverFill);
        QFETCH(QColor, outline);
        QFETCH(QColor, label);
        QFETCH(QColor, light);

        // The white window gives the clear fills a known ground, and the kind goes in as its enum
        // number, so 0 or 1 stands in the QML source where a name could.
        QQuickWindow* window = show("color: 'white'\n" + type +
                                    " { objectName: 'button'; x: 40; y: 40; width: 200;"
                                    " text: 'Save'; kind: " +
                                    QByteArray::number(kind) + " }");
        QVERIFY(window);
        auto* button = find("button");
        // Found by its C++ type, so the body needs no objectName inside the control.
        auto* body = button->findChild<WembaButtonBody*>();
        QVERIFY(body);
        QCOMPARE(button->height(), 38.0);
        QCOMPARE(body->radius(), 12.0);
        QCOMPARE(body->fillColor(), fill);
        QCOMPARE(body->outlineColor(), outline);
        QCOMPARE(body->labelColor(), label);
        QCOMPARE(body->lightColor(), light);
        QVERIFY(!body->lit());

        // The point is 50 from the left edge at half the height of 38. With the button at 40, 40
        // that is 90, 59 in the window.
        const QPointF pointer = button->mapToScene(QPointF(50, 19));
        QTest::mouseMove(window, pointer.toPoint());
        QTRY_VERIFY(body->lit());
        QCOMPARE(body->fillColor(), hoverFill);
        // The tolerance leaves room for the hover zoom, which shifts the mapping under a pointer
        // that stands still. At 1.03 about the centre, 50 left of the middle at 100 becomes 100 -
        // 50 / 1.03 = 51.46, which is 1.46 off.
        QVERIFY(QLineF(body->point(), QPointF(50, 19)).length() < 1.5);
        // The zoom takes time to arrive, so this waits; the pixels below are then read at a
        // settled size.
        QTRY_COMPARE(button->scale(), 1.03);
        // The light is brightest under the pointer and gone 36 points away.
        const QColor under = pixelAt(window, pointer);
        // 140 to the right of the pointer, at the same height.
        const QColor away = pixelAt(window, button->mapToScene(QPointF(190, 19)));
        QVERIFY2(under != away, qPrintable(under.name() + " " + away.name()));

        // Outside the button, which starts at 40, 40.
        QTest::mouseMove(window, QPoint(5, 5));
        QTRY_VERIFY(!body->lit());
        QTRY_COMPARE(button->scale(), 1.0);
    }

    void buttonPressAndClick_data() { bothButtons(); }
    void buttonPressAndClick() {
        QFETCH(QByteArray, type);
        QQuickWindow* window = show(type + " { objectName: 'button'; x: 40; y: 40; text: 'Go' }");
        QVERIFY(window);
        auto* button = find("button");
        // SIGNAL() looks the signal up by name at run time, so the same line serves both button
        // types without their C++ classes.
        QSignalSpy clicked(button, SIGNAL(clicked()));
        const QPoint centre = centreOf(button).toPoint();
        QTest::mouseMove(window, centre);
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        // While pressed the button shrinks, although the pointer still hovers over it and would
        // hold it at 1.03.
        QTRY_COMPARE(button->scale(), 0.97);
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
        QCOMPARE(clicked.count(), 1);

        // A press taken off the button before the release is no click.
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        // The move comes between press and release, as with a real pointer, so the button learns
        // that it was left before the mouse button goes up.
        QTest::mouseMove(window, QPoint(5, 5));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
    }

    // The tool tip shows below a button once the pointer rests on it, and goes
    // when the pointer leaves or presses. It is a window of its own, so a small
    // window does not cut it off.
    void buttonToolTip_data() { bothButtons(); }
    void buttonToolTip() {
        QFETCH(QByteArray, type);
        // Two buttons of the same type, one with a tool tip and one without, so that both cases
        // run in one window.
        QQuickWindow* window = show(type +
                                    " { objectName: 'button'; x: 40; y: 40; square: 32;"
                                    " iconKind: Wemba.IconKind.Pause; toolTip: 'Pause' }\n" +
                                    type + " { objectName: 'plain'; x: 40; y: 120; text: 'Go' }");
        QVERIFY(window);
        auto* button = find("button");
        // The tip carries no objectName, so it is known by its "rested" property: property()
        // returns an invalid QVariant on items that have none. Direct child items are searched and
        // nothing deeper.
        const auto toolTipOf = [](QQuickItem* item) {
            const auto children = item->childItems();
            for (QQuickItem* child : children) {
                if (child->property("rested").isValid())
                    return child;
            }
            // The cast gives both return statements the same type, which a lambda without a
            // declared return type needs.
            return static_cast<QQuickItem*>(nullptr);
        };
        // The tool tip windows on the screen now.
        const auto shownTips = [] {
            QList<QWindow*> tips;
            const auto windows = QGuiApplication::topLevelWindows();
            for (QWindow* w : windows) {
                if (w->isVisible() && w->type() == Qt::ToolTip)
                    tips.append(w);
            }
            return tips;
        };
        QQuickItem* tip = toolTipOf(button);
        QVERIFY(tip);
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Pause"));
        QVERIFY(shownTips().isEmpty());

        // Qt drops a move to where the pointer already is, as the row before left it.
        QTest::mouseMove(window, QPoint(5, 5));
        QTest::mouseMove(window, centreOf(button).toPoint());
        // The tip waits for the pointer to rest, so it is not there right after the move.
        QTRY_COMPARE(shownTips().size(), 1);
        QWindow* shown = shownTips().constFirst();
        // A tip that took the focus would deactivate the window under it and draw the keys away
        // from it.
        QVERIFY(shown->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // The point the tip hangs from, in screen coordinates: the middle of the button's lower
        // edge and 6 further down.
        const QPoint below =
            button->mapToGlobal(QPointF(button->width() / 2, button->height() + 6)).toPoint();
        // Within the button's hover zoom.
        QVERIFY2(qAbs(shown->y() - below.y()) <= 2, qPrintable(QString::number(shown->y())));
        // Compares the middle of the tip and not its left edge, so the width of the text does not
        // matter.
        QVERIFY(qAbs(shown->x() + shown->width() / 2 - below.x()) <= 2);
        QTest::mouseMove(window, QPoint(5, 5));
        QTRY_VERIFY(shownTips().isEmpty());

        QTest::mouseMove(window, centreOf(button).toPoint());
        QTRY_COMPARE(shownTips().size(), 1);
        // The pointer stays on the button here, so it is the press that makes the tip go.
        QTest::mousePress(window, Qt::LeftButton, {}, centreOf(button).toPoint());
        QTRY_VERIFY(shownTips().isEmpty());
        // Ends the press, so that no mouse button is still held when the next row starts.
        QTest::mouseRelease(window, Qt::LeftButton, {}, centreOf(button).toPoint());

        // A button with no tool tip has nothing to show.
        QQuickItem* none = toolTipOf(find("plain"));
        QVERIFY(none);
        QCOMPARE(none->property("text").toString(), QString());
    }

    // Where a tip goes: centred 6 below its item, above it where the screen ends
    // below, and kept inside the screen's area.
    void toolTipPlacement_data() {
        // The item's rectangle and the expected corner are both in screen coordinates; the tip is
        // 80 x 24.
        QTest::addColumn<QRectF>("owner");
        QTest::addColumn<QPoint>("topLeft");
        // On a screen of 1280 x 1024 with a panel of 32 at the top.
        QTest::newRow("below") << QRectF(600, 300, 28, 28) << QPoint(574, 334);
        // Below would start at 990 + 28 + 6 = 1024, where the screen already ends. Above gives 990
        // - 6 - 24 = 960. Across, the middle at 614 less half of 80 is 574.
        QTest::newRow("above at the bottom") << QRectF(600, 990, 28, 28) << QPoint(574, 960);
        // Centred would be 2 + 14 - 40 = -24, which is moved to the screen's edge at 0.
        QTest::newRow("at the left edge") << QRectF(2, 300, 28, 28) << QPoint(0, 334);
        // Centred would be 1260 + 10 - 40 = 1230, and 80 more passes 1280, so the tip is moved
        // back to 1280 - 80 = 1200.
        QTest::newRow("at the right edge") << QRectF(1260, 300, 20, 28) << QPoint(1200, 334);
        // Neither side has room: below would start at 1046 and above at 40 - 30 = 10, under the
        // panel. The area's top at 32 wins, even though the tip then covers part of its item.
        QTest::newRow("above, never over the top panel")
            << QRectF(600, 40, 28, 1000) << QPoint(574, 32);
    }
    void toolTipPlacement() {
        QFETCH(QRectF, owner);
        QFETCH(QPoint, topLeft);
        // placement() is a static function of plain numbers, so this needs no window and does not
        // depend on the real screen. The area starts at 32 and is 992 high, which ends it at 1024.
        QCOMPARE(WembaToolTipPopup::placement(owner, QSize(80, 24), QRect(0, 32, 1280, 992)),
                 topLeft);
    }

    // The content position that brings a control into view: as little a move as
    // shows it with 12 points of room, its top where it is taller than the view,
    // below a covered top, and never past either end.
    void scrollRevealing_data() {
        // Top and bottom are the control's edges in content coordinates; position is where the
        // content stands before the move.
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("bottom");
        QTest::addColumn<qreal>("position");
        QTest::addColumn<qreal>("coveredTop");
        QTest::addColumn<qreal>("expected");
        // A view of 200 over content of 1000.
        QTest::newRow("already in view") << 50.0 << 80.0 << 0.0 << 0.0 << 0.0;
        // The lower edge with its room is 440 + 12 = 452, which less the view's 200 gives 252.
        QTest::newRow("below") << 400.0 << 440.0 << 0.0 << 0.0 << 252.0;
        // Upwards it is the top that counts: 100 - 12 = 88.
        QTest::newRow("above") << 100.0 << 140.0 << 300.0 << 0.0 << 88.0;
        // The control is 400 high and cannot fit into 200, so its top decides: 300 - 12 = 288.
        QTest::newRow("taller than the view") << 300.0 << 700.0 << 0.0 << 0.0 << 288.0;
        // 990 + 12 - 200 = 802 would pass the end, which is 1000 - 200 = 800.
        QTest::newRow("near the end") << 960.0 << 990.0 << 0.0 << 0.0 << 800.0;
        // 4 - 12 = -8 is held at 0.
        QTest::newRow("near the start") << 4.0 << 30.0 << 500.0 << 0.0 << 0.0;
        // At position 300 the covered strip reaches down to 352 and hides the control's top at
        // 320. It has to clear the strip and the room: 320 - 52 - 12 = 256.
        QTest::newRow("under the covered top") << 320.0 << 350.0 << 300.0 << 52.0 << 256.0;
        // 370 - 12 = 358 lies below the strip's edge at 352, and 400 + 12 = 412 lies above the
        // view's end at 500, so nothing moves.
        QTest::newRow("clear of the covered top") << 370.0 << 400.0 << 300.0 << 52.0 << 300.0;
    }
    void scrollRevealing() {
        QFETCH(qreal, top);
        QFETCH(qreal, bottom);
        QFETCH(qreal, position);
        QFETCH(qreal, coveredTop);
        QFETCH(qreal, expected);
        QCOMPARE(WembaScroller::revealing(top, bottom, position, 200, 1000, coveredTop), expected);
    }

    // Eight buttons in a view of 200: the content takes the view's width inside the
    // padding; the scroll bar shows; the wheel scrolls by steps (a touchpad by its
    // pixels) and stops at the ends; Tab brings each button into view; a drag on
    // the content moves nothing, a drag of the bar scrolls.
    void scrollViewScrolls() {
        // The buttons are Repeater delegates with numbered names, "button0" to "button7", which is
        // why they are looked up with findItem() further down.
        QQuickWindow* window = show(
            "WembaScrollView { objectName: 'view'; x: 20; y: 20; width: 300; height: 200;"
            " padding: 10\n"
            "  content: Column { objectName: 'column'; spacing: 8\n"
            "    Repeater { model: 8\n"
            "      WembaButton { objectName: 'button' + index; text: 'Button ' + index } } } }");
        QVERIFY(window);
        QQuickItem* view = find("view");
        QQuickItem* column = find("column");
        auto* bar = qvariant_cast<QQuickItem*>(view->property("scrollBar"));
        QVERIFY(view && column && bar);
        const auto position = [view] { return view->property("contentY").toReal(); };
        // The largest position the content can take. Eight buttons of 38 with seven gaps of 8 and
        // the padding make 380, so with a view of 200 this is 180.
        const qreal end = view->property("contentHeight").toReal() - view->height();
        // The 20 is the padding of 10 above and below.
        QCOMPARE(view->property("contentHeight").toReal(), column->implicitHeight() + 20);
        // Mapped to the content item, not to the view, so the result does not depend on how far
        // the content is scrolled.
        QCOMPARE(column->mapToItem(qvariant_cast<QQuickItem*>(view->property("contentItem")),
                                   QPointF(0, 0)),
                 QPointF(10, 10));
        // The view's 300 less 10 of padding on each side.
        QCOMPARE(column->width(), 280.0);
        // The first steps below go to 48 and then 78. With an end nearer than that they would be
        // cut short and prove nothing about the step size.
        QVERIFY(end > 100);
        QVERIFY(bar->isVisible());
        // The bar's size is a share of the whole: the part in view over the content's height, here
        // 200 / 380.
        QCOMPARE(bar->property("size").toReal(), view->height() / (end + view->height()));

        const QPointF middle = centreOf(view);
        wheel(window, middle, 1);
        QCOMPARE(position(), 48.0);
        wheel(window, middle, 0, 30);
        QCOMPARE(position(), 78.0);
        // A hundred notches ask for far more than there is; the position must stop exactly at the
        // end. The same holds upwards further down.
        wheel(window, middle, 100);
        QCOMPARE(position(), end);
        wheel(window, middle, -1);
        QCOMPARE(position(), end - 48);
        wheel(window, middle, -100);
        QCOMPARE(position(), 0.0);

        // The view itself does not move when its content scrolls, so its rectangle in the scene is
        // worked out once for the whole loop.
        const QRectF shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
        // Nothing has the focus at first, so the first Tab reaches button 0 and Tab number i + 1
        // reaches button i.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem* button = findItem(QStringLiteral("button%1").arg(i));
            QVERIFY(button && button->hasActiveFocus());
            QVERIFY2(shown.contains(
                         button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))),
                     qPrintable(QStringLiteral("button %1 is out of view").arg(i)));
        }
        // The last button ends 10 above the content's end, less than the 12 of room a revealed
        // control gets, so the view goes all the way down.
        QCOMPARE(position(), end);
        // The ninth Tab wraps round from the last button to the first, and the view has to follow
        // it back to the top.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(findItem(QStringLiteral("button0"))->hasActiveFocus());
        QCOMPARE(position(), 0.0);

        // In the padding, beside the buttons: a drag there scrolls nothing.
        const QPoint aside = view->mapToScene(QPointF(5, 150)).toPoint();
        // The pointer goes up by 80 and then 120 in two moves, well beyond what starts a drag, so
        // a view that could be dragged by its content would have moved.
        QTest::mousePress(window, Qt::LeftButton, {}, aside);
        QTest::mouseMove(window, aside - QPoint(0, 80));
        QTest::mouseMove(window, aside - QPoint(0, 120));
        QTest::mouseRelease(window, Qt::LeftButton, {}, aside - QPoint(0, 120));
        QCOMPARE(position(), 0.0);

        auto* handle = qvariant_cast<QQuickItem*>(bar->property("contentItem"));
        QVERIFY(handle);
        // Taken with the content at the top, where the handle is at the start of its way and has
        // room for the 40 downwards.
        const QPoint grip = centreOf(handle).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        QTest::mouseMove(window, grip + QPoint(0, 20));
        QTest::mouseMove(window, grip + QPoint(0, 40));
        QTest::mouseRelease(window, Qt::LeftButton, {}, grip + QPoint(0, 40));
        // The content moves faster than the handle: for a bar as long as the view, 40 x 380 / 200
        // is about 76. The bound sits well below that, as the exact value depends on the bar's own
        // measurements.
        QVERIFY2(position() > 40, qPrintable(QString::number(position())));
    }

    // Content that fits has no scroll bar, and the wheel moves nothing.
    void scrollViewThatFits() {
        // One button of 38 and 20 of padding make 58, far less than the view's 250.
        QQuickWindow* window =
            show("WembaScrollView { objectName: 'view'; width: 300; height: 250; padding: 10\n"
                 "  content: WembaButton { text: 'Alone' } }");
        QVERIFY(window);
        QQuickItem* view = find("view");
        auto* bar = qvariant_cast<QQuickItem*>(view->property("scrollBar"));
        QVERIFY(!bar->isVisible());
        // In a view with room to scroll, three notches would move the content by 144.
        wheel(window, centreOf(view), 3);
        QCOMPARE(view->property("contentY").toReal(), 0.0);
    }

    void buttonSizes_data() {
        QTest::addColumn<QByteArray>("props");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("labelSize");
        QTest::newRow("regular") << QByteArray("text: 'Save'") << 38.0 << 16.0 << 12.0 << 13.5;
        QTest::newRow("small") << QByteArray("text: 'Save'; small: true") << 32.0 << 12.0 << 8.0
                               << 13.0;
        // A square button takes its one number for both width and height. Its padding of 0 is what
        // the test goes by to check the width as well.
        QTest::newRow("square") << QByteArray("square: 32; iconKind: Wemba.IconKind.Play") << 32.0
                                << 0.0 << 8.0 << 13.5;
    }

    void buttonSizes() {
        QFETCH(QByteArray, props);
        QFETCH(qreal, height);
        QFETCH(qreal, padding);
        QFETCH(qreal, radius);
        QFETCH(qreal, labelSize);
        QVERIFY(show("WembaButton { objectName: 'button'; " + props + " }"));
        auto* button = find("button");
        auto* body = button->findChild<WembaButtonBody*>();
        QCOMPARE(button->height(), height);
        QCOMPARE(button->property("leftPadding").toReal(), padding);
        QCOMPARE(body->radius(), radius);
        // The column holds the size before the factor 0.75 that gives points: 13.5 becomes 10.125,
        // and 13 becomes 9.75.
        QCOMPARE(button->property("font").value<QFont>().pointSizeF(), labelSize * 0.75);
        if (padding == 0)
            QCOMPARE(button->width(), height);
    }

    // Disabled: 45 % opacity, and hovering changes neither fill, light nor size.
    void disabledButtonIsDimAndInert_data() {
        QTest::addColumn<Wemba::Appearance>("appearance");
        QTest::newRow("light") << Wemba::Appearance::Light;
        QTest::newRow("dark") << Wemba::Appearance::Dark;
    }

    // Disabled, a primary button loses the accent (a faded blue still reads as one to
    // press): a neutral fill and the ink's label, faded, on the card.
    void disabledButtonIsDimAndInert() {
        QFETCH(Wemba::Appearance, appearance);
        // Set before the window is built, so the first frame is already drawn in the row's
        // appearance.
        m_appearance->setAppearance(appearance);
        QQuickWindow* window = show("color: Wemba.wmSurface\n"
                                    "WembaButton { objectName: 'on'; x: 40; y: 40; width: 200;"
                                    " text: 'Save' }\n"
                                    "WembaButton { objectName: 'button'; x: 40; y: 100; width: 200;"
                                    " text: 'Save'; enabled: false }");
        QVERIFY(window);
        auto* button = find("button");
        auto* body = button->findChild<WembaButtonBody*>();
        // The opacity sits on the whole button, so the body still reports its colours unfaded; the
        // fading shows in the grabbed pixels alone.
        QCOMPARE(button->opacity(), 0.45);
        QCOMPARE(body->fillColor(), Wemba::apfelDD().resolve(appearance));
        QCOMPARE(body->labelColor(), Wemba::ink().resolve(appearance));
        // Where the label is not: the enabled one shows the accent, the disabled one
        // a grey with no hue of it.
        const QColor enabledFill = pixelAt(window, find("on")->mapToScene(QPointF(8, 19)));
        const QColor restingUnder = pixelAt(window, button->mapToScene(QPointF(8, 19)));
        // Saturation runs from 0 to 255. The gap between the two bounds, 100 and 40, keeps the
        // accent and the grey apart without fixing either colour.
        QVERIFY2(enabledFill.hsvSaturation() > 100, qPrintable(enabledFill.name()));
        QVERIFY2(restingUnder.hsvSaturation() < 40, qPrintable(restingUnder.name()));
        QVERIFY(restingUnder != Wemba::surface().resolve(appearance)); // yet still a button

        // Two moves: one that enters the button and one inside it, so that a reaction to either
        // would show.
        QTest::mouseMove(window, button->mapToScene(QPointF(50, 19)).toPoint());
        QTest::mouseMove(window, button->mapToScene(QPointF(60, 20)).toPoint());
        // Nothing is expected to happen, so there is nothing to wait for; this lets pending events
        // run first, so a late reaction would still be caught.
        QCoreApplication::processEvents();
        QVERIFY(!body->lit());
        QCOMPARE(body->zoom(), 1.0);
        QCOMPARE(button->scale(), 1.0);
        // The pixel is compared as well as the properties, which catches a change on the screen
        // that the body does not report.
        QCOMPARE(pixelAt(window, button->mapToScene(QPointF(8, 19))), restingUnder);

        // Hovered while enabled, then disabled: the effects go with it.
        button->setEnabled(true);
        QCOMPARE(body->labelColor(), QColor(Qt::white));
        // The pointer has to go to a new place, as Qt drops a move to where it already is.
        QTest::mouseMove(window, button->mapToScene(QPointF(70, 19)).toPoint());
        QTRY_VERIFY(body->lit());
        QCOMPARE(body->fillColor(), Wemba::styloD().resolve(appearance));
        button->setEnabled(false);
        // The light and the body's zoom must go at once, while the button's scale eases back and
        // is waited for.
        QVERIFY(!body->lit());
        QCOMPARE(body->zoom(), 1.0);
        QTRY_COMPARE(button->scale(), 1.0);
        QCOMPARE(button->opacity(), 0.45);
        QCOMPARE(body->fillColor(), Wemba::apfelDD().resolve(appearance));
    }

    // Return runs the default button unless another button has the focus;
    // Space and Return press the focused one; Escape runs the cancel button.
    void buttonKeyboard() {
        QQuickWindow* window =
            show("Column {\n"
                 "  WembaButton { objectName: 'ok'; text: 'OK'; isDefault: true }\n"
                 "  WembaButton { objectName: 'other'; text: 'Other' }\n"
                 "  WembaButton { objectName: 'later'; text: 'Later'; isCancel: true }\n"
                 "}");
        QVERIFY(window);
        auto* ok = find("ok");
        auto* other = find("other");
        auto* later = find("later");
        QSignalSpy okClicked(ok, SIGNAL(clicked()));
        QSignalSpy otherClicked(other, SIGNAL(clicked()));
        QSignalSpy laterClicked(later, SIGNAL(clicked()));

        // No button has been given the focus yet, so this Return belongs to the default button.
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(okClicked.count(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(laterClicked.count(), 1);

        other->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(otherClicked.count(), 1);
        // Still 1 from before: the focused button took the Return and did not pass it on.
        QCOMPARE(okClicked.count(), 1);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(otherClicked.count(), 2);

        // Tab moves on to the next control.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(later->hasActiveFocus());

        // A disabled default button does nothing.
        ok->setEnabled(false);
        // Pressed while 'later' still has the focus; its count shows that disabling the default
        // button leaves the others working.
        QTest::keyClick(window, Qt::Key_Space); // the focused 'later'
        QCOMPARE(laterClicked.count(), 2);
        later->setFocus(false);
        // With the focus on the window's content no button can take the Return itself, so it could
        // reach only the default one, which is disabled.
        window->contentItem()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(okClicked.count(), 1);
    }

    void pickerTitle_data() {
        QTest::addColumn<QByteArray>("props");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("placeholder");
        // Ends in a semicolon, so a row can append its selection or leave it out.
        const QByteArray two = "options: [{ id: 1, title: 'Alpha' }, { id: 2, title: 'Beta' }]; ";
        QTest::newRow("match") << two + "selection: 2"
                               << "Beta" << false;
        QTest::newRow("no match") << two + "selection: 3"
                                  << "Choose…" << true;
        // The property is not set at all here, whereas the next row sets it to null; both count as
        // no choice.
        QTest::newRow("no selection") << two << "Choose…" << true;
        QTest::newRow("null selection") << two + "selection: null"
                                        << "Choose…" << true;
        // Identifiers compare as values: a number and its text are the same id.
        QTest::newRow("number as text") << two + "selection: '2'"
                                        << "Beta" << false;
        QTest::newRow("no options") << QByteArray("options: []; selection: 1") << "Choose…" << true;
        QTest::newRow("string ids") << QByteArray("options: [{ id: 'p', title: 'Project' }]; "
                                                  "selection: 'p'")
                                    << "Project" << false;
    }

    // The picker shows the selected option's title, or "Choose…" when none matches.
    void pickerTitle() {
        QFETCH(QByteArray, props);
        QFETCH(QString, title);
        QFETCH(bool, placeholder);
        QVERIFY(show("WembaPicker { objectName: 'picker'; width: 300; " + props + " }"));
        auto* picker = find("picker");
        QCOMPARE(picker->property("shownTitle").toString(), title);
        QCOMPARE(picker->height(), 40.0);
        const auto texts = picker->findChildren<QQuickItem*>();
        // The label is found by the text it shows. Items without a text property give an empty
        // string, which matches no row, since each row expects a title or the placeholder.
        const auto label = std::find_if(texts.begin(), texts.end(), [&](QQuickItem* item) {
            return item->property("text").toString() == title;
        });
        QVERIFY(label != texts.end());
        // The placeholder is muted so that it does not read as a chosen value.
        QCOMPARE((*label)->property("color").value<QColor>(),
                 placeholder ? Wemba::mute().light() : Wemba::ink().light());
    }

    // Choosing from the pop-up menu sets the selection.
    void pickerMenuChooses() {
        QQuickWindow* window =
            show("WembaPicker { objectName: 'picker'; x: 20; y: 20; width: 300;"
                 " options: [{ id: 1, title: 'Alpha' }, { id: 2, title: 'Beta' }]; selection: 1 }");
        QVERIFY(window);
        auto* picker = find("picker");
        // Cast to QObject and not to QQuickItem, because a pop-up in Qt Quick Controls is not
        // itself an item.
        auto* menu = qvariant_cast<QObject*>(picker->property("menu"));
        QVERIFY(menu);
        QSignalSpy activated(picker, SIGNAL(activated(QVariant)));

        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(picker).toPoint());
        // The menu counts as opened once it has finished appearing; until then its items may not
        // be where a click would look for them.
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("count").toInt(), 2);
        QQuickItem* alpha = menuItem(menu, 0);
        QQuickItem* beta = menuItem(menu, 1);
        QVERIFY(alpha && beta);
        QCOMPARE(beta->property("text").toString(), QStringLiteral("Beta"));
        QVERIFY(!beta->property("checked").toBool());
        QVERIFY(alpha->property("checked").toBool());

        // The item is in the same window as the picker, so its scene position serves for the
        // click.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(beta).toPoint());
        QTRY_COMPARE(picker->property("selection").toInt(), 2);
        // One click reports one choice; the signal must not come a second time from the selection
        // changing.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(picker->property("shownTitle").toString(), QStringLiteral("Beta"));
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    void pickerWithoutOptionsOpensNothing() {
        QQuickWindow* window = show("WembaPicker { objectName: 'picker'; width: 300 }");
        QVERIFY(window);
        auto* picker = find("picker");
        auto* menu = qvariant_cast<QObject*>(picker->property("menu"));
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(picker).toPoint());
        // The menu must not open, so events are run once and the state is checked, with nothing to
        // wait for.
        QCoreApplication::processEvents();
        QVERIFY(!menu->property("visible").toBool());
        QCOMPARE(picker->property("shownTitle").toString(), QStringLiteral("Choose…"));
    }

    void segmentedSelects() {
        QQuickWindow* window =
            show("WembaSegmented { objectName: 'segmented'; x: 10; y: 10;"
                 " options: [{ value: 'a', title: 'One' }, { value: 'b', title: 'Two' }];"
                 " selection: 'a' }");
        QVERIFY(window);
        auto* segmented = find("segmented");
        auto* indicator = qvariant_cast<QQuickItem*>(segmented->property("indicator"));
        QVERIFY(indicator->isVisible());
        QCOMPARE(segmented->property("selectedIndex").toInt(), 0);
        // Taken before the click, to show below that the indicator really moved to the right.
        const qreal firstX = indicator->x();
        QSignalSpy activated(segmented, SIGNAL(activated(QVariant)));

        // Press the second option: it is selected and the indicator slides over.
        const QPointF second =
            segmented->mapToScene(QPointF(segmented->width() - 20, segmented->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, second.toPoint());
        QCOMPARE(segmented->property("selection").toString(), QStringLiteral("b"));
        QCOMPARE(activated.count(), 1);
        // Read after the click, when the target is the second option. Its x settles the slide, and
        // the width is compared once that wait is over.
        auto* target = qvariant_cast<QQuickItem*>(indicator->property("target"));
        QVERIFY(target);
        QTRY_COMPARE(indicator->x(), target->x() + 4);
        QVERIFY(indicator->x() > firstX);
        QCOMPARE(indicator->width(), target->width());
    }

    void segmentedWithoutMatch_data() {
        QTest::addColumn<QByteArray>("props");
        QTest::newRow("selection not among options")
            << QByteArray("options: [{ value: 1, title: 'One' }]; selection: 5");
        QTest::newRow("no selection") << QByteArray("options: [{ value: 1, title: 'One' }]");
        QTest::newRow("no options") << QByteArray("options: []; selection: 1");
    }

    void segmentedWithoutMatch() {
        QFETCH(QByteArray, props);
        QVERIFY(show("WembaSegmented { objectName: 'segmented'; " + props + " }"));
        auto* segmented = find("segmented");
        // With nothing selected the index is -1 and the indicator is hidden, so it does not stay
        // on an option that is not chosen.
        QCOMPARE(segmented->property("selectedIndex").toInt(), -1);
        QVERIFY(!qvariant_cast<QQuickItem*>(segmented->property("indicator"))->isVisible());
    }

    void switchToggles() {
        QQuickWindow* window = show("WembaSwitch { objectName: 'switch'; x: 10; y: 10; width: 300; "
                                    "text: 'Open at login' }");
        QVERIFY(window);
        auto* toggle = find("switch");
        QVERIFY(!toggle->property("checked").toBool());
        // A click on the label toggles too: the whole row is the control.
        QTest::mouseClick(window, Qt::LeftButton, {},
                          toggle->mapToScene(QPointF(20, 10)).toPoint());
        QVERIFY(toggle->property("checked").toBool());
        QTest::mouseClick(window, Qt::LeftButton, {},
                          toggle->mapToScene(QPointF(toggle->width() - 10, 10)).toPoint());
        QVERIFY(!toggle->property("checked").toBool());
        // The focus is given by hand, so this part does not rely on the earlier clicks having set
        // it.
        toggle->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(toggle->property("checked").toBool());
    }

    void switchOffIsClearOnTheCard_data() {
        QTest::addColumn<Wemba::Appearance>("appearance");
        QTest::newRow("light") << Wemba::Appearance::Light;
        QTest::newRow("dark") << Wemba::Appearance::Dark;
    }

    // Off, the track stands apart from the card and the knob from the track, in
    // either appearance; on, the knob from the inked track.
    void switchOffIsClearOnTheCard() {
        QFETCH(Wemba::Appearance, appearance);
        m_appearance->setAppearance(appearance);
        QQuickWindow* window = show("color: Wemba.wmSurface\n"
                                    "WembaSwitch { objectName: 'switch'; x: 10; y: 10; width: 300;"
                                    " text: 'Open at login' }");
        QVERIFY(window);
        auto* toggle = find("switch");
        QQuickItem* track = findItem(QStringLiteral("track"));
        QQuickItem* knob = findItem(QStringLiteral("knob"));
        QVERIFY(track && knob);
        // Reads the three colours from a single picture, so they belong to the same moment even
        // while the track's colour is changing.
        const auto seen = [&] {
            const QImage image = window->grabWindow();
            const auto at = [&](QQuickItem* item, QPointF p) {
                return image.pixelColor(item->mapToScene(p).toPoint());
            };
            // The bare end of the track changes sides with the state: 6 from the left when on, 6
            // from the right when off.
            const bool on = toggle->property("checked").toBool();
            // The track's far end from the knob, mid-height.
            const QPointF bare(on ? 6 : track->width() - 6, track->height() / 2);
            // The window's pixel at 5, 5 is plain card, since the switch starts at 10, 10.
            return std::tuple{at(track, bare), at(knob, QPointF(8, 8)), image.pixelColor(5, 5)};
        };
        const auto [offTrack, offKnob, card] = seen();
        QCOMPARE(card, Wemba::surface().resolve(appearance));
        QVERIFY2(contrastRatio(offTrack, card) >= 1.5, qPrintable(offTrack.name()));
        QVERIFY2(contrastRatio(offKnob, offTrack) >= 1.5, qPrintable(offKnob.name()));

        // Set through the property and not by a click, so the pointer stays away from the control
        // while its colours are read.
        toggle->setProperty("checked", true);
        QTRY_COMPARE(knob->mapToItem(track, QPointF(0, 0)).x(), track->width() - 18);
        // The track's colour eases in.
        QTRY_COMPARE(std::get<0>(seen()), Wemba::ink().resolve(appearance));
        // A structured binding has to name each element of the tuple, hence the third name.
        const auto [onTrack, onKnob, cardAgain] = seen();
        QVERIFY2(contrastRatio(onKnob, onTrack) >= 3, qPrintable(onKnob.name()));
    }

    void textFieldSubmitsAndHides() {
        QQuickWindow* window =
            show("property int submits: 0\n"
                 "WembaTextField { objectName: 'field'; width: 300; secure: true; autofocus: true;"
                 " placeholder: 'Token'; onSubmit: submits++ }");
        QVERIFY(window);
        auto* field = find("field");
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(field->height(), 40.0);
        typeText(window, "abc");
        // The text property holds what was typed; hiding it concerns the display alone.
        QCOMPARE(field->property("text").toString(), QStringLiteral("abc"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(m_root->property("submits").toInt(), 1);
    }

    // Return goes to the focused control (a field submits, a switch toggles …)
    // and not also to the window's default button.
    void focusedControlKeepsReturn_data() {
        // Each row's control is named 'ctl' and adds to `hits` in its own way, so the test can
        // treat the four alike.
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("text field") << QByteArray("WembaTextField { objectName: 'ctl'; width: 200;"
                                                  " onSubmit: hits++ }");
        // The switch has no submit or click to count here, so a change of its checked state stands
        // for the Return having arrived.
        QTest::newRow("switch") << QByteArray(
            "WembaSwitch { objectName: 'ctl'; width: 200; text: 'On';"
            " onCheckedChanged: hits++ }");
        QTest::newRow("link button")
            << QByteArray("WembaLinkButton { objectName: 'ctl'; text: 'Open';"
                          " onClicked: hits++ }");
        QTest::newRow("other button")
            << QByteArray("WembaButton { objectName: 'ctl'; text: 'Other';"
                          " onClicked: hits++ }");
    }

    void focusedControlKeepsReturn() {
        QFETCH(QByteArray, control);
        // Both counters live on the window, so the handlers inside the Column can reach them. The
        // default button adds to its own counter, which shows who got the key.
        QQuickWindow* window = show("property int hits: 0\n"
                                    "property int defaults: 0\n"
                                    "Column {\n  " +
                                    control +
                                    "\n  WembaButton { text: 'Connect'; isDefault: true;"
                                    " onClicked: defaults++ }\n}");
        QVERIFY(window);
        QQuickItem* focused = find("ctl");
        focused->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        // Exactly 1: the control acted once on the key and did not see it twice.
        QCOMPARE(m_root->property("hits").toInt(), 1);
        QCOMPARE(m_root->property("defaults").toInt(), 0);
        // Without the focus there, Return is the default action.
        focused->setFocus(false);
        // Made sure of before the second Return, which otherwise would test the same case again.
        QVERIFY(!focused->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(m_root->property("hits").toInt(), 1);
        QCOMPARE(m_root->property("defaults").toInt(), 1);
    }

    void titleEscapesItsParts() {
        // The title has a tag outside the emphasis and an ampersand inside it, so escaping is
        // tested on both sides of the asterisks. What comes out is markup, and an unescaped tag
        // would be read as part of it.
        QVERIFY(show("WembaTitle { objectName: 'title'; title: 'A <b>*x & y*?' }"));
        const QString text = find("title")->property("text").toString();
        QVERIFY2(text.startsWith(QLatin1String("A &lt;b&gt;<i>")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("x &amp; y</font></i>?")));
        // The colour is written with its alpha, as #aarrggbb, and is looked for in that form.
        QVERIFY(text.contains(Wemba::stylo().light().name(QColor::HexArgb)));
    }

    // The emphasis is the first pair of asterisks, wherever a language puts it.
    void titleMarksItsEmphasis_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("markupStart");
        QTest::addColumn<QString>("markupEnd");
        // With no emphasis the whole text comes back unchanged, so the start and the end are both
        // the full title.
        QTest::newRow("none") << "Plain"
                              << "Plain"
                              << "Plain";
        QTest::newRow("at the start") << "*Auf* geht’s"
                                      << "<i>"
                                      << "</i> geht’s";
        QTest::newRow("in the middle") << "Auf *2.0* aktualisieren?"
                                       << "Auf <i>"
                                       << "</i> aktualisieren?";
        // One asterisk makes no pair and must come through as a character.
        QTest::newRow("a lone asterisk stays") << "5 * 3"
                                               << "5 * 3"
                                               << "5 * 3";
        // Once the first pair is used up, later asterisks stay in the text.
        QTest::newRow("only the first pair") << "*a* and *b*"
                                             << "<i>"
                                             << "</i> and *b*";
    }
    void titleMarksItsEmphasis() {
        QFETCH(QString, title);
        QFETCH(QString, markupStart);
        QFETCH(QString, markupEnd);
        // Called on a plain C++ object, so no engine or window is involved. Testing the start and
        // the end leaves the colour markup between them open.
        const QString markup = WembaTheme().titleMarkup(title, Qt::red);
        QVERIFY2(markup.startsWith(markupStart) && markup.endsWith(markupEnd), qPrintable(markup));
    }

    void noticeColoursFollowKindAndAppearance() {
        QVERIFY(show(
            "WembaNotice { objectName: 'warn'; text: 'Careful'; kind: Wemba.NoticeKind.Warn }\n"
            "WembaNotice { objectName: 'error'; y: 60; text: 'Failed';"
            " kind: Wemba.NoticeKind.Error }"));
        // The background is a property of the control, and its colour is read at the moment of the
        // call, so the same lambda serves before and after the switch to dark.
        auto background = [](QQuickItem* notice) {
            return qvariant_cast<QQuickItem*>(notice->property("background"))
                ->property("color")
                .value<QColor>();
        };
        QCOMPARE(background(find("warn")), Wemba::warnBg().light());
        QCOMPARE(background(find("error")), Wemba::errBg().light());
        // The notices are already on show: their colours must follow the change at once, without
        // the window being built again.
        m_appearance->setAppearance(Wemba::Appearance::Dark);
        QCOMPARE(background(find("warn")), Wemba::warnBg().dark());
        QCOMPARE(background(find("error")), Wemba::errBg().dark());
    }
};

// Provides main() with the application object that the windows need. The .moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(WembaControlsTest)
#include "tst_wemba_controls.moc"
