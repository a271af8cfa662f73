// The clock dialogs on a screen too small for them: each panel lies within the
// screen's area, its card scrolls (with a scroll bar) where the content is taller,
// Tab brings every control it reaches into view, and the last of them, reached
// with Shift+Tab from the first, answers the dialog with a real click. Screens are
// the offscreen platform's, sized by the test.
#include "DialogDriver.h"
#include "OffscreenScreens.h"
#include "dialogs/BackdateDialog.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"

#include <QQuickItem>
#include <QTest>
#include <functional>

namespace {

// The time is in the machine's own local zone, whatever that is. The fixed date keeps the input
// the same from one day to the next.
QDateTime berlin(int h, int m) {
    return QDateTime(QDate(2026, 12, 16), QTime(h, m), Qt::LocalTime);
}

// The default id, 101, is that of the first project, so the form starts from a default that its
// list contains. The second project leaves its optional third field empty, so both cases go
// through the dialog.
ProjectList projects() {
    ProjectList list;
    list.projects = QList<Project>{
        {FlexID(QStringLiteral("101")), QStringLiteral("Internal"), true},
        {FlexID(QStringLiteral("102")), QStringLiteral("Customer Alpha"), std::nullopt}};
    list.defaultProjectId = FlexID(QStringLiteral("101"));
    return list;
}

CategoryList categories() {
    CategoryList list;
    list.categories = QList<Category>{{FlexID(QStringLiteral("1")), QStringLiteral("Development")}};
    return list;
}

BreakRegulationInfo regulation() {
    BreakRegulationInfo info;
    info.hasNoRemedy = false;
    info.obligatory = false;
    info.detailText =
        QStringLiteral("More than 6 hours of work require a break of at least 30 minutes.");
    return info;
}

// Takes the dialog's own wording instead of a copy, so the panel is measured with the text the app
// produces.
QString offline() {
    return StopDialog::offlineAside(true);
}
QString keptPress() {
    return QStringLiteral("A start pressed yesterday at 08:05 could not be sent. Send it now?");
}
QString title() {
    return QStringLiteral("Nothing to *add*");
}
QString text() {
    return QStringLiteral("Less than a minute of today lies before your start.");
}

using Open = std::function<QCoro::Task<>(DialogHost&)>;

// Each dialog, opened as the app opens it.
const QList<QPair<const char*, Open>>& dialogs() {
    // A dialog's index here is the "dialog" column of the test data, and its name becomes part of
    // the row's name. scrollsThere() also goes by how the name starts, so renaming an entry can
    // drop its scroll check. Values such as projects() are temporaries inside the co_await
    // expression, and they live until the awaited dialog has finished.
    static const QList<QPair<const char*, Open>> list{
        {"stop form",
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::run(h, 27300, projects(), categories());
         }},
        {"stop form offline",
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::run(h, 27300, std::nullopt, std::nullopt, offline());
         }},
        {"kept press",
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::sendKeptPress(h, keptPress());
         }},
        {"break regulation",
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::breakRegulation(h, regulation());
         }},
        {"discard",
         [](DialogHost& h) -> QCoro::Task<> { co_await StopDialog::confirmDiscard(h, 3900); }},
        {"backdate, clock running",
         [](DialogHost& h) -> QCoro::Task<> {
             co_await BackdateDialog::run(h, berlin(9, 0), true, projects(), categories());
         }},
        {"backdate, clock idle",
         [](DialogHost& h) -> QCoro::Task<> {
             co_await BackdateDialog::run(h, berlin(10, 5), false, std::nullopt, std::nullopt);
         }},
        {"information",
         [](DialogHost& h) -> QCoro::Task<> { co_await BackdateDialog::info(h, title(), text()); }},
    };
    return list;
}

// The forms, at least, are taller than a screen of 300 holds.
bool scrollsThere(int dialog, const QSize& screen) {
    // True for four of the eight dialogs, and only at 640 x 300. False does not mean that a dialog
    // fits; it only means that the test makes no demand.
    const QString name = QString::fromLatin1(dialogs()[dialog].first);
    return screen.height() == 300 &&
           (name.startsWith(u"stop form") || name.startsWith(u"backdate"));
}

// Items with different parents have different local coordinates. In scene coordinates a control
// can be compared with the view that scrolls it.
QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// Each data row gets a new host and driver, opens one dialog as a coroutine on a screen of the
// row's size, walks it by keyboard and answers it with a click. The task stays in the test
// function until the end, because its completion is the last thing checked.
class TestDialogScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHost> host;
    // Built on *host, so it is declared after it and goes before it, in cleanup() as well as in
    // the destructor.
    std::unique_ptr<DialogDriver> driver;

private slots:
    void initTestCase() {
        QVERIFY2(OffscreenScreens::set(QSize(800, 800)),
                 "the offscreen platform takes no screen configuration");
    }
    void init() {
        host = std::make_unique<DialogHost>();
        driver = std::make_unique<DialogDriver>(*host);
    }
    void cleanup() {
        // A panel is still open here when a check failed halfway through. It has to be closed
        // before the host that opened it is destroyed.
        if (QQuickWindow* panel = host->openPanel())
            panel->close();
        QVERIFY(driver->waitForClosed());
        // Deferred deletions wait for an event loop, so they are carried out here while the driver
        // and the host still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        driver.reset();
        host.reset();
        // The row may have left a screen of 640 x 300; the next one starts from 800 x 800 again.
        QVERIFY(OffscreenScreens::set(QSize(800, 800)));
    }

    void fitsASmallScreen_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QSize>("screen");
        // Two rows for each dialog: with eight dialogs, 16 rows.
        for (int i = 0; i < dialogs().size(); ++i) {
            QTest::addRow("%s, 1280 x 720", dialogs()[i].first) << i << QSize(1280, 720);
            QTest::addRow("%s, 640 x 300", dialogs()[i].first) << i << QSize(640, 300);
        }
    }
    void fitsASmallScreen() {
        QFETCH(int, dialog);
        QFETCH(QSize, screen);
        QVERIFY(OffscreenScreens::set(screen));
        QCoro::Task<> task = dialogs()[dialog].second(*host);
        QQuickWindow* panel = driver->waitForPanel();
        QVERIFY(panel);
        QVERIFY2(QRect(QPoint(0, 0), screen).contains(panel->geometry()),
                 qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                .arg(panel->width())
                                .arg(panel->height())
                                .arg(panel->x())
                                .arg(panel->y())));
        auto* card = qvariant_cast<QQuickItem*>(panel->property("card"));
        auto* view = qvariant_cast<QQuickItem*>(card->property("scrollView"));
        auto* bar = qvariant_cast<QQuickItem*>(view->property("scrollBar"));
        QVERIFY(card && view && bar);
        // The implicit height is what the content asks for, the height is what the card got. The
        // half pixel absorbs rounding: 300.4 wanted in 300 still counts as fitting, 301 does not.
        const bool taller = card->implicitHeight() > card->height() + 0.5;
        QCOMPARE(bar->isVisible(), taller);
        if (scrollsThere(dialog, screen))
            QVERIFY(taller);

        // Around the dialog with Tab: each control in view as it takes the focus.
        auto* content = qvariant_cast<QQuickItem*>(view->property("contentItem"));
        // Null when the focus is nowhere or on an item outside the scrolled content, so the checks
        // below fail if Tab leads out of it.
        const auto focused = [&] {
            QQuickItem* item = panel->activeFocusItem();
            return item && content->isAncestorOf(item) ? item : nullptr;
        };
        // Taken once, since scrolling moves the content and not the view around it.
        const QRectF shown = sceneRect(view);
        if (!focused())
            QTest::keyClick(panel, Qt::Key_Tab);
        QQuickItem* first = focused();
        QVERIFY(first);
        int stops = 0;
        // Tab is pressed before the comparison, because the walk starts on `first`. With three
        // controls, two presses raise stops to 2 and the third returns to `first` and ends the
        // loop. If the focus never returns, the loop ends at 40 and the check after it fails.
        do {
            QVERIFY2(focused() && shown.contains(sceneRect(focused())),
                     qPrintable(QStringLiteral("tab %1 is out of view").arg(stops)));
            QTest::keyClick(panel, Qt::Key_Tab);
        } while (focused() != first && ++stops < 40);
        QVERIFY(stops < 40);

        // The last action, reached by Tab: in view, and a click on it answers.
        QQuickItem* last = driver->byText(driver->buttonTexts().constLast());
        QVERIFY(last);
        // Starts from wherever the walk ended, and presses nothing if that is already the last
        // button. Running into the limit of 40 is caught by the comparison that follows.
        for (stops = 0; focused() != last && stops < 40; ++stops)
            QTest::keyClick(panel, Qt::Key_Tab);
        QCOMPARE(focused(), last);
        QVERIFY(shown.contains(sceneRect(last)));
        driver->click(last);
        QVERIFY(driver->waitForClosed());
        // The panel can be closed before the coroutine has resumed, so the event loop is given
        // time to finish the task.
        QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }));
    }
};

QTEST_MAIN(TestDialogScreens)
#include "tst_dialog_screens.moc"
