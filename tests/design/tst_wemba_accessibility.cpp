// Every Wemba control as a screen reader meets it through Qt Accessibility: found
// from the window, with a role and a name, and with actions that do what a click
// does, exactly once; a secure field never gives its text away. Run on X11 too,
// where Qt's AT-SPI bridge switches accessibility on as it does for a screen reader.
#include "WembaQml.h"

#include <QAccessible>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// org.a11y.Bus as at-spi-bus-launcher serves it while a screen reader runs, the
// session bus standing in for the accessibility bus. Qt's bridge reads it with
// blocking calls, so it answers from a thread of its own.
class A11yStatus : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled READ isEnabled)

public:
    explicit A11yStatus(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool isEnabled() const { return true; }
};

class A11yAddress : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    explicit A11yAddress(QObject* parent) : QDBusAbstractAdaptor(parent) {}

public slots:
    QString GetAddress() const { return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"); }
};

const QString a11yConnection = QStringLiteral("wemba-a11y-bus");

class A11yBus : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE bool start() {
        new A11yStatus(this);
        new A11yAddress(this);
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, a11yConnection);
        return bus.registerObject(QStringLiteral("/org/a11y/bus"), this) &&
               bus.registerService(QStringLiteral("org.a11y.Bus"));
    }

    Q_INVOKABLE void stop() {
        QDBusConnection bus(a11yConnection);
        bus.unregisterService(QStringLiteral("org.a11y.Bus"));
        bus.unregisterObject(QStringLiteral("/org/a11y/bus"));
        QDBusConnection::disconnectFromBus(a11yConnection);
    }
};

// Every item whose `checked` state a state-change event reported, once per event.
QList<QObject*> checkedEvents;
// Every item an event was about, once per event, and the text that text and value
// events carried (the AT-SPI bridge sends that text on as it is).
QList<QObject*> eventObjects;
QStringList eventTexts;

void recordEvent(QAccessibleEvent* event) {
    eventObjects << event->object();
    switch (event->type()) {
    case QAccessible::StateChanged:
        if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked)
            checkedEvents << event->object();
        break;
    case QAccessible::TextInserted:
        eventTexts << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        eventTexts << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated: {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        eventTexts << update->textRemoved() << update->textInserted();
        break;
    }
    case QAccessible::ValueChanged:
        eventTexts << static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
        break;
    default:
        break;
    }
}

// Everything a screen reader can read from one accessible object: its texts, its
// value, and its text by range, by every boundary at every offset, and selected.
QStringList readable(QAccessibleInterface* iface) {
    QStringList texts;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                   QAccessible::Help, QAccessible::Accelerator})
        texts << iface->text(kind);
    if (QAccessibleValueInterface* value = iface->valueInterface())
        texts << value->currentValue().toString();
    QAccessibleTextInterface* text = iface->textInterface();
    if (!text)
        return texts;
    const int count = text->characterCount();
    int start = 0;
    int end = 0;
    texts << text->text(0, count) << text->attributes(0, &start, &end);
    // Not from the end: Qt 6.4's own search for a word or sentence never returns there.
    for (int offset = 0; offset < count; ++offset) {
        for (auto boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
              QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
            texts << text->textAtOffset(offset, boundary, &start, &end)
                  << text->textBeforeOffset(offset, boundary, &start, &end)
                  << text->textAfterOffset(offset, boundary, &start, &end);
        }
    }
    for (int index = 0; index < text->selectionCount(); ++index) {
        text->selection(index, &start, &end);
        texts << text->text(start, end);
    }
    return texts;
}

// The same for `root` and everything below it.
QStringList readableTree(QAccessibleInterface* root) {
    QStringList texts = readable(root);
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i))
            texts << readableTree(child);
    }
    return texts;
}

// The first text with a piece (three characters or more) of `secret` in it.
QString leakOf(const QString& secret, const QStringList& texts) {
    for (const QString& text : texts) {
        for (qsizetype i = 0; i + 3 <= secret.size(); ++i) {
            if (text.contains(QStringView(secret).mid(i, 3)))
                return text;
        }
    }
    return {};
}

// The Accessible attached object of an item, if it has one.
QObject* accessibleAttached(QQuickItem* item) {
    const auto children = item->findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (QObject* child : children) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

// How often screen readers are told that an item's `checked` state changed. With
// a platform bridge (X11) these are the events themselves. Offscreen no event
// leaves Qt; the attached object's setter, which sends the event with its signal,
// stands in.
class CheckedChanges {
public:
    explicit CheckedChanges(QQuickItem* item)
        : m_item(item), m_eventsBefore(events()),
          m_signals(accessibleAttached(item), SIGNAL(checkedChanged(bool))) {}

    bool isValid() const { return m_signals.isValid(); }
    int count() const {
        return QAccessible::isActive() ? events() - m_eventsBefore : int(m_signals.count());
    }

private:
    int events() const { return int(checkedEvents.count(m_item)); }

    QQuickItem* m_item;
    int m_eventsBefore;
    QSignalSpy m_signals;
};

// The first accessible object under `root` (depth first) with this name.
QAccessibleInterface* findByName(QAccessibleInterface* root, const QString& name) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        if (child->text(QAccessible::Name) == name)
            return child;
        if (QAccessibleInterface* found = findByName(child, name))
            return found;
    }
    return nullptr;
}

QAccessibleInterface* findByObject(QAccessibleInterface* root, QObject* object) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        if (child->object() == object)
            return child;
        if (QAccessibleInterface* found = findByObject(child, object))
            return found;
    }
    return nullptr;
}

// Qt's test keys go to windows one at a time.
void typeText(QWindow* window, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Every message logged while it lives, passed on to the handler before it.
class MessageLog {
public:
    MessageLog() {
        s_lines.clear();
        s_previous = qInstallMessageHandler(record);
    }
    ~MessageLog() { qInstallMessageHandler(s_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& line) {
        s_lines << line;
        if (s_previous)
            s_previous(type, context, line);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

QString roleName(int role) {
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

} // namespace

class WembaAccessibilityTest : public QObject {
    Q_OBJECT

private:
    QQmlEngine* m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    QThread m_busThread;
    A11yBus* m_bus = nullptr;

    // Shows `body` in a window with a `log` that `note(…)` appends to, and lets
    // assistive technology in.
    QQuickWindow* show(const QByteArray& body) {
        m_root.reset();
        QQmlComponent component(m_engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Wemba\n"
                          "Window { width: 400; height: 400; visible: true\n"
                          "  property var log: []\n"
                          "  function note(s) { log = log.concat([s]) }\n"
                          "  Column { x: 20; y: 20\n" +
                              body + "\n  }\n}",
                          QUrl(QStringLiteral("file:///wemba-accessibility.qml")));
        m_root.reset(component.create());
        if (!m_root) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        auto* window = qobject_cast<QQuickWindow*>(m_root.get());
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        // Offscreen there is no bridge to say a screen reader has come: tell Qt
        // Quick's controls, as the bridge does, once they exist.
        if (!QAccessible::isActive())
            QAccessible::setActive(true);
        return window;
    }

    QStringList log() const { return m_root->property("log").toStringList(); }

    QAccessibleInterface* windowInterface() const {
        return QAccessible::queryAccessibleInterface(m_root.get());
    }

    QAccessibleInterface* find(const QString& name) const {
        return findByName(windowInterface(), name);
    }

    static QQuickItem* itemOf(QAccessibleInterface* iface) {
        return qobject_cast<QQuickItem*>(iface->object());
    }

    static QPoint centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void doAction(QAccessibleInterface* iface, const QString& action) {
        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY2(actions->actionNames().contains(action),
                 qPrintable(actions->actionNames().join(", ")));
        actions->doAction(action);
    }

    // Popups open and close a little later: waits for the log to reach its
    // length, then for anything that might follow.
    void settle(qsizetype length) {
        if (length > 0)
            QTRY_COMPARE(log().size(), length);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        QAccessible::installUpdateHandler(recordEvent);
        // Qt's AT-SPI bridge comes with the X11 platform only.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            m_bus = new A11yBus;
            m_bus->moveToThread(&m_busThread);
            connect(&m_busThread, &QThread::finished, m_bus, &QObject::deleteLater);
            m_busThread.start();
            bool started = false;
            QMetaObject::invokeMethod(m_bus, "start", Qt::BlockingQueuedConnection,
                                      Q_RETURN_ARG(bool, started));
            QVERIFY2(started, "org.a11y.Bus is taken");
            QTRY_VERIFY(QAccessible::isActive());
        }
    }

    void cleanupTestCase() {
        if (m_bus) {
            QMetaObject::invokeMethod(m_bus, "stop", Qt::BlockingQueuedConnection);
            m_busThread.quit();
            m_busThread.wait();
        }
        QAccessible::installUpdateHandler(nullptr);
    }

    void init() {
        m_engine = new QQmlEngine(this);
        Wemba::registerQmlModule(*m_engine);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void cleanup() {
        m_root.reset();
        delete m_engine;
        m_engine = nullptr;
    }

    void controls_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("clickLog");

        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QByteArray switchBody = "WembaSwitch { width: 240; text: 'Open at login';"
                                      " onCheckedChanged: note('checked ' + checked);"
                                      " onToggled: note('toggled'); onClicked: note('clicked')";
        const QByteArray segmented =
            "WembaSegmented { options: [{ value: 'a', title: 'One' }, { value: 'b', title: 'Two' "
            "}];"
            " selection: 'a'; onSelectionChanged: note('selection ' + selection);"
            " onActivated: value => note('activated ' + value) }";
        const QByteArray picker =
            "WembaPicker { id: picker; width: 200; onActivated: id => note('activated ' + id);"
            " options: [{ id: 1, title: 'Alpha' }, { id: 2, title: 'Beta' }]; selection: 1 }\n"
            "Connections { target: picker.menu; function onOpened() { note('opened') } }";
        const QByteArray menu = "WembaMenu { visible: true; onClosed: note('closed')\n"
                                "  WembaMenuItem { text: 'Support'; onToggled: note('toggled');"
                                " onTriggered: note('triggered') }\n}";
        const int button = QAccessible::Button;
        const int staticText = QAccessible::StaticText;
        const int radio = QAccessible::RadioButton;

        // Qt 6.4 gives buttons its own role (a checkable one is a check box)
        // whatever Accessible.role says; these are the roles screen readers get.
        QTest::newRow("button") << QByteArray(
                                       "WembaButton { text: 'Save'; onClicked: note('clicked') }")
                                << "Save" << button << press << QStringList{"clicked"};
        QTest::newRow("icon-only button named by its tool tip")
            << QByteArray("WembaButton { square: 32; iconKind: Wemba.IconKind.Pause;"
                          " toolTip: 'Pause'; onClicked: note('clicked') }")
            << "Pause" << button << press << QStringList{"clicked"};
        QTest::newRow("disabled button")
            << QByteArray(
                   "WembaButton { text: 'Save'; enabled: false; onClicked: note('clicked') }")
            << "Save" << button << press << QStringList{};
        // The floating timer's buttons, on plain Qt Quick: the same role, name and action.
        QTest::newRow("panel button")
            << QByteArray("WembaPanelButton { text: 'Set up'; onClicked: note('clicked') }")
            << "Set up" << button << press << QStringList{"clicked"};
        QTest::newRow("icon-only panel button named by its tool tip")
            << QByteArray("WembaPanelButton { square: 32; iconKind: Wemba.IconKind.Pause;"
                          " toolTip: 'Pause'; onClicked: note('clicked') }")
            << "Pause" << button << press << QStringList{"clicked"};
        QTest::newRow("disabled panel button")
            << QByteArray("WembaPanelButton { square: 32; iconKind: Wemba.IconKind.Stop;"
                          " toolTip: 'Stop'; enabled: false; onClicked: note('clicked') }")
            << "Stop" << button << press << QStringList{};
        QTest::newRow("link button")
            << QByteArray("WembaLinkButton { text: 'Open'; onClicked: note('clicked') }") << "Open"
            << button << press << QStringList{"clicked"};
        QTest::newRow("switch, press") << switchBody + " }"
                                       << "Open at login" << int(QAccessible::CheckBox) << press
                                       << QStringList{"checked true", "toggled", "clicked"};
        QTest::newRow("switch, toggle") << switchBody + " }"
                                        << "Open at login" << int(QAccessible::CheckBox) << toggle
                                        << QStringList{"checked true", "toggled", "clicked"};
        QTest::newRow("switch that is on") << switchBody + "; checked: true }"
                                           << "Open at login" << int(QAccessible::CheckBox) << press
                                           << QStringList{"checked false", "toggled", "clicked"};
        QTest::newRow("disabled switch")
            << switchBody + "; enabled: false }"
            << "Open at login" << int(QAccessible::CheckBox) << toggle << QStringList{};
        QTest::newRow("segmented option")
            << segmented << "Two" << radio << press << QStringList{"selection b", "activated b"};
        // Qt's own toggle would uncheck the selected option.
        QTest::newRow("selected segmented option, toggle")
            << segmented << "One" << radio << toggle << QStringList{"selection a", "activated a"};
        QTest::newRow("selected segmented option")
            << segmented << "One" << radio << press << QStringList{"selection a", "activated a"};
        QTest::newRow("picker") << picker << "Alpha" << button << press << QStringList{"opened"};
        QTest::newRow("picker without options")
            << QByteArray(
                   "WembaPicker { id: picker; width: 200 }\n"
                   "Connections { target: picker.menu; function onOpened() { note('opened') } }")
            << "Choose…" << button << press << QStringList{};
        QTest::newRow("menu item") << menu << "Support" << int(QAccessible::MenuItem) << press
                                   << QStringList{"toggled", "triggered", "closed"};
        QTest::newRow("text field")
            << QByteArray("WembaTextField { width: 200; placeholder: 'Token' }") << "Token"
            << int(QAccessible::EditableText) << QString() << QStringList{};
        QTest::newRow("title") << QByteArray("WembaTitle { title: 'Stop the *clock*?' }")
                               << "Stop the clock?" << int(QAccessible::Heading) << QString()
                               << QStringList{};
        QTest::newRow("notice") << QByteArray("WembaNotice { width: 300; text: 'Connection lost' }")
                                << "Connection lost" << staticText << QString() << QStringList{};
        QTest::newRow("card title")
            << QByteArray(
                   "WembaCard { width: 300; title: 'Reminders'; description: 'When to ask' }")
            << "Reminders" << int(QAccessible::Heading) << QString() << QStringList{};
        QTest::newRow("card description")
            << QByteArray(
                   "WembaCard { width: 300; title: 'Reminders'; description: 'When to ask' }")
            << "When to ask" << staticText << QString() << QStringList{};
        QTest::newRow("field label")
            << QByteArray("WembaField { width: 300; label: 'Note'; hint: 'optional' }") << "Note"
            << staticText << QString() << QStringList{};
        QTest::newRow("field hint")
            << QByteArray("WembaField { width: 300; label: 'Note'; hint: 'optional' }")
            << "optional" << staticText << QString() << QStringList{};
        QTest::newRow("info text")
            << QByteArray("WembaInfo { width: 300; title: 'All *done*'; text: 'Saved.' }")
            << "Saved." << staticText << QString() << QStringList{};
        QTest::newRow("info button")
            << QByteArray("WembaInfo { width: 300; title: 'All *done*'; text: 'Saved.' }") << "OK"
            << button << QString() << QStringList{};
        QTest::newRow("lockup name") << QByteArray("WembaLockup { name: 'Tiklo' }") << "Tiklo"
                                     << staticText << QString() << QStringList{};
        QTest::newRow("lockup logo") << QByteArray("WembaLockup { name: 'Tiklo' }") << "wemba."
                                     << int(QAccessible::Graphic) << QString() << QStringList{};
    }

    // Found from the window by its name, with its role; its action does what a
    // click does: the same signals, each once, and nothing when disabled.
    void controls() {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, action);
        QFETCH(QStringList, clickLog);

        QQuickWindow* window = show(body);
        QVERIFY(window);
        QAccessibleInterface* iface = find(name);
        QVERIFY2(iface, qPrintable("nothing is named " + name));
        QVERIFY2(iface->role() == role,
                 qPrintable(roleName(iface->role()) + " instead of " + roleName(role)));
        if (action.isEmpty())
            return;

        doAction(iface, action);
        if (QTest::currentTestFailed())
            return;
        settle(clickLog.size());
        QCOMPARE(log(), clickLog);

        // A click on a fresh copy does the same.
        window = show(body);
        QVERIFY(window);
        iface = find(name);
        QVERIFY(iface);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(itemOf(iface)));
        settle(clickLog.size());
        QCOMPARE(log(), clickLog);
    }

    void switchReportsItsChangeOnce_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"press", "toggle", "space", "return", "enter", "click"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // However it is toggled, the switch tells its listeners and screen readers
    // once per change, as a click does.
    void switchReportsItsChangeOnce() {
        QFETCH(QString, way);
        QQuickWindow* window = show("WembaSwitch { objectName: 'switch'; width: 240;"
                                    " text: 'Open at login' }");
        QVERIFY(window);
        auto* toggle = m_root->findChild<QQuickItem*>(QStringLiteral("switch"));
        QAccessibleInterface* iface = find(QStringLiteral("Open at login"));
        QVERIFY(iface);
        QCOMPARE(iface->object(), toggle);
        QVERIFY(iface->state().checkable);
        QSignalSpy clicked(toggle, SIGNAL(clicked()));
        QSignalSpy toggled(toggle, SIGNAL(toggled()));
        QSignalSpy checkedChanged(toggle, SIGNAL(checkedChanged()));
        CheckedChanges reported(toggle);
        QVERIFY(reported.isValid());

        const auto flip = [&] {
            if (way == QLatin1String("press"))
                doAction(iface, QAccessibleActionInterface::pressAction());
            else if (way == QLatin1String("toggle"))
                doAction(iface, QAccessibleActionInterface::toggleAction());
            else if (way == QLatin1String("click"))
                QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(toggle));
            else {
                toggle->forceActiveFocus();
                const Qt::Key key = way == QLatin1String("space")    ? Qt::Key_Space
                                    : way == QLatin1String("return") ? Qt::Key_Return
                                                                     : Qt::Key_Enter;
                QTest::keyClick(window, key);
            }
        };
        for (int round = 1; round <= 2; ++round) {
            flip();
            QCoreApplication::processEvents();
            QCOMPARE(toggle->property("checked").toBool(), round == 1);
            QCOMPARE(iface->state().checked, round == 1);
            QCOMPARE(checkedChanged.count(), round);
            QCOMPARE(toggled.count(), round);
            QCOMPARE(clicked.count(), round);
            QCOMPARE(reported.count(), round);
        }
    }

    void buttonNames_data() {
        QTest::addColumn<QByteArray>("props");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("text") << QByteArray("text: 'Stop'") << "Stop"
                              << "";
        QTest::newRow("text and tool tip")
            << QByteArray("text: 'Stop'; toolTip: 'Stops the clock'") << "Stop"
            << "Stops the clock";
        QTest::newRow("icon and tool tip")
            << QByteArray("iconKind: Wemba.IconKind.Stop; square: 32; toolTip: 'Stop'") << "Stop"
            << "";
        QTest::newRow("icon, text and tool tip")
            << QByteArray(
                   "iconKind: Wemba.IconKind.Play; text: 'Start'; toolTip: 'Starts the clock'")
            << "Start"
            << "Starts the clock";
        // What an instance says wins over the tool tip.
        QTest::newRow("own name")
            << QByteArray("iconKind: Wemba.IconKind.Close; square: 32; toolTip: 'Close';"
                          " Accessible.name: 'Close the window'")
            << "Close the window"
            << "";
    }

    void buttonNames() {
        QFETCH(QByteArray, props);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QVERIFY(show("WembaButton { objectName: 'button'; " + props + " }"));
        auto* button = m_root->findChild<QQuickItem*>(QStringLiteral("button"));
        QAccessibleInterface* iface = find(name);
        QVERIFY2(iface, qPrintable("nothing is named " + name));
        QCOMPARE(iface->object(), button);
        QCOMPARE(iface->text(QAccessible::Description), description);
    }

    // The name follows the text, or the tool tip while there is no text.
    void buttonNameFollowsChanges() {
        QVERIFY(show("WembaButton { objectName: 'button'; iconKind: Wemba.IconKind.Play;"
                     " square: 32; toolTip: 'Start' }"));
        auto* button = m_root->findChild<QQuickItem*>(QStringLiteral("button"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Start"));
        button->setProperty("toolTip", QStringLiteral("Resume"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Resume"));
        button->setProperty("text", QStringLiteral("Resume now"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Resume now"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Resume"));
        button->setProperty("text", QString());
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Resume"));
    }

    void textFieldNames_data() {
        QTest::addColumn<QByteArray>("props");
        QTest::addColumn<QString>("name");
        QTest::newRow("placeholder") << QByteArray("placeholder: 'Token'") << "Token";
        QTest::newRow("own name") << QByteArray("placeholder: 'Forgot to clock in';"
                                                " Accessible.name: 'Note'")
                                  << "Note";
        QTest::newRow("own name, no placeholder")
            << QByteArray("Accessible.name: 'Note'") << "Note";
    }

    // The placeholder names a field unless the instance names it (by its label).
    void textFieldNames() {
        QFETCH(QByteArray, props);
        QFETCH(QString, name);
        QVERIFY(show("WembaTextField { objectName: 'field'; width: 200; " + props + " }"));
        auto* field = m_root->findChild<QQuickItem*>(QStringLiteral("field"));
        QAccessibleInterface* iface = find(name);
        QVERIFY2(iface, qPrintable("nothing is named " + name));
        QCOMPARE(iface->object(), field);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(!iface->state().passwordEdit);

        // Typing and a new placeholder leave a name of the instance's own alone.
        field->forceActiveFocus();
        QTest::keyClick(field->window(), Qt::Key_A);
        field->setProperty("placeholder", QStringLiteral("Something else"));
        const bool ownName = props.contains("Accessible.name");
        QCOMPARE(iface->text(QAccessible::Name), ownName ? name : QStringLiteral("Something else"));
    }

    // A secure field reads as one bullet a character however a screen reader
    // looks at it, and nothing else in the window, no event sent while typing
    // and no log message gives the text away. Qt 6.4 by itself reads out the
    // text of a password field.
    void secureFieldReadsAsBullets() {
        const QString secret = QStringLiteral("s3cr3t-token");
        const QString bullets(secret.size(), QChar(0x2022));
        const MessageLog messages;
        QQuickWindow* window = show("WembaTextField { objectName: 'field'; width: 200;"
                                    " placeholder: 'Access key'; secure: true }");
        QVERIFY(window);
        auto* field = m_root->findChild<QQuickItem*>(QStringLiteral("field"));
        field->forceActiveFocus();
        const qsizetype eventsBefore = eventObjects.size();
        eventTexts.clear();
        typeText(window, secret);
        QCOMPARE(field->property("text").toString(), secret);

        // The window's tree leads to the interface Qt hands out for the field.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        QVERIFY(iface);
        QCOMPARE(findByObject(windowInterface(), field), iface);
        QAccessibleInterface* parent = iface->parent();
        QVERIFY(parent);
        QCOMPARE(parent->child(parent->indexOfChild(iface)), iface);
        QCOMPARE(iface->window(), window);
        const QPointF topLeft = field->mapToScene(QPointF(0, 0));
        QCOMPARE(iface->rect(), QRect(window->mapToGlobal(topLeft.toPoint()), QSize(200, 40)));

        // Nothing anywhere in the window reads the text.
        QString leak = leakOf(secret, readableTree(windowInterface()));
        QVERIFY2(leak.isEmpty(), qPrintable(leak));

        QCOMPARE(iface->text(QAccessible::Value), bullets);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), secret.size());
        QCOMPARE(text->text(0, text->characterCount()), bullets);
        QCOMPARE(text->cursorPosition(), secret.size());
        // A bullet a character, and no words for a screen reader to find.
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(3, QAccessible::CharBoundary, &start, &end), bullets.left(1));
        QCOMPARE(std::pair(start, end), std::pair(3, 4));
        QCOMPARE(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), bullets);
        QCOMPARE(std::pair(start, end), std::pair(0, int(secret.size())));

        QCOMPARE(iface->role(), QAccessible::EditableText);
        const QAccessible::State state = iface->state();
        QVERIFY(state.passwordEdit);
        QVERIFY(state.editable && state.focusable && state.focused);
        QVERIFY(!state.invisible && !state.disabled && !state.readOnly);
        // Qt 6.4 empties a password field's name: the placeholder names it.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Access key"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Access key"));
        QCOMPARE(iface->childCount(), 0);

        // Selected: the selection is where it is, and bullets too.
        QTest::keySequence(window, QKeySequence::SelectAll);
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, secret.size());
        leak = leakOf(secret, readableTree(windowInterface()));
        QVERIFY2(leak.isEmpty(), qPrintable(leak));

        // One character taken back.
        QTest::keyClick(window, Qt::Key_End);
        QTest::keyClick(window, Qt::Key_Backspace);
        QCOMPARE(iface->text(QAccessible::Value), bullets.left(secret.size() - 1));
        QCOMPARE(text->cursorPosition(), secret.size() - 1);

        leak = leakOf(secret, eventTexts);
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
        // Offscreen no event leaves Qt; on X11 the typing must have been reported.
        if (m_bus)
            QVERIFY(eventObjects.mid(eventsBefore).contains(field));
        leak = leakOf(secret, messages.lines());
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }

    // A plain field reads as typed. Switching `secure` switches what screen
    // readers get, from an interface made before the switch too.
    void fieldFollowsSecure() {
        const QString typed = QStringLiteral("s3cr3t-token");
        const QString bullets(typed.size(), QChar(0x2022));
        QQuickWindow* window =
            show("WembaTextField { objectName: 'field'; width: 200; placeholder: 'Access key' }");
        QVERIFY(window);
        auto* field = m_root->findChild<QQuickItem*>(QStringLiteral("field"));
        field->forceActiveFocus();
        typeText(window, typed);

        for (const bool secure : {false, true, false, true}) {
            field->setProperty("secure", secure);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
            QVERIFY(iface);
            QCOMPARE(findByObject(windowInterface(), field), iface);
            QCOMPARE(iface->role(), QAccessible::EditableText);
            QCOMPARE(iface->state().passwordEdit, secure);
            const QString value = secure ? bullets : typed;
            QCOMPARE(iface->text(QAccessible::Value), value);
            QVERIFY(iface->textInterface());
            QCOMPARE(iface->textInterface()->text(0, int(typed.size())), value);
            QCOMPARE(leakOf(typed, readableTree(windowInterface())).isEmpty(), secure);
            QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Access key"));
        }
    }

    // Read over the accessibility bus as any program on it would: Qt's AT-SPI
    // bridge answers from the field's interface. X11 only, where the bridge runs.
    void secureFieldOverTheBus() {
        if (!m_bus)
            QSKIP("Qt's AT-SPI bridge comes with the X11 platform only");
        const QString secret = QStringLiteral("s3cr3t-token");
        const QString bullets(secret.size(), QChar(0x2022));
        QQuickWindow* window = show("WembaTextField { objectName: 'field'; width: 200;"
                                    " placeholder: 'Access key'; secure: true }");
        QVERIFY(window);
        auto* field = m_root->findChild<QQuickItem*>(QStringLiteral("field"));
        field->forceActiveFocus();
        typeText(window, secret);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        QVERIFY(iface);

        // The bridge's own connection to the accessibility bus.
        const QString bridge = QDBusConnection(QStringLiteral("a11y")).baseService();
        QVERIFY(!bridge.isEmpty());
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                             QString::number(QAccessible::uniqueId(iface));
        QStringList answers;
        const auto ask = [&](const QString& interface, const QString& method,
                             const QVariantList& arguments) {
            QDBusMessage message = QDBusMessage::createMethodCall(bridge, path, interface, method);
            message.setArguments(arguments);
            // The bridge answers on this thread: wait with the event loop running.
            QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message);
            if (!QTest::qWaitFor([&] { return pending.isFinished(); }))
                return QVariant();
            const QVariant answer = pending.reply().arguments().value(0);
            answers << answer.toString() << answer.value<QDBusVariant>().variant().toString();
            return answer;
        };
        const QString text = QStringLiteral("org.a11y.atspi.Text");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        QCOMPARE(ask(text, QStringLiteral("GetText"), {0, -1}).toString(), bullets);
        QCOMPARE(ask(properties, QStringLiteral("Get"), {accessible, QStringLiteral("Name")})
                     .value<QDBusVariant>()
                     .variant()
                     .toString(),
                 QStringLiteral("Access key"));
        ask(properties, QStringLiteral("Get"), {accessible, QStringLiteral("Description")});
        ask(text, QStringLiteral("GetTextAtOffset"), {3, 0});
        ask(text, QStringLiteral("GetTextAtOffset"), {3, 1});
        const QString leak = leakOf(secret, answers);
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }

    // Which option is selected and which menu row is the current choice is part
    // of what a screen reader says about them.
    void choicesReportTheirState() {
        QVERIFY(show("WembaSegmented { objectName: 'segmented';"
                     " options: [{ value: 'a', title: 'One' }, { value: 'b', title: 'Two' }];"
                     " selection: 'a' }\n"
                     "WembaPicker { objectName: 'picker'; width: 200;"
                     " options: [{ id: 1, title: 'Alpha' }, { id: 2, title: 'Beta' }];"
                     " selection: 2 }"));
        QAccessibleInterface* one = find(QStringLiteral("One"));
        QAccessibleInterface* two = find(QStringLiteral("Two"));
        QVERIFY(one && two);
        QVERIFY(one->state().checkable && one->state().checked);
        QVERIFY(two->state().checkable && !two->state().checked);
        m_root->findChild<QObject*>(QStringLiteral("segmented"))->setProperty("selection", "b");
        QVERIFY(!one->state().checked);
        QVERIFY(two->state().checked);

        // The picker's rows, once its menu is open.
        QAccessibleInterface* picker = find(QStringLiteral("Beta"));
        QVERIFY(picker);
        QCOMPARE(picker->role(), QAccessible::Button);
        doAction(picker, QAccessibleActionInterface::pressAction());
        auto* menu = qvariant_cast<QObject*>(itemOf(picker)->property("menu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        QAccessibleInterface* alpha = find(QStringLiteral("Alpha"));
        QVERIFY(alpha);
        QCOMPARE(alpha->role(), QAccessible::MenuItem);
        QVERIFY(alpha->state().checkable && !alpha->state().checked);
        // The picker itself comes first in the tree, so look below the menu.
        QAccessibleInterface* beta = findByName(alpha->parent(), QStringLiteral("Beta"));
        QVERIFY(beta);
        QCOMPARE(beta->role(), QAccessible::MenuItem);
        QVERIFY(beta->state().checked);

        // Choosing a row by its action chooses it.
        QSignalSpy activated(itemOf(picker), SIGNAL(activated(QVariant)));
        doAction(alpha, QAccessibleActionInterface::pressAction());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(itemOf(picker)->property("selection").toInt(), 1);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(picker->text(QAccessible::Name), QStringLiteral("Alpha"));

        // Choosing the current row again keeps its mark.
        doAction(picker, QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(menu->property("opened").toBool());
        doAction(alpha, QAccessibleActionInterface::pressAction());
        QCOMPARE(activated.count(), 2);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(alpha->state().checked);
        QVERIFY(!beta->state().checked);
    }

    // A scroll view taller than it shows has a scroll bar for screen readers: named,
    // with the share scrolled as its value, scrolled a step by its increase and
    // decrease actions and no further than the ends. Content that fits has none.
    void scrollBarScrolls() {
        QVERIFY(
            show("WembaScrollView { objectName: 'view'; width: 200; height: 120\n"
                 "  content: Column { Repeater { model: 12; Text { text: 'Line ' + index } } } }"));
        auto* view = m_root->findChild<QQuickItem*>(QStringLiteral("view"));
        QVERIFY(view);
        const auto position = [view] { return view->property("contentY").toReal(); };
        QAccessibleInterface* bar = find(QStringLiteral("Scroll"));
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::ScrollBar);
        QVERIFY(!bar->state().invisible);
        QAccessibleValueInterface* value = bar->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toReal(), 0.0);
        QCOMPARE(value->maximumValue().toReal(), 100.0);

        doAction(bar, QAccessibleActionInterface::increaseAction());
        QVERIFY(position() > 0);
        QVERIFY(value->currentValue().toReal() > 0);
        const qreal step = position();
        doAction(bar, QAccessibleActionInterface::increaseAction());

        QCOMPARE(position(), 2 * step);
        for (int i = 0; i < 20; ++i)
            doAction(bar, QAccessibleActionInterface::increaseAction());
        QCOMPARE(position(), view->property("contentHeight").toReal() - view->height());
        QCOMPARE(value->currentValue().toReal(), 100.0);
        for (int i = 0; i < 30; ++i)
            doAction(bar, QAccessibleActionInterface::decreaseAction());
        QCOMPARE(position(), 0.0);

        view->setHeight(1000);
        QTRY_VERIFY(bar->state().invisible || !find(QStringLiteral("Scroll")));
    }

    // A title is read as its words, never as the markup that draws it.
    void titleIsPlainText() {
        QVERIFY(show("WembaTitle { objectName: 'title'; title: 'A <b>*x & y*?' }"));
        auto* title = m_root->findChild<QQuickItem*>(QStringLiteral("title"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(title);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Heading);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("A <b>x & y?"));
        QCOMPARE(findByName(windowInterface(), QStringLiteral("A <b>x & y?")), iface);
        title->setProperty("title", QStringLiteral("A <b>*clock*?"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("A <b>clock?"));
    }
};

QTEST_MAIN(WembaAccessibilityTest)
#include "tst_wemba_accessibility.moc"
