// Stopping end to end: the controller's stop against the simulator, with the
// dialogs answered through their controls, and the requests and notices checked.
#include "FlowFixture.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Scripted = TimebutlerSim::Scripted;
using Mode = TimebutlerSim::BreakRegulation;

namespace {

// Keys shared by scripted answers and the request log. This one has two segments; the lookups
// below have one, so a logged path's last segment can be compared with them directly.
const QString stopPath = QStringLiteral("time-clock/stop");
const QString projectsPath = QStringLiteral("projects");
const QString categoriesPath = QStringLiteral("categories");

// Builds the answer to the project lookup. The default argument `{}` is a JSON null, not
// undefined, so `projects(list)` sends `"defaultProjectId": null`; the key is left out when the
// caller passes an undefined value.
QJsonObject projects(QJsonArray list, QJsonValue defaultId = {}, bool mandatory = false) {
    QJsonObject o{{"projects", list}, {"isProjectMandatory", mandatory}};
    if (!defaultId.isUndefined())
        o.insert("defaultProjectId", defaultId);
    return o;
}

// The same for categories, with the same difference between null and undefined. `categories(list,
// {}, true)` therefore means a mandatory choice with a null default.
QJsonObject categories(QJsonArray list, QJsonValue defaultId = {}, bool mandatory = false) {
    QJsonObject o{{"categories", list}, {"isCategoryMandatory", mandatory}};
    if (!defaultId.isUndefined())
        o.insert("defaultCategoryId", defaultId);
    return o;
}

// One id is a number and the other a string, so both forms pass through the lookup; the stop
// request is expected to carry a number either way ("42" goes out as 42).
const QJsonArray twoProjects{QJsonObject{{"id", 7}, {"name", "Seven"}},
                             QJsonObject{{"id", "42"}, {"name", "Answer"}}};
const QJsonArray oneCategory{QJsonObject{{"id", "3"}, {"name", "Support"}}};

} // namespace

// Each case prepares the simulator, launches the app with the clock in a known state, calls
// stop(), answers whatever dialogs come up and waits for the flow to end. It then judges the
// outcome from the bodies of the stop requests and the store's state, so a wrong key counts as
// much as a wrong answer.
class TestStopFlow : public QObject {
    Q_OBJECT
private:
    // Rebuilt by init() for each test function and each data row, so scripts, preferences and
    // logged requests don't carry over. The accessors below dereference it unchecked and are valid
    // between init() and cleanup().
    std::unique_ptr<FlowFixture> f;
    TimebutlerSim& sim() { return *f->sim; }
    AppController& app() { return *f->controller; }
    ClockStore& store() { return f->store(); }

    // Launches with a clock running since 9:00, which at the fixture's 10:05 makes a session of
    // 1:05 h. The simulator and the preference are set before launch() so the app starts with
    // them. A failing QCOMPARE here leaves just this helper: the calling test goes on, with the
    // failure recorded.
    void running(bool confirmStop = true) {
        sim().setRunning(f->ms(berlin(9, 0)));
        f->defaults->defaults().setValue(Prefs::confirmStop, confirmStop);
        f->launch();
        QCOMPARE(store().state(), ClockState::running);
    }

private slots:
    void init() { f = std::make_unique<FlowFixture>(berlin(10, 5)); }
    void cleanup() { f.reset(); }

    // Whether the form is shown, and what is sent: asked for, the form's defaults
    // are saved as they are.
    void decidesWhetherToAsk_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QJsonObject>("projectList");
        QTest::addColumn<QJsonObject>("categoryList");
        QTest::addColumn<bool>("lookupsFail");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QJsonObject>("body");

        // The default comes once as a string and once as a number; both are sent as integers.
        QTest::newRow("not asked: the service's defaults")
            << false << projects(twoProjects, "42") << categories(oneCategory, 3) << false << false
            << QJsonObject{{"projectId", 42}, {"categoryId", 3}};
        // "+3" still parses as 3, while "abc" doesn't parse and its key is dropped, not sent as 0.
        QTest::newRow("not asked: a default that is no integer is left out")
            << false << projects(twoProjects, "abc") << categories(oneCategory, "+3") << false
            << false << QJsonObject{{"categoryId", 3}};
        // The preference says not to ask, but a mandatory, non-empty list overrides it. Once the
        // form is up, the category picker without a choice contributes 0, where an unasked stop
        // would have no key for it.
        QTest::newRow("mandatory projects ask anyway")
            << false << projects(twoProjects, "42", true) << categories(oneCategory) << false
            << true << QJsonObject{{"projectId", 42}, {"categoryId", 0}};
        // A mandatory list with a single entry and no default arrives already chosen: 3 is sent
        // though the test picks nothing. The empty project list gives no picker and so no
        // projectId.
        QTest::newRow("mandatory categories ask anyway")
            << false << projects({}) << categories(oneCategory, {}, true) << false << true
            << QJsonObject{{"categoryId", 3}};
        // With nothing to pick from, the form would be pointless, so the flag is ignored. The
        // defaults are sent all the same, even though no listed entry matches them.
        QTest::newRow("mandatory but empty does not count")
            << false << projects({}, "1", true) << categories({}, "2", true) << false << false
            << QJsonObject{{"projectId", 1}, {"categoryId", 2}};
        // The same single category as in the mandatory row, but optional: it isn't preselected,
        // and the body says 0.
        QTest::newRow("asked: none chosen is 0")
            << true << projects(twoProjects) << categories(oneCategory) << false << true
            << QJsonObject{{"projectId", 0}, {"categoryId", 0}};
        // The lists set here never reach the app, as the scripted errors answer in their place;
        // the default "42" must therefore not appear in the body.
        QTest::newRow("lookups fail, not asked: empty request")
            << false << projects(twoProjects, "42") << categories(oneCategory) << true << false
            << QJsonObject{};
        QTest::newRow("lookups fail, asked: no pickers, empty request")
            << true << projects(twoProjects) << categories(oneCategory) << true << true
            << QJsonObject{};
    }
    void decidesWhetherToAsk() {
        QFETCH(bool, confirm);
        QFETCH(QJsonObject, projectList);
        QFETCH(QJsonObject, categoryList);
        QFETCH(bool, lookupsFail);
        QFETCH(bool, asks);
        QFETCH(QJsonObject, body);
        sim().setProjects(projectList);
        sim().setCategories(categoryList);
        running(confirm);
        // Scripted after the launch and before stop(), so the errors meet the lookups that stop()
        // makes.
        if (lookupsFail) {
            sim().scriptNext(projectsPath, Scripted::message(500, "down"));
            sim().scriptNext(categoriesPath, Scripted::message(503, "busy"));
        }
        // Connected before stop(), or an early dialog would be missed and the count below would be
        // too low.
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);

        app().stop();
        if (asks) {
            QVERIFY(f->dialog->waitForPanel());
            QCOMPARE(f->dialog->buttonTexts(), (QStringList{"Cancel", "Stop and save"}));
            // A picker needs a lookup that succeeded and a list with entries: it is missing in the
            // rows with failed lookups and in the one with no projects.
            QCOMPARE(f->dialog->byName("projectPicker") != nullptr,
                     !lookupsFail && !projectList["projects"].toArray().isEmpty());
            // While the form waits for its answer, no stop may have gone out.
            QVERIFY(sim().requestsTo(stopPath).isEmpty());
            QVERIFY(f->dialog->press("Stop and save"));
        }
        QVERIFY(f->flowEnds());
        QCOMPARE(opened.count(), asks ? 1 : 0);
        // One lookup after the other, each once, then one stop.
        const auto sent = sim().requests();
        // At least three, as the app may send more after the stop; the check also guards the two
        // index accesses below. The launch leaves nothing in this log, so the first entry is the
        // first lookup.
        QVERIFY(sent.size() >= 3);
        QCOMPARE(sent[0].path.section('/', -1), projectsPath);
        QCOMPARE(sent[1].path.section('/', -1), categoriesPath);
        // Comparing whole lists checks two things at once: exactly one stop was sent, and its body
        // has no extra key. A missing projectId and a projectId of 0 are different here.
        QCOMPARE(f->bodies(stopPath), QList<QJsonObject>{body});
        QCOMPARE(store().state(), ClockState::idle);
        QVERIFY(store().noticeText().startsWith(QStringLiteral("Saved")));
    }

    // The typed note loses its leading spaces, the picked project 42 replaces the default 7, and
    // the untouched category goes out as 0.
    void theFormSendsWhatWasChosenAndTyped() {
        sim().setProjects(projects(twoProjects, "7"));
        sim().setCategories(categories(oneCategory));
        running();
        app().stop();
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(QStringLiteral("This session: 1:05 h worked.")));
        // The note has the focus from the start.
        QTRY_VERIFY(f->dialog->byName("note")->hasActiveFocus());
        f->dialog->type(QStringLiteral("  Review"));
        // Pick "Answer" from the project menu, then end the note with Return.
        f->dialog->click(f->dialog->byName("projectPicker"));
        // The menu opens through the event loop, so its entry has to be waited for before it can
        // be clicked.
        QTRY_VERIFY(f->dialog->byText("Answer"));
        f->dialog->click(f->dialog->byText("Answer"));
        // The menu took the focus, so the note is clicked to get it back. The click may put the
        // cursor anywhere in the text; End moves it behind the last letter. The Return then
        // submits the form and doesn't end up in the remarks.
        f->dialog->click(f->dialog->byName("note"));
        f->dialog->key(Qt::Key_End);
        f->dialog->type(QStringLiteral("\n"));
        QVERIFY(f->flowEnds());
        QCOMPARE(f->bodies(stopPath),
                 (QList<QJsonObject>{
                     QJsonObject{{"projectId", 42}, {"categoryId", 0}, {"remarks", "Review"}}}));
    }

    void cancellingSendsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("closed by the window manager") << "close";
    }
    // Three ways out of the form, one result: the flow ends, the window goes away and the clock
    // runs on.
    void cancellingSendsNothing() {
        QFETCH(QString, how);
        running();
        app().stop();
        QQuickWindow* panel = f->dialog->waitForPanel();
        QVERIFY(panel);
        if (how == QLatin1String("Cancel"))
            QVERIFY(f->dialog->press("Cancel"));
        else if (how == QLatin1String("Escape"))
            f->dialog->key(Qt::Key_Escape);
        else
            panel->close();
        QVERIFY(f->flowEnds());
        QVERIFY(f->dialog->waitForClosed());
        QVERIFY(sim().requestsTo(stopPath).isEmpty());
        QCOMPARE(store().state(), ClockState::running);
    }

    // Quitting in the middle of a stop, at the dialog or at the lookups: the flow
    // ends at once, asks nothing more and sends no stop.
    void quittingEndsTheFlowWithoutStopping_data() {
        QTest::addColumn<bool>("atTheDialog");
        QTest::newRow("the form is open") << true;
        QTest::newRow("the lookups wait") << false;
    }
    void quittingEndsTheFlowWithoutStopping() {
        QFETCH(bool, atTheDialog);
        running();
        // Set after the launch, so the hanging answer is met by the lookup of this stop, which
        // then stays open until shutDown().
        if (!atTheDialog)
            sim().scriptNext(projectsPath, Scripted::hang());
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        app().stop();
        // Shutting down may delete the window; a QPointer turns null then, where a plain pointer
        // would dangle. It also stays null when the flow is caught at the lookups.
        QPointer<QQuickWindow> panel;
        if (atTheDialog) {
            panel = f->dialog->waitForPanel();
            QVERIFY(panel);
        } else {
            // Wait until the request has reached the simulator, so that the shutdown falls in the
            // middle of the lookup and not before it.
            QVERIFY(QTest::qWaitFor([&] { return sim().requestsTo(projectsPath).size() == 1; }));
        }
        QVERIFY(app().inClockFlow());

        app().shutDown();
        // Checked without returning to the event loop: shutDown() has to end the flow before it
        // returns.
        QVERIFY(!app().inClockFlow());
        QVERIFY(!panel || !panel->isVisible());
        QCOMPARE(opened.count(), atTheDialog ? 1 : 0);
        QTest::qWait(50); // anything sent would have arrived by now
        QVERIFY(sim().requestsTo(stopPath).isEmpty());
        QCOMPARE(store().state(), ClockState::running);
        // A lookup cut off by quitting isn't reported as an error.
        QCOMPARE(store().errorMessage(), std::nullopt);
    }

    // Asking is switched on explicitly, so the missing form is due to the waiting state and not to
    // the preference. The lookups are skipped too, and the one stop has an empty body. running()
    // can't be used here, as it insists on a running clock.
    void aWaitingClockStopsWithoutQuestions() {
        sim().setWaiting(300);
        f->defaults->defaults().setValue(Prefs::confirmStop, true);
        f->launch();
        QCOMPARE(store().state(), ClockState::waiting);
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        app().stop();
        QVERIFY(f->flowEnds());
        QCOMPARE(f->bodies(stopPath), QList<QJsonObject>{QJsonObject{}});
        QVERIFY(sim().requestsTo(projectsPath).isEmpty());
        QVERIFY(sim().requestsTo(categoriesPath).isEmpty());
        QCOMPARE(opened.count(), 0);
    }

    void nothingToStopDoesNothing() {
        f->launch(); // idle
        app().stop();
        QVERIFY(f->flowEnds());
        QVERIFY(sim().requests().isEmpty());
    }

    // Lookups that hang until the client gives up count as absent.
    void aHangingLookupCountsAsAbsent() {
        running();
        // Shortened after the launch, which keeps its usual limits; the hanging lookup then gives
        // up within a fraction of a second.
        store().client().setTimeouts(
            {std::chrono::milliseconds(150), std::chrono::milliseconds(300)});
        sim().scriptNext(projectsPath, Scripted::hang());
        app().stop();
        QVERIFY(f->dialog->waitForPanel());
        // Each lookup fails on its own: the project picker is gone while the category picker,
        // whose lookup was answered, remains.
        QVERIFY(!f->dialog->byName("projectPicker"));
        QVERIFY(f->dialog->byName("categoryPicker"));
        QVERIFY(f->dialog->press("Stop and save"));
        QVERIFY(f->flowEnds());
        // The size comes first because first() needs a non-empty list. An absent lookup means no
        // projectId at all, not the 0 of a picker left alone.
        QCOMPARE(f->bodies(stopPath).size(), 1);
        QVERIFY(!f->bodies(stopPath).first().contains("projectId"));
    }

    // The service refuses the stop after the form was filled in: the store says so,
    // the clock keeps running, and nothing else is sent.
    void aFailedStopKeepsTheClockRunning() {
        running();
        app().stop();
        QVERIFY(f->dialog->waitForPanel());
        // Scripted while the form is open, so the refusal meets the stop sent by the button press
        // below.
        sim().scriptNext(stopPath, Scripted::message(409, "Clock was changed elsewhere"));
        f->dialog->typeInto("note", "Important");
        QVERIFY(f->dialog->press("Stop and save"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().requestsTo(stopPath).size(), 1);
        QCOMPARE(store().state(), ClockState::running);
        QVERIFY(store().noticeIsError());
        QVERIFY(!store().noticeText().isEmpty());
    }

    // Answers to the break-regulation question; each answer repeats the request
    // with everything the user chose.
    void breakRegulationAnswers_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("sent"); // empty: nothing more sent
        QTest::newRow("Save unchanged") << "Save unchanged"
                                        << "ignore";
        QTest::newRow("Apply correction") << "Apply correction"
                                          << "apply";
        QTest::newRow("Cancel") << "Cancel"
                                << "";
    }
    void breakRegulationAnswers() {
        QFETCH(QString, press);
        QFETCH(QString, sent);
        sim().setProjects(projects(twoProjects, "42"));
        // The simulator objects to the first stop and accepts the repeated one, which is why an
        // answered question ends in idle.
        sim().setBreakRegulation(Mode::AskOnce);
        running();
        app().stop();
        QVERIFY(f->dialog->waitForPanel());
        f->dialog->typeInto("note", "Work");
        QVERIFY(f->dialog->press("Stop and save"));
        // The second dialog of this flow: the form has been answered, and the refused stop brings
        // up the question.
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(
            QStringLiteral("More than 6 hours of work require a break of at least 30 minutes.")));
        QCOMPARE(f->dialog->buttonTexts(),
                 (QStringList{"Cancel", "Save unchanged", "Apply correction"}));
        QVERIFY(!f->dialog->shows(QStringLiteral(
            "This can’t be fixed automatically. The clock keeps running – please correct it in "
            "Timebutler.")));
        QVERIFY(f->dialog->press(press));
        QVERIFY(f->flowEnds());

        // The simulator names category 1 as its default.
        QJsonObject first{{"projectId", 42}, {"categoryId", 1}, {"remarks", "Work"}};
        QList<QJsonObject> expected{first};
        // Cancel leaves the single refused request. The other answers add a copy of it with one
        // more key, so project, category and remarks must survive the question unchanged.
        if (!sent.isEmpty()) {
            QJsonObject second = first;
            second.insert("breakRegulation", sent);
            expected << second;
        }
        QCOMPARE(f->bodies(stopPath), expected);
        QCOMPARE(store().state(), sent.isEmpty() ? ClockState::running : ClockState::idle);
    }

    // What the question offers follows what the regulation allows.
    void breakRegulationShapes_data() {
        // Two independent rules: obligatory takes away "Save unchanged", and hasNoRemedy takes
        // away "Apply correction". With both set, just Cancel is left, and that is the case in
        // which the dialog warns that nothing can be fixed automatically.
        QTest::addColumn<bool>("hasNoRemedy");
        QTest::addColumn<bool>("obligatory");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("warns");
        QTest::newRow("obligatory")
            << false << true << QStringList{"Cancel", "Apply correction"} << false;
        QTest::newRow("no remedy")
            << true << false << QStringList{"Cancel", "Save unchanged"} << false;
        QTest::newRow("neither") << true << true << QStringList{"Cancel"} << true;
    }
    void breakRegulationShapes() {
        QFETCH(bool, hasNoRemedy);
        QFETCH(bool, obligatory);
        QFETCH(QStringList, buttons);
        QFETCH(bool, warns);
        QJsonObject info = SimService::defaultBreakRegulationInfo();
        info.insert("hasNoRemedy", hasNoRemedy);
        info.insert("obligatory", obligatory);
        // Without a text from the service, the dialog falls back to the general sentence checked
        // below.
        info.remove("detailText");
        sim().setBreakRegulation(Mode::AskOnce, info);
        // No form is asked for, so the first panel to appear is already the question.
        running(false);
        app().stop();
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(
            QStringLiteral("This session doesn’t meet your company’s break regulation.")));
        QCOMPARE(f->dialog->buttonTexts(), buttons);
        QCOMPARE(f->dialog->shows(QStringLiteral(
                     "This can’t be fixed automatically. The clock keeps running – please "
                     "correct it in Timebutler.")),
                 warns);
        // Escape counts as Cancel whatever buttons are shown: no second request, and the clock
        // runs on.
        f->dialog->key(Qt::Key_Escape);
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().requestsTo(stopPath).size(), 1);
        QCOMPARE(store().state(), ClockState::running);
    }

    // Asked again and again: two questions, three requests, then the flow ends.
    void aThirdDemandEndsSilently() {
        sim().setBreakRegulation(Mode::AskAlways);
        running(false);
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        app().stop();
        // The order of the answers fixes the order of the requests: the first stop, then "apply",
        // then "ignore".
        for (const char* answer : {"Apply correction", "Save unchanged"}) {
            QVERIFY(f->dialog->waitForPanel());
            QVERIFY(f->dialog->press(answer));
            // Without this, the next waitForPanel() could find the dialog just answered instead of
            // the new one.
            QVERIFY(f->dialog->waitForClosed());
        }
        QVERIFY(f->flowEnds());
        // The third refusal opens no further dialog, although the simulator would go on asking.
        QCOMPARE(opened.count(), 2);
        const auto bodies = f->bodies(stopPath);
        QCOMPARE(bodies.size(), 3);
        QCOMPARE(bodies[1]["breakRegulation"].toString(), QStringLiteral("apply"));
        QCOMPARE(bodies[2]["breakRegulation"].toString(), QStringLiteral("ignore"));
        QCOMPARE(store().state(), ClockState::running);
    }
};

QTEST_MAIN(TestStopFlow)
#include "tst_stop_flow.moc"
