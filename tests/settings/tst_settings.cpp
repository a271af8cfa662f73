// The settings window of a launched app against the simulator, used as a person
// would: its controls found by their text, clicked and typed into with real mouse
// and key events; the token checked by the simulator and kept in the test
// session's keyring; "Open at login" in a folder of the test's own; on screens of the
// offscreen platform that the tests size, where the window fits and scrolls.
#include "FlowFixture.h"
#include "OffscreenScreens.h"
#include "clock/Prefs.h"
#include "floating/FloatingPanelController.h"
#include "floating/KD7Colour.h"
#include "menubar/StatusItemController.h"
#include "platform/Autostart.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWindow.h"
#include "updater/Updater.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <functional>

using Scripted = TimebutlerSim::Scripted;

namespace {

// A new token is checked against the profile path first, and the status path is asked only once
// the token was taken. Tests count requests to the two separately to tell how far a connection
// got.
const QString statusPath = QStringLiteral("time-clock/status");
const QString profilePath = QStringLiteral("user/profile");
const QString appId = QStringLiteral("app.tiklo.Tiklo");
const QString program = QStringLiteral("/opt/tiklo/bin/tiklo");
const QString userName = QStringLiteral("Alex Example");
// Compared as a whole by shows(), so this and the texts below have to match the window's wording
// character for character, typographic arrows and quotes included.
const QString howToGetAToken =
    QStringLiteral("Create a personal token in Timebutler under Settings › My account › API "
                   "tokens. Your admin has to enable API v2.");
const QString whereItIsKept = QStringLiteral("Personal token, stored in your system keyring.");
const QString noSpacesText =
    QStringLiteral("A token has no spaces, line breaks or other special characters. Copy just "
                   "the token from Timebutler and paste it again.");
const QString tooLongText = QStringLiteral(
    "This is too long to be a token. Copy just the token from Timebutler and paste it again.");
// Only the start of the notice: the reason behind it differs from system to system, so the test
// looks it up with textStarting() and checks that something follows.
const QString loginProblem = QStringLiteral("Couldn't change “Open at login”: ");

// Searches depth first, an item before its children and siblings in the order of childItems(), and
// returns the first match. A null or hidden root gives null, which lets callers pass the root of a
// window that doesn't exist yet.
QQuickItem* find(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) {
    // isVisible() is false under a hidden parent too, so hidden rows count as gone.
    if (!root || !root->isVisible())
        return nullptr;
    if (match(root))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = find(child, match))
            return found;
    return nullptr;
}

bool isButton(const QQuickItem* item) {
    // Asks by class name, so no private Qt Quick header is needed. Push buttons, switches and
    // radio buttons of Qt Quick Controls all derive from this class, which is why one lookup
    // serves for them all.
    return item->inherits("QQuickAbstractButton");
}

// The first object below `node` of `role` that a screen reader can see.
QAccessibleInterface* accessibleOfRole(QAccessibleInterface* node, QAccessible::Role role) {
    // The null check sits in the loop condition, so a window without an accessible interface gives
    // null instead of a crash. The node passed in is not itself tested, just what lies below it.
    for (int i = 0; node && i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        // An invisible node is skipped with everything under it, as find() does for items.
        if (!child || child->state().invisible)
            continue;
        if (child->role() == role)
            return child;
        if (QAccessibleInterface* found = accessibleOfRole(child, role))
            return found;
    }
    return nullptr;
}

// A desktop's screen, with room for all of the settings; the tests that need a
// laptop's smaller one set it themselves.
const QSize desktop(1920, 1200);

// The settings window as a person uses it: the DialogDriver's ways on the window
// the controller keeps for its settings.
class SettingsDriver {
public:
    // Keeps a reference, not ownership: the driver has to go before the fixture that holds the
    // controller, which is the order cleanup() follows.
    explicit SettingsDriver(AppController& controller) : m_controller(controller) {}

    // Asked of the controller at each call and not kept, because the driver is made in init(),
    // before launch() has opened a window. window() passes a missing one on as null.
    SettingsWindow* settings() const { return m_controller.settingsWindow(); }
    QQuickWindow* window() const { return settings() ? settings()->window() : nullptr; }
    SettingsModel& model() const { return *m_controller.settings(); }

    // True once the window is shown, exposed and active.
    bool waitShown() {
        // The window has to exist before Qt can be asked whether it is exposed, so this waits up
        // to ten seconds for it first. Active matters too: without it the field would not get the
        // focus that the typing tests check.
        if (!QTest::qWaitFor([this] { return window() && window()->isVisible(); }, 10000))
            return false;
        return QTest::qWaitForWindowExposed(window()) && QTest::qWaitForWindowActive(window());
    }

    // A visible button, switch or option titled `text`.
    QQuickItem* button(const QString& text) const {
        // The title has to match exactly and the item has to be visible, so a null result also
        // tells a test that a control is hidden just now.
        return find(root(), [&](QQuickItem* item) {
            return isButton(item) && item->property("text").toString() == text;
        });
    }
    // A button that shows only an icon, by what it is called.
    QQuickItem* iconButton(const QString& name) const {
        // Either property will do, since a button that shows an icon has no text that button()
        // could match.
        return find(root(), [&](QQuickItem* item) {
            return isButton(item) && (item->property("label").toString() == name ||
                                      item->property("toolTip").toString() == name);
        });
    }
    QQuickItem* field() const {
        // Null whenever the card shows the connected state, because find() passes over hidden
        // items. Tests use that to tell the two states of the card apart.
        return find(root(), [](QQuickItem* item) { return item->objectName() == u"tokenField"; });
    }
    // Whether some visible item (a label, a button, a notice) shows `text`.
    bool shows(const QString& text) const {
        // Any visible item with a matching text property counts, so the token field's own content
        // would match as well as a label.
        return find(root(), [&](QQuickItem* item) {
                   return item->property("text").toString() == text;
               }) != nullptr;
    }
    // The text of the visible item whose text starts with `start`, or nothing.
    std::optional<QString> textStarting(const QString& start) const {
        // For texts whose end the test can't know beforehand, such as a system's error or a
        // version. The first match in find()'s order wins, and the text is copied out because the
        // item may change later.
        QQuickItem* item = find(root(), [&](QQuickItem* item) {
            return item->property("text").toString().startsWith(start);
        });
        if (!item)
            return std::nullopt;
        return item->property("text").toString();
    }
    // A missing or hidden option reads as unchecked, the same as one that is switched off. Where
    // the difference matters, a test looks for the button too.
    bool checked(const QString& text) const {
        QQuickItem* item = button(text);
        return item && item->property("checked").toBool();
    }

    void click(QQuickItem* item) {
        // A failed QVERIFY marks the test as failed but returns from this helper alone; the
        // calling test runs on to its next check.
        QVERIFY(item && window());
        // Mouse events take window coordinates, so the item's centre is mapped to the scene, whose
        // origin is the window's content. The event goes to whatever lies at that point, as a real
        // click would: a disabled or covered button doesn't react.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Clicks the visible button titled `text`; false when there is none.
    bool press(const QString& text) {
        // True means that the click was sent, not that its effect already shows. Changes that come
        // later, such as the card turning to its connected state, are awaited with QTRY_VERIFY
        // after this.
        QQuickItem* item = button(text);
        if (!item)
            return false;
        click(item);
        return true;
    }
    // Clicks into the token field and types `text`, key by key.
    void type(const QString& text) {
        QQuickItem* item = field();
        QVERIFY(item);
        click(item);
        QVERIFY(item->hasActiveFocus());
        // Each character is sent as a Latin-1 key, so text beyond Latin-1 can't be typed this way.
        // Rows with such characters use paste() instead.
        for (QChar c : text)
            QTest::keyClick(window(), char(c.toLatin1()));
    }
    // Clicks into the token field and pastes `text` over whatever it held.
    void paste(const QString& text) {
        QQuickItem* item = field();
        QVERIFY(item);
        click(item);
        QVERIFY(item->hasActiveFocus());
        // The text goes through the clipboard, so line breaks, tabs and control characters arrive
        // as a paste would bring them, without being taken for keys.
        QGuiApplication::clipboard()->setText(text);
        // Select all comes first, so the paste replaces the old text instead of landing at the
        // cursor inside it.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), key, modifiers);
    }

    // The view that scrolls the cards, and its scroll bar.
    QQuickItem* scrollView() const {
        // The QML root exposes its scrolling item as a property, which spares the test from
        // knowing how the items are nested. Null until there is a window.
        QQuickItem* view = settings() ? settings()->view() : nullptr;
        return view ? view->property("scrollView").value<QQuickItem*>() : nullptr;
    }
    QQuickItem* scrollBar() const {
        QQuickItem* view = scrollView();
        return view ? view->property("scrollBar").value<QQuickItem*>() : nullptr;
    }
    // Reads through scrollView() without a null check, so this and scrollEnd() need a window that
    // has been shown.
    qreal scrolled() const { return scrollView()->property("contentY").toReal(); }
    qreal scrollEnd() const {
        // The largest offset there is: content 1000 high in a view of 720 ends at 280. At that
        // offset the last card's bottom meets the view's bottom.
        return scrollView()->property("contentHeight").toReal() - scrollView()->height();
    }
    // Whether all of `item` shows in the window: below the bar that covers the top
    // of the scrolled cards, above the window's bottom.
    bool inView(QQuickItem* item) const {
        // The item's rectangle is mapped to the scene, so its position already includes the
        // scrolling and can be compared with the window's height directly.
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // The bar covers cards only once they have scrolled under it. At offset 0 nothing is
        // covered and the limit is the window's top edge.
        const qreal covered = scrolled() > 0 ? scrollView()
                                                   ->property("scroller")
                                                   .value<QObject*>()
                                                   ->property("coveredTop")
                                                   .toReal()
                                             : 0;
        return area.top() >= covered && area.bottom() <= window()->height();
    }
    // One notch of a mouse wheel over the middle of the window, down when `notches`
    // is positive.
    void wheel(int notches) {
        const QPointF at(window()->width() / 2.0, window()->height() / 2.0);
        // Qt counts a wheel notch as 120 and takes a negative y as down, hence the sign: wheel(1)
        // sends -120 and wheel(-100) sends 12000. The pixel delta stays empty, as with a plain
        // mouse wheel.
        QWheelEvent event(at, window()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers before it returns, so a test can read the new offset right after
        // the call.
        QCoreApplication::sendEvent(window(), &event);
    }

private:
    // Null without a window, which find() takes as nothing found. That makes the lookups above
    // usable before the window opens.
    QQuickItem* root() const { return window() ? window()->contentItem() : nullptr; }

    AppController& m_controller;
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<FlowFixture> f;
    // Stands in for the user's configuration folder and has to live as long as the controller,
    // whose autostart entry is written below it.
    std::unique_ptr<QTemporaryDir> configHome;
    std::unique_ptr<SettingsDriver> ui;
    std::unique_ptr<QTemporaryDir> bundle;

    // Valid while the fixture holds a simulator. removeWhileChecking destroys it on purpose in one
    // row and doesn't call this afterwards.
    TimebutlerSim& sim() { return *f->sim; }
    UserDefaults& defaults() { return f->defaults->defaults(); }
    SettingsModel& model() { return ui->model(); }
    QString autostartFile() const {
        return configHome->filePath(QStringLiteral("autostart/") + appId +
                                    QStringLiteral(".desktop"));
    }
    // Reads the keyring afresh at each call, so QTRY_COMPARE on it sees a removal that finishes
    // later. An empty optional means that no token is stored.
    std::optional<QString> storedToken() { return await(f->keychain.read()); }
    // How often `key` was written, as `spy` on UserDefaults::changed saw it.
    static int writesOf(const QSignalSpy& spy, const QString& key) {
        // The signal's first argument is the changed key. Tests compare this count with the spy's
        // total to show that no other key was written along the way.
        return int(std::count_if(spy.begin(), spy.end(),
                                 [&](const QList<QVariant>& args) { return args[0] == key; }));
    }

    // Launches with the fixture's token (or with none, where the window opens by
    // itself); true once the window shows.
    [[nodiscard]] bool launch(bool withToken = true) {
        // The two ways differ in who opens the window: with a token the app starts without it and
        // the test asks for it, with none the launch itself has to open it.
        if (withToken) {
            f->launch();
            f->controller->openSettings();
        } else {
            await(f->controller->launch());
        }
        return ui->waitShown();
    }

    // Types (or pastes) `text` into the token field and presses Connect.
    void connectWith(const QString& text, bool pasted = false) {
        // Returns as soon as Connect was clicked. The answer comes later, so callers wait on
        // isChecking() or connected().
        if (pasted)
            ui->paste(text);
        else
            ui->type(text);
        QVERIFY(ui->press(QStringLiteral("Connect")));
    }

    // A bundle naming a feed on the simulator, so the footer offers a check.
    void offerUpdates() {
        // Kept in a member, because the temporary folder is deleted with its object and the
        // updater has been given a path in it. cleanup() drops it after the app.
        bundle = std::make_unique<QTemporaryDir>();
        QDir().mkpath(bundle->filePath(QStringLiteral("bin")));
        QFile info(bundle->filePath(QStringLiteral("Info.json")));
        QVERIFY(info.open(QIODevice::WriteOnly));
        // Version 1.0 with build 10 is what this app claims to be, so the release 2.0 with build
        // 11 that updateEntriesFollowTheUpdater serves counts as newer. The feed's address takes
        // the simulator's port, which is known only at run time.
        info.write(
            QJsonDocument(
                QJsonObject{
                    {"CFBundleIdentifier", "app.tiklo.Tiklo.Devel"},
                    {"CFBundleShortVersionString", "1.0"},
                    {"CFBundleVersion", "10"},
                    {"TikloUpdateURL",
                     QStringLiteral("http://127.0.0.1:%1/updates/").arg(sim().port())},
                    {"TikloUpdatePublicKey", QString::fromLatin1(QByteArray(32, 'k').toBase64())},
                })
                .toJson());
        // Closing writes the buffered text out, so the file is complete when BundleInfo::at() gets
        // the folder.
        info.close();
        // Set on the running app, after launch(), so this also shows that the footer follows a
        // change of the updater while the window is open.
        f->controller->updater().setBundle(BundleInfo::at(bundle->path()));
        QTRY_VERIFY(ui->button(QStringLiteral("Check for updates")));
    }

    bool connected() const {
        // All parts are asked for at once: the name, both buttons and the absence of the field. A
        // card halfway between its two states therefore doesn't pass, and callers can poll this
        // after an action.
        return ui->shows(QStringLiteral("Connected as ") + userName) &&
               ui->button(QStringLiteral("Replace")) && ui->button(QStringLiteral("Remove")) &&
               !ui->field();
    }

private slots:
    void init() {
        // The screen is set before the fixture exists, so the app starts on the desktop whatever
        // size an earlier test left behind.
        QVERIFY2(OffscreenScreens::set(desktop),
                 "the offscreen platform takes no screen configuration");
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        // Never the session's own autostart folder.
        configHome = std::make_unique<QTemporaryDir>();
        // Replaced before any launch, so the app reads and writes its login entry in the test's
        // folder from the start. The system folder is pointed there too and doesn't exist, so no
        // entry of the machine can decide the switch.
        f->controller->setAutostart(std::make_unique<Autostart>(
            appId, program, configHome->path(),
            QStringList{configHome->filePath(QStringLiteral("system"))}));
        ui = std::make_unique<SettingsDriver>(*f->controller);
    }
    void cleanup() {
        // The order is that of dependence: the driver refers to the controller, and the controller
        // uses both folders. Dropping a folder earlier would take it away under a running app.
        ui.reset();
        f.reset();
        configHome.reset();
        bundle.reset();
    }

    void firstStartOpensTheTokenField() {
        // Nothing asks for the window here; launch(false) succeeds only when the app opens it by
        // itself.
        QVERIFY(launch(false));
        QVERIFY(ui->window()->isVisible());
        QQuickItem* field = ui->field();
        QVERIFY(field);
        // The focus is there without a click, so a person can paste at once.
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("placeholderText").toString(),
                 QStringLiteral("Personal access token"));
        QVERIFY(ui->shows(howToGetAToken));
        // With no earlier token there is nothing to go back to, so neither Cancel nor Replace is
        // offered.
        QVERIFY(!ui->button(QStringLiteral("Cancel")));
        QVERIFY(!ui->button(QStringLiteral("Replace")));
        QQuickItem* connect = ui->button(QStringLiteral("Connect"));
        QVERIFY(connect);
        QVERIFY(!connect->isEnabled());
        // Without a token nothing at all may be sent, neither a check nor a status request.
        QVERIFY(sim().requests().isEmpty());
    }

    // The rows cover both ways to send the token, the button and Return, and the white space that
    // a copied token tends to bring along. All end in the same stored token.
    void aWorkingTokenConnects_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<bool>("byReturn");

        QTest::newRow("typed, Connect") << FlowFixture::token << false << false;
        QTest::newRow("typed, Return") << FlowFixture::token << false << true;
        QTest::newRow("pasted with a line break") << FlowFixture::token + u'\n' << true << false;
        QTest::newRow("pasted with spaces around")
            << QStringLiteral("  ") + FlowFixture::token + QStringLiteral(" \n") << true << false;
    }
    void aWorkingTokenConnects() {
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(bool, byReturn);
        QVERIFY(launch(false));
        if (pasted)
            ui->paste(input);
        else
            ui->type(input);
        // The model holds the text as entered. Trimming happens on the way to the check: with the
        // line break row this still ends in a newline, while the stored token compared below does
        // not.
        QCOMPARE(model().tokenInput(), input);
        // A QPointer turns null if the item is destroyed. Connecting should hide the field and
        // keep it, so the check further down can still read its text and find it emptied.
        QPointer<QQuickItem> field = ui->field();
        if (byReturn)
            ui->key(Qt::Key_Return);
        else
            QVERIFY(ui->press(QStringLiteral("Connect")));

        // The card may show the connection before the model has finished, so the two are awaited
        // one after the other.
        QTRY_VERIFY(connected());
        QTRY_VERIFY(!model().isChecking());
        QCOMPARE(storedToken(), std::optional(FlowFixture::token));
        QCOMPARE(model().tokenInput(), QString());
        QVERIFY(field);
        // The secret has to leave the hidden field too, not just the model, or it would come back
        // with the next Replace.
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(ui->shows(whereItIsKept));
        QCOMPARE(model().feedback(), QString());
        // Connecting fetches the status once: the check and the first refresh don't add up to two
        // requests.
        QCOMPARE(sim().requestsTo(statusPath).size(), 1);
    }

    // The rows cross two questions: whether there was a token before, and whether the service said
    // no or couldn't answer. A 401 means the token is bad, while a 503 says nothing about it, so
    // the feedback differs.
    void aRefusedTokenStaysToBeCorrected_data() {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("scriptedStatus"); // the check's answer; 0: the simulator's own
        QTest::addColumn<QString>("feedback");

        const QString refused = QStringLiteral("Token invalid or revoked");
        const QString unchecked =
            QStringLiteral("Couldn't check the token, so it wasn't saved: Timebutler error (503)");
        QTest::newRow("not the service's token")
            << false << QStringLiteral("wrong-token") << 0 << refused;
        QTest::newRow("the check answers 401") << false << FlowFixture::token << 401 << refused;
        QTest::newRow("the check answers 503") << false << FlowFixture::token << 503 << unchecked;
        QTest::newRow("replacing with a typo")
            << true << QStringLiteral("flow-tokn") << 0 << refused;
        QTest::newRow("replacing, the check answers 503")
            << true << QStringLiteral("next-token") << 503 << unchecked;
    }
    void aRefusedTokenStaysToBeCorrected() {
        QFETCH(bool, replacing);
        QFETCH(QString, input);
        QFETCH(int, scriptedStatus);
        QFETCH(QString, feedback);
        // The flag serves twice: a replacement needs a launch with a working token, a first token
        // needs one without.
        QVERIFY(launch(replacing));
        if (replacing) {
            QVERIFY(ui->press(QStringLiteral("Replace")));
            QTRY_VERIFY(ui->field());
        }
        // The answer is scripted before Connect, as it is used up by the next request to that
        // path. Rows with 0 script nothing, and the simulator refuses the text because it isn't
        // its own token.
        if (scriptedStatus == 401)
            sim().scriptNext(profilePath, Scripted::message(401, QStringLiteral("Unauthorized")));
        else if (scriptedStatus)
            sim().scriptNext(profilePath, Scripted::raw(scriptedStatus, QByteArray()));
        connectWith(input);
        // isChecking() turns true within the click itself, as connectTwiceChecksOnce shows, so
        // this wait can't end before the check has begun.
        QTRY_VERIFY(!model().isChecking());

        // The store's text for the token, in the window's notice.
        QCOMPARE(model().feedback(), feedback);
        QVERIFY(ui->shows(feedback));
        // Only the check went out: nothing is fetched with a token that was not taken.
        QCOMPARE(sim().requestsTo(profilePath).size(), 1);
        QVERIFY(sim().requestsTo(statusPath).isEmpty());
        // The typed text stays, to be corrected in the field.
        QCOMPARE(model().tokenInput(), input);
        QVERIFY(ui->field());
        QCOMPARE(ui->field()->property("text").toString(), input);
        QVERIFY(!ui->shows(QStringLiteral("Connected as ") + userName));
        // Nothing stored or used: a first token is still missing, a replaced one
        // still the one in the keyring and in use.
        QCOMPARE(f->store().hasToken(), replacing);
        // Both branches are spelled as optionals so that they share a type: the old token for a
        // replacement, nothing for a first one.
        QVERIFY(storedToken() ==
                (replacing ? std::optional(FlowFixture::token) : std::optional<QString>()));
        QCOMPARE(bool(ui->button(QStringLiteral("Cancel"))), replacing);

        if (replacing) {
            // Cancel goes back to the token that works.
            QVERIFY(ui->press(QStringLiteral("Cancel")));
            // The refresh after this goes out with the token in use. No error from it shows that
            // the refused text didn't slip in there, which the keyring alone couldn't tell.
            QTRY_VERIFY(connected());
            f->refresh();
            QCOMPARE(f->store().errorMessage(), std::nullopt);
            QVERIFY(storedToken() == FlowFixture::token);
            return;
        }
        // Corrected, it connects and the problem is gone.
        sim().setToken(input);
        // The text is not typed again: the same input now matches the simulator's token. A
        // scripted 401 or 503 was used up by the first check, so this one gets the simulator's own
        // answer.
        QVERIFY(ui->press(QStringLiteral("Connect")));
        QTRY_VERIFY(connected());
        QCOMPARE(model().feedback(), QString());
        QVERIFY(storedToken() == input);
    }

    // Spaces count as an empty token once trimmed. They stay visible in the field, but Connect
    // remains off and nothing starts.
    void onlySpacesCannotBeSent() {
        QVERIFY(launch(false));
        ui->type(QStringLiteral("   "));
        QCOMPARE(model().tokenInput(), QStringLiteral("   "));
        QQuickItem* connect = ui->button(QStringLiteral("Connect"));
        QVERIFY(connect);
        QVERIFY(!connect->isEnabled());
        QVERIFY(!model().canConnect());

        // Made after the typing and before the three attempts, so a count of 0 covers the click,
        // Return and the direct call alike.
        QSignalSpy checking(&model(), &SettingsModel::isCheckingChanged);
        ui->click(connect);
        ui->key(Qt::Key_Return);
        // Goes past the window, to show that the model guards itself and doesn't rely on the
        // disabled button.
        model().saveToken();
        QCOMPARE(checking.count(), 0);
        QCOMPARE(model().feedback(), QString());
        QCOMPARE(model().tokenInput(), QStringLiteral("   "));
        QVERIFY(ui->field());
        QVERIFY(sim().requests().isEmpty());
        QCOMPARE(storedToken(), std::nullopt);
    }

    // Each row has one thing wrong with it. Tab and line break are pasted because as keys they
    // would move the focus or send the form, and the hyphen that isn't ASCII can't be typed by
    // type().
    void notATokenIsRefusedWithoutAsking_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("feedback");

        QTest::newRow("inner space") << QStringLiteral("flow token") << false << noSpacesText;
        QTest::newRow("inner tab") << QStringLiteral("flow\ttoken") << true << noSpacesText;
        QTest::newRow("inner line break") << QStringLiteral("flow\ntoken") << true << noSpacesText;
        QTest::newRow("control character")
            << QStringLiteral("flow") + QChar(0x07) + QStringLiteral("token") << true
            << noSpacesText;
        QTest::newRow("not ASCII") << QStringLiteral("flow‑token") << true << noSpacesText;
        // Made of letters alone, so the length is the only thing to refuse and the text about
        // special characters can't apply.
        QTest::newRow("10 000 characters") << QString(10000, u'a') << true << tooLongText;
    }
    void notATokenIsRefusedWithoutAsking() {
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(QString, feedback);
        QVERIFY(launch(false));
        if (pasted)
            ui->paste(input);
        else
            ui->type(input);
        // What was pasted reached the model as it was.
        QCOMPARE(model().tokenInput().size(), input.size());
        // Connect stays available for these, unlike for spaces alone: the refusal comes on
        // pressing it, with a text that explains what is wrong.
        QVERIFY(model().canConnect());

        QSignalSpy checking(&model(), &SettingsModel::isCheckingChanged);
        QVERIFY(ui->press(QStringLiteral("Connect")));
        // Compared without waiting, since the refusal happens within the click. No check starts,
        // which is why the spy below stays at 0.
        QCOMPARE(model().feedback(), feedback);
        QVERIFY(ui->shows(feedback));
        QCOMPARE(checking.count(), 0);
        QVERIFY(ui->field());
        QCOMPARE(model().tokenInput().size(), input.size());
        QVERIFY(sim().requests().isEmpty());
        QCOMPARE(storedToken(), std::nullopt);

        // A good token afterwards clears the text.
        ui->paste(FlowFixture::token);
        // paste() has replaced the refused text, so what goes out is the good token alone.
        QVERIFY(ui->press(QStringLiteral("Connect")));
        QTRY_VERIFY(connected());
        QCOMPARE(model().feedback(), QString());
    }

    void connectTwiceChecksOnce_data() {
        QTest::addColumn<bool>("returnFirst");

        QTest::newRow("two clicks") << false;
        QTest::newRow("Return, then a click") << true;
    }
    void connectTwiceChecksOnce() {
        QFETCH(bool, returnFirst);
        QVERIFY(launch(false));
        ui->type(FlowFixture::token);
        QQuickItem* connect = ui->button(QStringLiteral("Connect"));
        QVERIFY(connect);
        // Worked out before the first press, because the button may be hidden or moved afterwards,
        // while the second click has to hit the same spot.
        const QPointF centre =
            connect->mapToScene(QPointF(connect->width() / 2, connect->height() / 2));
        QSignalSpy checking(&model(), &SettingsModel::isCheckingChanged);
        if (returnFirst)
            ui->key(Qt::Key_Return);
        else
            QTest::mouseClick(ui->window(), Qt::LeftButton, {}, centre.toPoint());
        // Read right after the event, without waiting: if the model marked the check as running
        // only later, a fast second click could start another.
        QVERIFY(model().isChecking());
        QVERIFY(!connect->isEnabled());
        // Where Connect was: the card may show something else by now.
        QTest::mouseClick(ui->window(), Qt::LeftButton, {}, centre.toPoint());
        // A third attempt, straight on the model, which has to ignore it while a check runs.
        model().saveToken();

        QTRY_VERIFY(connected());
        QTRY_VERIFY(!model().isChecking());
        QCOMPARE(checking.count(), 2); // on, then off
        // One status request confirms on the service's side what the spy counted in the app.
        QCOMPARE(sim().requestsTo(statusPath).size(), 1);
    }

    void replaceThenCancel() {
        QVERIFY(launch());
        QVERIFY(connected());
        QVERIFY(ui->shows(whereItIsKept));

        QVERIFY(ui->press(QStringLiteral("Replace")));
        QTRY_VERIFY(ui->field());
        // Replace puts the focus into the field, as a first start does.
        QVERIFY(ui->field()->hasActiveFocus());
        QCOMPARE(ui->field()->property("text").toString(), QString());
        QVERIFY(ui->button(QStringLiteral("Cancel")));
        QVERIFY(!ui->button(QStringLiteral("Connect"))->isEnabled());
        QVERIFY(ui->shows(howToGetAToken));
        ui->type(QStringLiteral("half-typed"));
        // Watches the same field across Cancel, to prove that the half-typed text is cleared in
        // the item itself and not merely hidden with it.
        QPointer<QQuickItem> field = ui->field();

        QVERIFY(ui->press(QStringLiteral("Cancel")));
        QTRY_VERIFY(connected());
        QCOMPARE(model().tokenInput(), QString());
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(storedToken(), std::optional(FlowFixture::token));
        // Neither Replace nor Cancel asks the service anything; the known user name is shown again
        // from what the app already has.
        QVERIFY(sim().requests().isEmpty());

        // Replacing again starts from an empty field.
        QVERIFY(ui->press(QStringLiteral("Replace")));
        // The old token is not put into the field, so it can't be read or copied from there.
        QTRY_VERIFY(ui->field());
        QCOMPARE(ui->field()->property("text").toString(), QString());
    }

    void replaceWithAnotherToken() {
        QVERIFY(launch());
        QVERIFY(ui->press(QStringLiteral("Replace")));
        QTRY_VERIFY(ui->field());
        const QString next = QStringLiteral("next-token");
        // The simulator accepts the new token from here on, before Connect sends it. Set later,
        // the check would be refused as in aRefusedTokenStaysToBeCorrected.
        sim().setToken(next);
        connectWith(next);
        QTRY_VERIFY(connected());
        QVERIFY(!model().isEditingToken());
        QCOMPARE(storedToken(), std::optional(next));
    }

    void removeForgetsTheToken() {
        QVERIFY(launch());
        QVERIFY(ui->press(QStringLiteral("Remove")));
        // The removal from the keyring finishes some time after the click, so the keyring is read
        // again until it is empty.
        QTRY_COMPARE(storedToken(), std::nullopt);
        QTRY_VERIFY(ui->field());
        // Although there was a token a moment ago, the field comes back as on a first start, with
        // nothing to cancel to.
        QVERIFY(!ui->button(QStringLiteral("Cancel")));
        QVERIFY(!ui->shows(QStringLiteral("Connected as ") + userName));
        QVERIFY(ui->shows(howToGetAToken));
        QVERIFY(!f->store().hasToken());
        QCOMPARE(model().feedback(), QString());
    }

    // The rows are the three fates of a request that is still open when its token is removed: it
    // stays open, it is answered late, or its connection is lost.
    void removeWhileChecking_data() {
        QTest::addColumn<QString>("then");

        QTest::newRow("no answer") << "none";
        QTest::newRow("the answer comes after") << "answer";
        QTest::newRow("the connection breaks") << "break";
    }
    void removeWhileChecking() {
        QFETCH(QString, then);
        // Long enough to press Remove first; the test waits for it, not on it.
        sim().scriptNext(statusPath, then == u"answer" ? Scripted::live(2000) : Scripted::hang());
        QVERIFY(launch(false));
        connectWith(FlowFixture::token);
        // The status request follows a passed profile check, so once it has arrived the token has
        // been taken and the removal meets the second half of connecting.
        QTRY_COMPARE(sim().requestsTo(statusPath).size(), 1);
        QVERIFY(model().isChecking());
        // While it is tried the card keeps the field and its progress, not Remove;
        // the token is removed another way meanwhile.
        QVERIFY(!model().showsConnected());
        QVERIFY(ui->field());
        // Called on the model, since the card offers no Remove button while the check runs.
        model().removeToken();

        QTRY_VERIFY(ui->field());
        QVERIFY(!f->store().hasToken());
        QTRY_COMPARE(storedToken(), std::nullopt);
        QVERIFY(!ui->shows(QStringLiteral("Connected as ") + userName));
        QVERIFY(!model().showsConnected());
        QCOMPARE(model().feedback(), QString());
        // A request that hangs leaves nothing to wait for. This row ends here, and cleanup() then
        // closes the app with the request unanswered.
        if (then == u"none")
            return; // The app goes with the request still open.

        // Destroying the simulator closes its open connection, so the app sees an error instead of
        // an answer.
        if (then == u"break")
            f->sim.reset();
        // The late outcome has arrived by the time this passes, so the checks after it look at
        // what the app made of that outcome. Without the wait they would pass too early and prove
        // nothing.
        QTRY_VERIFY(!model().isChecking());
        // Nothing of the removed token's check shows.
        QVERIFY(!model().showsConnected());
        QVERIFY(!f->store().hasToken());
        QVERIFY(ui->field());
        QCOMPARE(model().feedback(), QString());
        QCOMPARE(storedToken(), std::nullopt);
        QVERIFY(!ui->shows(QStringLiteral("Connected as ") + userName));
        QCOMPARE(f->store().userName(), std::nullopt);
        // The outcome of a request sent with the token removed since is dropped: no
        // late status, no lost connection's error shown without a token.
        QVERIFY(!f->store().hasStatus());
        QCOMPARE(f->store().errorMessage(), std::nullopt);
        // The simulator is gone in this row, so there is nothing to connect to again.
        if (then == u"break")
            return;

        // What was typed is still there, and Connect works again.
        QCOMPARE(ui->field()->property("text").toString(), FlowFixture::token);
        // The scripted answer was used up by the first request, so this one is answered in the
        // ordinary way. The token didn't have to be typed again.
        QVERIFY(ui->press(QStringLiteral("Connect")));
        QTRY_VERIFY(connected());
        QCOMPARE(storedToken(), std::optional(FlowFixture::token));
    }

    void eachSwitchWritesItsOptionOnce_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");

        QTest::newRow("floating timer") << "Show floating timer" << Prefs::showFloating;
        QTest::newRow("menu bar time") << "Running time in the menu bar" << Prefs::showMenuBarTime;
        QTest::newRow("confirm stop")
            << "Ask for project and note when stopping" << Prefs::confirmStop;
        QTest::newRow("overtime reminder") << "Remind me" << Prefs::overtimeReminder;
        QTest::newRow("pad display") << "Show the status on the display" << Prefs::padDisplay;
        QTest::newRow("pad keys") << "Keys" << Prefs::padKeys;
        QTest::newRow("clock-in reminder") << "Remind me to clock in" << Prefs::clockInReminder;
    }
    void eachSwitchWritesItsOptionOnce() {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QVERIFY(launch());
        const bool before = defaults().boolValue(key);
        QCOMPARE(ui->checked(title), before);

        QSignalSpy changed(&defaults(), &UserDefaults::changed);
        QVERIFY(ui->press(title));
        QCOMPARE(defaults().boolValue(key), !before);
        QCOMPARE(ui->checked(title), !before);
        QCOMPARE(writesOf(changed, key), 1);
        QCOMPARE(changed.count(), 1);

        QVERIFY(ui->press(title));
        QCOMPARE(defaults().boolValue(key), before);
        QCOMPARE(ui->checked(title), before);
        QCOMPARE(changed.count(), 2);
    }

    // Where the keys go into the desktop's own shortcuts, the switch shows off until
    // the user turns it on, whatever the option says; turning it on is their word
    // (once), and the option is not written twice.
    void padKeysWaitForTheUsersWord() {
        QVERIFY(launch());
        defaults().setValue(Prefs::padKeys, true);
        QTRY_VERIFY(ui->checked(QStringLiteral("Keys")));
        QSignalSpy shown(&model(), &SettingsModel::padKeysChanged);
        QSignalSpy confirmed(&model(), &SettingsModel::padKeysConfirmed);
        model().setPadKeysWaiting(true);
        QVERIFY(!model().padKeys());
        QTRY_VERIFY(!ui->checked(QStringLiteral("Keys")));
        QCOMPARE(shown.count(), 1);
        model().setPadKeysWaiting(true);
        QCOMPARE(shown.count(), 1);

        QSignalSpy changed(&defaults(), &UserDefaults::changed);
        QVERIFY(ui->press(QStringLiteral("Keys")));
        QCOMPARE(confirmed.count(), 1);
        QVERIFY(defaults().boolValue(Prefs::padKeys));
        QCOMPARE(writesOf(changed, Prefs::padKeys), 0);
        // The app takes the word and stops waiting.
        model().setPadKeysWaiting(false);
        QVERIFY(model().padKeys());
        QTRY_VERIFY(ui->checked(QStringLiteral("Keys")));

        // Off (which takes the shortcuts away) and on again: the word again.
        QVERIFY(ui->press(QStringLiteral("Keys")));
        QVERIFY(!defaults().boolValue(Prefs::padKeys));
        QVERIFY(ui->press(QStringLiteral("Keys")));
        QCOMPARE(confirmed.count(), 2);
        QVERIFY(defaults().boolValue(Prefs::padKeys));
    }

    void aChangeElsewhereShowsInTheWindow_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");

        QTest::newRow("floating timer") << "Show floating timer" << Prefs::showFloating;
        QTest::newRow("menu bar time") << "Running time in the menu bar" << Prefs::showMenuBarTime;
        QTest::newRow("confirm stop")
            << "Ask for project and note when stopping" << Prefs::confirmStop;
    }
    void aChangeElsewhereShowsInTheWindow() {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QVERIFY(launch());
        const bool before = defaults().boolValue(key);
        QCOMPARE(ui->checked(title), before);

        QSignalSpy changed(&defaults(), &UserDefaults::changed);
        // As the tray's and the floating timer's items do.
        defaults().setValue(key, !before);
        // The driver finds the switch again at each try, and the window may follow the change a
        // moment later.
        QTRY_COMPARE(ui->checked(title), !before);
        QCOMPARE(ui->button(title)->property("checked").toBool(), !before);
        // Reading it back writes nothing.
        QCOMPARE(changed.count(), 1);

        defaults().setValue(key, before);
        QTRY_COMPARE(ui->checked(title), before);
        QCOMPARE(changed.count(), 2);
    }

    // The away length: pressed, written as whole minutes; changed elsewhere (or
    // written by hand as something not offered), read back as the nearest offered.
    void theAwayLength() {
        QVERIFY(launch());
        QVERIFY(ui->checked(QStringLiteral("15")));
        QSignalSpy changed(&defaults(), &UserDefaults::changed);
        QVERIFY(ui->press(QStringLiteral("30")));
        QCOMPARE(defaults().integerValue(Prefs::awayMinutes), 30);
        QCOMPARE(writesOf(changed, Prefs::awayMinutes), 1);
        QVERIFY(ui->press(QStringLiteral("Off")));
        QCOMPARE(defaults().integerValue(Prefs::awayMinutes), 0);
        defaults().setValue(Prefs::awayMinutes, 8);
        QTRY_VERIFY(ui->checked(QStringLiteral("10")));
        QVERIFY(!ui->checked(QStringLiteral("Off")));
        // Read back, nothing is written.
        QCOMPARE(writesOf(changed, Prefs::awayMinutes), 3);
    }

    // Where the desktop can't tell idle time, the card says so.
    void theAwayCardSaysWhenIdleTimeIsMissing() {
        QVERIFY(launch());
        const QString hint = QStringLiteral("Idle time isn’t available on this desktop");
        ui->model().setIdleAvailable(false);
        QTRY_VERIFY(ui->shows(hint));
        ui->model().setIdleAvailable(true);
        QTRY_VERIFY(!ui->shows(hint));
    }

    void theFloatingStyleFromElsewhereShows() {
        QVERIFY(launch());
        QVERIFY(ui->checked(QStringLiteral("Standard")));
        // The floating timer's "Switch to KD-7 display style".
        defaults().setValue(Prefs::floatingStyle, QStringLiteral("kd7"));
        QTRY_VERIFY(ui->checked(QStringLiteral("KD-7 display")));
        QVERIFY(!ui->checked(QStringLiteral("Standard")));
        QVERIFY(ui->shows(QStringLiteral("Display colour")));
        defaults().setValue(Prefs::kd7Colour, QStringLiteral("white"));
        QTRY_VERIFY(ui->checked(QStringLiteral("White")));
        QVERIFY(!ui->checked(QStringLiteral("Blue")));
        // After a press in the window, a change elsewhere still shows.
        QVERIFY(ui->press(QStringLiteral("Standard")));
        defaults().setValue(Prefs::floatingStyle, QStringLiteral("kd7"));
        QTRY_VERIFY(ui->checked(QStringLiteral("KD-7 display")));
    }

    void theFloatingStyle() {
        QVERIFY(launch());
        // The panel's controller is watched beside the window, to see that the choice reaches the
        // floating timer and not just the stored option.
        FloatingPanelController& floating = *f->controller->floating();
        QCOMPARE(floating.style(), std::optional(FloatingStyle(FloatingStyle::standard)));
        QVERIFY(ui->checked(QStringLiteral("Standard")));
        QVERIFY(!ui->shows(QStringLiteral("Display colour")));
        QVERIFY(!ui->button(QStringLiteral("Blue")));

        QSignalSpy changed(&defaults(), &UserDefaults::changed);
        QVERIFY(ui->press(QStringLiteral("KD-7 display")));
        QCOMPARE(defaults().stringValue(Prefs::floatingStyle), QStringLiteral("kd7"));
        QTRY_VERIFY(ui->shows(QStringLiteral("Display colour")));
        QVERIFY(ui->checked(QStringLiteral("KD-7 display")));
        QVERIFY(!ui->checked(QStringLiteral("Standard")));
        QVERIFY(ui->checked(QStringLiteral("Blue")));
        // The option is written within the click, but the panel takes it up afterwards, so it is
        // awaited.
        QTRY_COMPARE(floating.style(), std::optional(FloatingStyle(FloatingStyle::kd7)));

        // The same style again writes nothing.
        QVERIFY(ui->press(QStringLiteral("KD-7 display")));
        // Still 1 after two presses of the same option: choosing what is already chosen is not a
        // change.
        QCOMPARE(writesOf(changed, Prefs::floatingStyle), 1);
        QVERIFY(ui->checked(QStringLiteral("KD-7 display")));

        QVERIFY(ui->press(QStringLiteral("White")));
        QCOMPARE(defaults().stringValue(Prefs::kd7Colour), QStringLiteral("white"));
        QTRY_COMPARE(floating.colour(), std::optional(KD7Colour(KD7Colour::white)));
        QVERIFY(ui->press(QStringLiteral("White")));
        QCOMPARE(writesOf(changed, Prefs::kd7Colour), 1);

        QVERIFY(ui->press(QStringLiteral("Standard")));
        QCOMPARE(defaults().stringValue(Prefs::floatingStyle), QStringLiteral("standard"));
        QTRY_VERIFY(!ui->shows(QStringLiteral("Display colour")));
        QVERIFY(ui->checked(QStringLiteral("Standard")));
        QTRY_COMPARE(floating.style(), std::optional(FloatingStyle(FloatingStyle::standard)));
        QCOMPARE(writesOf(changed, Prefs::floatingStyle), 2);
        // Three writes in all: the style to kd7, the colour to white and the style back to
        // standard. The two repeated presses added none.
        QCOMPARE(changed.count(), 3);
    }

    void theOvertimeStepper() {
        QVERIFY(launch());
        QVERIFY(ui->shows(QStringLiteral("Overtime after")));
        QVERIFY(ui->shows(QStringLiteral("8:00 h")));
        // The buttons stay the same items throughout, so they are looked up once and their enabled
        // state is read as the limits are met.
        QQuickItem* less = ui->iconButton(QStringLiteral("Less"));
        QQuickItem* more = ui->iconButton(QStringLiteral("More"));
        QVERIFY(less && more);

        // Half an hour a click: eight clicks lead from 8:00 to the lower limit of 4:00.
        const QStringList down{"7:30 h", "7:00 h", "6:30 h", "6:00 h",
                               "5:30 h", "5:00 h", "4:30 h", "4:00 h"};
        for (const QString& text : down) {
            // Checked before each click, so Less may not turn off early; it has to work until 4:00
            // is reached.
            QVERIFY(less->isEnabled());
            ui->click(less);
            QVERIFY2(ui->shows(text), qPrintable(text));
        }
        QCOMPARE(defaults().doubleValue(Prefs::overtimeHours), 4.0);
        QVERIFY(!less->isEnabled());
        QVERIFY(more->isEnabled());
        // Made at the lower limit, after the way down, so it counts from 4:00 on.
        QSignalSpy changed(&defaults(), &UserDefaults::changed);
        ui->click(less);
        QVERIFY(ui->shows(QStringLiteral("4:00 h")));
        QCOMPARE(changed.count(), 0);

        ui->click(more);
        QVERIFY(ui->shows(QStringLiteral("4:30 h")));
        // One click has already led to 4:30. Fifteen more add 7.5 hours and land exactly on the
        // upper limit, 12:00.
        for (int i = 0; i < 15; ++i)
            ui->click(more);
        QVERIFY(ui->shows(QStringLiteral("12:00 h")));
        QCOMPARE(defaults().doubleValue(Prefs::overtimeHours), 12.0);
        QVERIFY(!more->isEnabled());
        QVERIFY(less->isEnabled());
        ui->click(more);
        QVERIFY(ui->shows(QStringLiteral("12:00 h")));
        // Sixteen clicks changed the value, 1 and then 15. The click on Less at 4:00 and the one
        // on More at 12:00 wrote nothing.
        QCOMPARE(changed.count(), 16);

        // Without the reminder there is no limit to set.
        QVERIFY(ui->press(QStringLiteral("Remind me")));
        QTRY_VERIFY(!ui->shows(QStringLiteral("Overtime after")));
        // The stepper's buttons go along with its label, so no control is left behind for a limit
        // that doesn't apply.
        QVERIFY(!ui->iconButton(QStringLiteral("Less")));
    }

    void openAtLogin() {
        QVERIFY(launch());
        QVERIFY(!ui->checked(QStringLiteral("Open at login")));
        QVERIFY(!QFile::exists(autostartFile()));

        QVERIFY(ui->press(QStringLiteral("Open at login")));
        QVERIFY(QFile::exists(autostartFile()));
        QFile file(autostartFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        QVERIFY2(entry.contains(QStringLiteral("\nExec=") + program + QStringLiteral(" --login\n")),
                 qPrintable(entry));
        QVERIFY(ui->checked(QStringLiteral("Open at login")));
        QVERIFY(model().launchAtLogin());
        QCOMPARE(model().feedback(), QString());

        QVERIFY(ui->press(QStringLiteral("Open at login")));
        QVERIFY(!QFile::exists(autostartFile()));
        QVERIFY(!ui->checked(QStringLiteral("Open at login")));
        QCOMPARE(model().feedback(), QString());
    }

    void openAtLoginCannotBeSwitched() {
        // The autostart folder cannot be made where a file has its name.
        QFile blocker(configHome->filePath(QStringLiteral("autostart")));
        // Opening for writing creates the empty file that gets in the folder's way. It is done
        // before launch, so the app meets it from the beginning.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(launch());

        QVERIFY(ui->press(QStringLiteral("Open at login")));
        const std::optional<QString> notice = ui->textStarting(loginProblem);
        QVERIFY(notice);
        // Longer than the fixed start, so the notice also carries a reason.
        QVERIFY2(notice->size() > loginProblem.size(), qPrintable(*notice));
        QCOMPARE(model().feedback(), *notice);
        // The press turns the switch on for a moment. It has to fall back to what is true on disk,
        // and that may take until after the notice is up.
        QTRY_VERIFY(!ui->checked(QStringLiteral("Open at login")));
        QVERIFY(!model().launchAtLogin());
        // The window grew by the notice.
        QTRY_COMPARE(ui->window()->height(), qCeil(ui->settings()->view()->implicitHeight()));

        // Once the folder can be made, it works and the notice goes.
        QVERIFY(blocker.remove());
        QVERIFY(ui->press(QStringLiteral("Open at login")));
        QVERIFY(QFile::exists(autostartFile()));
        QVERIFY(ui->checked(QStringLiteral("Open at login")));
        QCOMPARE(model().feedback(), QString());
        QVERIFY(!ui->textStarting(loginProblem));
    }

    void theWindowFitsItsContent() {
        QVERIFY(launch());
        QQuickWindow* window = ui->window();
        QQuickItem* view = ui->settings()->view();
        QCOMPARE(window->width(), 520);
        QCOMPARE(view->width(), 520.0);
        // The content's height can be a fraction while a window's is whole. Rounding up keeps the
        // last part of a pixel row from being cut off.
        QCOMPARE(window->height(), qCeil(view->implicitHeight()));
        QCOMPARE(view->height(), qreal(window->height()));

        // A row more, and the window is taller by it.
        const int before = window->height();
        // This style reveals the colour row, which is what makes the content taller.
        QVERIFY(ui->press(QStringLiteral("KD-7 display")));
        QTRY_VERIFY(window->height() > before);
        QCOMPARE(window->height(), qCeil(view->implicitHeight()));
        QCOMPARE(window->width(), 520);
        QVERIFY(ui->press(QStringLiteral("Standard")));
        // Exactly the old height, so growing and shrinking leave no remainder that would add up.
        QTRY_COMPARE(window->height(), before);
    }

    // On a laptop's screen the window is as tall as the screen allows and the
    // cards scroll: Tab brings each control it reaches into view, down to the
    // footer's last; the wheel scrolls to the end, where a click works as anywhere.
    void fitsASmallScreenAndScrolls_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366 x 768") << QSize(1366, 768);
        QTest::newRow("1280 x 720") << QSize(1280, 720);
    }
    void fitsASmallScreenAndScrolls() {
        QFETCH(QSize, screen);
        // Set before launch, so the window is fitted when it first shows and not by a later change
        // of the screen.
        QVERIFY(OffscreenScreens::set(screen));
        QVERIFY(launch());
        // Adds the footer's button. It is the last control in the Tab order, which gives the loop
        // below an end that is far out of view at first.
        offerUpdates();
        QQuickWindow* window = ui->window();
        QQuickItem* view = ui->settings()->view();
        // The test's own condition: if the settings ever fitted this screen, nothing would scroll
        // and the checks after it would mean little.
        QVERIFY(view->implicitHeight() > screen.height());
        QCOMPARE(window->height(), screen.height());
        QCOMPARE(window->width(), 520);
        QCOMPARE(view->height(), qreal(screen.height()));
        QVERIFY(QRect(QPoint(0, 0), screen).contains(window->geometry()));

        // A scroll bar, as screen readers meet it too.
        QVERIFY(ui->scrollBar() && ui->scrollBar()->isVisible());
        // Qt leaves accessibility off until something asks for it. No screen reader runs here, so
        // the test switches it on.
        QAccessible::setActive(true);
        QAccessibleInterface* bar =
            accessibleOfRole(QAccessible::queryAccessibleInterface(window), QAccessible::ScrollBar);
        QVERIFY(bar);
        QVERIFY(!bar->text(QAccessible::Name).isEmpty());

        QCOMPARE(ui->scrolled(), 0.0);
        QQuickItem* check = ui->button(QStringLiteral("Check for updates"));
        const std::optional<QString> footer = ui->textStarting(QStringLiteral("Tiklo "));
        QVERIFY(check && footer);
        // textStarting() hands out just the text, and the position is needed too, so the item is
        // looked up again by that text among the view's visible children.
        QQuickItem* footerText = nullptr;
        for (QQuickItem* item : view->findChildren<QQuickItem*>())
            if (item->property("text").toString() == *footer && item->isVisible())
                footerText = item;
        QVERIFY(footerText);
        QVERIFY(!ui->inView(check));
        QVERIFY(!ui->inView(footerText));

        // Tab by Tab: whatever takes the focus shows.
        int tabs = 0;
        // Sixty presses are a bound that ends the loop if Tab went in circles without reaching the
        // button. The comparison after the loop then reports it.
        while (window->activeFocusItem() != check && tabs++ < 60) {
            ui->key(Qt::Key_Tab);
            QQuickItem* focused = window->activeFocusItem();
            QVERIFY(focused);
            // Checked straight after the key and for each stop, so a control that took the focus
            // while out of view or under the top bar fails by its number and class.
            QVERIFY2(ui->inView(focused),
                     qPrintable(QStringLiteral("tab %1: %2 is out of view")
                                    .arg(tabs)
                                    .arg(QString::fromLatin1(focused->metaObject()->className()))));
        }
        QCOMPARE(window->activeFocusItem(), check);
        // The button and the version text share the footer, so scrolling to the one has to show
        // the other as well.
        QVERIFY(ui->inView(footerText));

        // And back up to the top with Shift+Tab, to the first card's control.
        QQuickItem* replace = ui->button(QStringLiteral("Replace"));
        QVERIFY(replace);
        tabs = 0;
        while (window->activeFocusItem() != replace && tabs++ < 60) {
            // A keyboard sends Shift+Tab as Backtab with Shift held, and so does this. On the way
            // up the covered strip at the top matters most, and inView() takes it into account.
            ui->key(Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(ui->inView(window->activeFocusItem()));
        }
        QCOMPARE(window->activeFocusItem(), replace);
        // Somewhere above the end, so the wheel has room left to scroll down.
        QVERIFY(ui->scrolled() < ui->scrollEnd());

        // The wheel, by notches, down to the end and no further.
        const qreal before = ui->scrolled();
        ui->wheel(1);
        QVERIFY(ui->scrolled() > before);
        // Far more than the content's height, to show that the offset stops exactly at the end
        // instead of running past it.
        ui->wheel(100);
        QCOMPARE(ui->scrolled(), ui->scrollEnd());
        QQuickItem* keys = ui->button(QStringLiteral("Keys"));
        QVERIFY(keys && ui->inView(keys));
        const bool padKeys = defaults().boolValue(Prefs::padKeys);
        // A click after scrolling proves that mouse positions are mapped with the offset: a mix-up
        // would hit another control or none.
        ui->click(keys);
        QCOMPARE(defaults().boolValue(Prefs::padKeys), !padKeys);
        ui->wheel(-100);
        QCOMPARE(ui->scrolled(), 0.0);
    }

    // The window follows its screen: the area shrinking and growing, the window
    // moved to a smaller screen and that screen unplugged. A window that would stick
    // out below moves up.
    void followsItsScreen() {
        QVERIFY(launch());
        QQuickWindow* window = ui->window();
        const int full = qCeil(ui->settings()->view()->implicitHeight());
        QCOMPARE(window->height(), full);
        QVERIFY(!ui->scrollBar()->isVisible());

        window->setPosition(200, 150);
        // A screen less tall that still holds all of it.
        QVERIFY(OffscreenScreens::set(QSize(1920, 1152)));
        QVERIFY(full <= 1152);
        QTRY_COMPARE(window->height(), full);
        QCOMPARE(window->position(), QPoint(200, 1152 - full));

        QVERIFY(OffscreenScreens::set(QSize(1280, 720)));
        QTRY_COMPARE(window->height(), 720);
        QCOMPARE(window->position(), QPoint(200, 0));
        QVERIFY(ui->scrollBar()->isVisible());

        QVERIFY(OffscreenScreens::set(desktop));
        QTRY_COMPARE(window->height(), full);
        QVERIFY(!ui->scrollBar()->isVisible());

        // Moved onto a laptop's screen beside the desktop, and the laptop unplugged.
        const QRect laptop(QPoint(1920, 300), QSize(1366, 768));
        QVERIFY(OffscreenScreens::set(
            {{OffscreenScreens::mainName, QRect(QPoint(0, 0), desktop)}, {"laptop", laptop}}));
        window->setPosition(laptop.topLeft() + QPoint(100, 40));
        QTRY_COMPARE(window->screen()->geometry(), laptop);
        QTRY_COMPARE(window->height(), laptop.height());
        QVERIFY(laptop.contains(window->geometry()));
        QVERIFY(ui->scrollBar()->isVisible());

        QVERIFY(OffscreenScreens::set(desktop));
        QTRY_COMPARE(window->screen()->geometry(), QRect(QPoint(0, 0), desktop));
        QTRY_COMPARE(window->height(), full);

        // Grown by a row near the screen's bottom, it moves up by what sticks out.
        window->setPosition(200, desktop.height() - full - 10);
        QVERIFY(ui->press(QStringLiteral("KD-7 display")));
        QTRY_VERIFY(window->height() > full + 10);
        QCOMPARE(window->position(), QPoint(200, desktop.height() - window->height()));
    }

    // Closed on a desktop, opened again after the screen got smaller: it fits.
    void comesBackFittingASmallerScreen() {
        QVERIFY(launch());
        QQuickWindow* window = ui->window();
        // Closing hides the window and keeps the object, so the pointer taken before stays usable.
        ui->key(Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!window->isVisible());

        // The screen changes while the window is hidden; the new limit has to be applied at the
        // latest when it opens again.
        QVERIFY(OffscreenScreens::set(QSize(1280, 720)));
        f->controller->openSettings();
        QVERIFY(ui->waitShown());
        QCOMPARE(window->height(), 720);
        QVERIFY(QRect(0, 0, 1280, 720).contains(window->geometry()));
    }

    void ctrlWClosesAndEscapeDoesNot() {
        QVERIFY(launch(false));
        ui->type(QStringLiteral("half"));
        // Escape is a habit from dialogs; here it may neither close the window nor empty the
        // field.
        ui->key(Qt::Key_Escape);
        QVERIFY(ui->window()->isVisible());
        QCOMPARE(model().tokenInput(), QStringLiteral("half"));
        QCOMPARE(ui->field()->property("text").toString(), QStringLiteral("half"));

        ui->key(Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!ui->window()->isVisible());
        // Closing doesn't throw away what was entered: the model keeps it while the window is
        // hidden.
        QCOMPARE(model().tokenInput(), QStringLiteral("half"));
    }

    void comesBackWhereItWasLeft() {
        QVERIFY(launch());
        QQuickWindow* window = ui->window();
        // As if dragged by its background.
        const QPoint moved = window->position() + QPoint(37, 23);
        // Set by the test, because the window is moved by the platform when dragged. The wait lets
        // the platform confirm the new position before it is compared.
        window->setPosition(moved);
        QTRY_COMPARE(window->position(), moved);

        QVERIFY(ui->iconButton(QStringLiteral("Close")));
        ui->click(ui->iconButton(QStringLiteral("Close")));
        QTRY_VERIFY(!window->isVisible());
        f->controller->openSettings();
        QVERIFY(ui->waitShown());
        // The same window object comes back. A new one would be placed afresh and lose the
        // position.
        QCOMPARE(ui->window(), window);
        QCOMPARE(window->position(), moved);

        // Started again while running.
        ui->key(Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!window->isVisible());
        // The way a second start reaches the running app, here with nothing passed along. It has
        // to show the window where it was, as openSettings() does.
        f->controller->reopen({});
        QVERIFY(ui->waitShown());
        QCOMPARE(window->position(), moved);
    }

    void everyControlIsNamedForScreenReaders() {
        QVERIFY(launch());
        // The colour options exist for screen readers only while their row is visible, so the
        // style that shows it is chosen first.
        QVERIFY(ui->press(QStringLiteral("KD-7 display")));
        QTRY_VERIFY(ui->shows(QStringLiteral("Display colour")));
        // Offscreen no bridge announces a screen reader; say it as the bridge would.
        QAccessible::setActive(true);
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(ui->window());
        QVERIFY(root);

        // Every control, named or not, as a screen reader lists them.
        const auto controls = [root] {
            // Roles beyond those expected below are listed too, such as sliders and combo boxes,
            // so that a control of such a kind added later without a name is caught.
            static const QList<QAccessible::Role> roles{
                QAccessible::Button,       QAccessible::CheckBox, QAccessible::RadioButton,
                QAccessible::EditableText, QAccessible::ComboBox, QAccessible::Slider,
                QAccessible::SpinBox};
            QList<QPair<QAccessible::Role, QString>> out;
            // A std::function, because the lambda calls itself, and it needs a name with a type to
            // do so.
            std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
                for (int i = 0; i < node->childCount(); ++i) {
                    QAccessibleInterface* child = node->child(i);
                    // Hidden branches are left out as a whole: a screen reader doesn't offer them,
                    // so they need no names.
                    if (!child || child->state().invisible)
                        continue;
                    if (roles.contains(child->role()))
                        out << qMakePair(child->role(), child->text(QAccessible::Name));
                    // Goes below controls as well, since one may contain another.
                    walk(child);
                }
            };
            walk(root);
            return out;
        };
        // The list is walked anew at each call, so it reflects the window as it is at that moment.
        // This check is about missing names, the table below about the right ones.
        for (const auto& [role, name] : controls())
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("role %1").arg(int(role))));

        const QList<QPair<QAccessible::Role, QString>> expected{
            {QAccessible::Button, "Close"},
            {QAccessible::Button, "Replace"},
            {QAccessible::Button, "Remove"},
            {QAccessible::CheckBox, "Show floating timer"},
            {QAccessible::RadioButton, "Standard"},
            {QAccessible::RadioButton, "KD-7 display"},
            {QAccessible::RadioButton, "Blue"},
            {QAccessible::RadioButton, "White"},
            {QAccessible::CheckBox, "Running time in the menu bar"},
            {QAccessible::CheckBox, "Ask for project and note when stopping"},
            {QAccessible::CheckBox, "Open at login"},
            {QAccessible::CheckBox, "Remind me"},
            {QAccessible::Button, "Less"},
            {QAccessible::Button, "More"},
            {QAccessible::CheckBox, "Show the status on the display"},
            {QAccessible::CheckBox, "Keys"},
        };
        // Only presence is asked for, role and name together, not the order or that nothing else
        // is there.
        for (const auto& control : expected)
            QVERIFY2(controls().contains(control), qPrintable(control.second));

        QVERIFY(ui->press(QStringLiteral("Replace")));
        const auto field =
            qMakePair(QAccessible::EditableText, QStringLiteral("Personal access token"));
        // The field appears after Replace and its name comes from the same words as its
        // placeholder. The list is collected again until it turns up.
        QTRY_VERIFY(controls().contains(field));
        QVERIFY(controls().contains(qMakePair(QAccessible::Button, QStringLiteral("Connect"))));
        QVERIFY(controls().contains(qMakePair(QAccessible::Button, QStringLiteral("Cancel"))));
        // Once more for all, because the editing card brought controls that the first pass
        // couldn't see.
        for (const auto& [role, name] : controls())
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("role %1").arg(int(role))));
    }

    // The update entries of the footer, the tray menu and the floating timer's
    // menu follow the updater: none without a feed, "Check for updates" with one,
    // "Update to" once a newer release was found.
    void updateEntriesFollowTheUpdater() {
        QVERIFY(launch());
        QVERIFY(!ui->button(QStringLiteral("Check for updates")));
        auto titles = [](const MenuContent& menu) {
            QStringList out;
            for (const MenuEntry& entry : menu)
                if (const auto* item = std::get_if<MenuAction>(&entry))
                    out << item->title;
            return out;
        };
        QVERIFY(!titles(f->controller->statusItem()->buildMenu())
                     .contains(QStringLiteral("Check for updates…")));

        offerUpdates();
        QStringList tray = titles(f->controller->statusItem()->buildMenu());
        QCOMPARE(tray.indexOf(QStringLiteral("Check for updates…")) + 1,
                 tray.indexOf(QStringLiteral("Open Timebutler")));
        QVERIFY(!titles(f->controller->floatingContextMenu())
                     .contains(QStringLiteral("Check for updates…")));

        sim().setStanding(QStringLiteral("updates/latest.json"),
                          Scripted::raw(200, R"({"version":"2.0","build":11,"file":"t.zip",)"
                                             R"("signature":"c2ln"})"));
        QVERIFY(ui->press(QStringLiteral("Check for updates")));
        // A check asked for goes on to the prompt; "Later" leaves the release offered.
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->press(QStringLiteral("Later")));
        QVERIFY(f->dialog->waitForClosed());
        QTRY_VERIFY(ui->button(QStringLiteral("Update to 2.0")));
        QVERIFY(!ui->button(QStringLiteral("Check for updates")));
        tray = titles(f->controller->statusItem()->buildMenu());
        QCOMPARE(tray.indexOf(QStringLiteral("Update to Tiklo 2.0…")) + 1,
                 tray.indexOf(QStringLiteral("Open Timebutler")));
        const QStringList floating = titles(f->controller->floatingContextMenu());
        QCOMPARE(floating.indexOf(QStringLiteral("Hide floating timer")) + 1,
                 floating.indexOf(QStringLiteral("Update to Tiklo 2.0…")));

        // Chosen from the footer, the same prompt opens.
        QVERIFY(ui->press(QStringLiteral("Update to 2.0")));
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->showsTitle(QStringLiteral("Update to *2.0*?")));
        QVERIFY(f->dialog->press(QStringLiteral("Later")));
        QVERIFY(f->dialog->waitForClosed());
    }
};

// Supplies main() with an application object and runs the slots. The class is declared in a source
// file, so the moc output has to be included after it for its signals and slots to be linked.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
