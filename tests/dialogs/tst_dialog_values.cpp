// What the dialogs decide without being shown: decimal ids, the project and
// category options, typed times (under Europe/Berlin, across both switches of the
// year), the backdate form's presets, range and answer, and the stop form's request.
#include "dialogs/BackdateDialog.h"
#include "dialogs/BackdateFormModel.h"
#include "dialogs/Decimal.h"
#include "dialogs/EntryOptions.h"
#include "dialogs/StopDialog.h"
#include "dialogs/StopFormModel.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <ctime>

namespace {

// Builds the value in the process's current time zone, so the instant it stands for depends on TZ;
// that is why initTestCase checks the zone first.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Leaving out favourite keeps the flag absent, which is a different input from an explicit false;
// the ordering test uses both.
Project project(const char* id, const char* name, std::optional<bool> favourite = std::nullopt) {
    return {FlexID(QString::fromLatin1(id)), QString::fromLatin1(name), favourite};
}

// Keeps the order of the options, so one comparison against a string list checks both which
// options exist and where they stand.
QStringList ids(const QList<EntryOptions::Option>& options) {
    QStringList list;
    for (const auto& o : options)
        list << o.id;
    return list;
}

// An omitted defaultId or mandatory leaves that field of the list unset, so tests can tell "not
// given" from a given value such as false.
ProjectList projectList(QList<Project> projects, std::optional<const char*> defaultId = {},
                        std::optional<bool> mandatory = {}) {
    ProjectList list;
    list.projects = std::move(projects);
    if (defaultId)
        list.defaultProjectId = FlexID(QString::fromLatin1(*defaultId));
    list.isProjectMandatory = mandatory;
    return list;
}

} // namespace

// Qt Test calls a slot named x_data once to build the table, then runs x once for each row. QFETCH
// looks a column up by name and needs the same type as addColumn declared, so a column's name and
// type must be changed in both slots together.
class TestDialogValues : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot before the others, and a failure here keeps the test functions from
    // running. TZ has to be set in the environment that starts the test, since nothing here sets
    // it.
    void initTestCase() {
        // The time-zone cases assume the test runs in Berlin.
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    }

    void decimal_data() {
        QTest::addColumn<QString>("text");
        // An empty optional is the expected answer for text that must be refused, which keeps a
        // refusal distinct from a parsed 0.
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::newRow("digits") << "17" << std::optional<qint64>(17);
        QTest::newRow("leading zeros") << "0042" << std::optional<qint64>(42);
        QTest::newRow("plus") << "+5" << std::optional<qint64>(5);
        QTest::newRow("minus") << "-5" << std::optional<qint64>(-5);
        QTest::newRow("largest") << "9223372036854775807"
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        // The negative limit is one larger in magnitude than the positive one, so reading the
        // digits as a positive qint64 and negating afterwards would lose this value.
        QTest::newRow("smallest") << "-9223372036854775808"
                                  << std::optional<qint64>(std::numeric_limits<qint64>::min());
        // One more than the largest qint64: the answer must be nothing, not a wrapped or clamped
        // number.
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("sign only") << "-" << std::optional<qint64>();
        QTest::newRow("letters") << "abc" << std::optional<qint64>();
        QTest::newRow("space inside") << "1 2" << std::optional<qint64>();
        // Ids are stricter than typed times: parseTime forgives spaces and tabs around the text,
        // parseDecimal does not.
        QTest::newRow("space around") << " 12" << std::optional<qint64>();
        QTest::newRow("two signs") << "+-1" << std::optional<qint64>();
        QTest::newRow("fraction") << "1.5" << std::optional<qint64>();
        // QChar::isDigit accepts these characters as digits, so a check built on it would let them
        // through; the row expects a refusal.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << std::optional<qint64>();
    }
    void decimal() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, value);
        QCOMPARE(parseDecimal(text), value);
    }

    void projectsFavouritesFirstAfterNone() {
        const auto options = EntryOptions::make(
            projectList({project("1", "A"), project("2", "B", false), project("3", "C", true),
                         project("4", "D"), project("5", "E", true)}),
            std::nullopt);
        // The projects marked true (3, 5) move to the front and the rest (1, 2, 4) follow, each
        // group in its incoming order. An explicit false (2) ranks the same as an absent flag (1,
        // 4). The "0" entry stays ahead of the favourites.
        QCOMPARE(ids(options.projects), (QStringList{"0", "3", "5", "1", "2", "4"}));
        QCOMPARE(options.projects.first().title, QStringLiteral("No project"));
        QCOMPARE(options.project, QStringLiteral("0"));
        QCOMPARE(options.projectId(), std::optional<qint64>(0));
        QVERIFY(options.categories.isEmpty());
        // Without a category list there is nothing to choose, so the id is absent; a project list
        // that offers "No project" gives 0 instead. The two answers must stay distinct.
        QCOMPARE(options.categoryId(), std::optional<qint64>());
    }

    // Each row is applied to the same list, 7 then 42, so a default of "99" is never found in it.
    void selection_data() {
        QTest::addColumn<std::optional<bool>>("mandatory");
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("hasNone");
        QTest::newRow("mandatory, default listed") << std::optional(true) << "42"
                                                   << "42" << false;
        // A mandatory choice has no "0" entry to fall back on, so an unknown default selects the
        // first listed project, 7.
        QTest::newRow("mandatory, default missing") << std::optional(true) << "99"
                                                    << "7" << false;
        QTest::newRow("optional, default listed") << std::optional(false) << "42"
                                                  << "42" << true;
        QTest::newRow("optional, default missing") << std::optional(false) << "99"
                                                   << "0" << true;
        QTest::newRow("flag absent counts as optional") << std::optional<bool>() << ""
                                                        << "0" << true;
    }
    void selection() {
        QFETCH(std::optional<bool>, mandatory);
        QFETCH(QString, defaultId);
        QFETCH(QString, selected);
        QFETCH(bool, hasNone);
        ProjectList list = projectList({project("7", "Seven"), project("42", "Answer")});
        list.isProjectMandatory = mandatory;
        // An empty cell means that the list carries no default at all, rather than a default whose
        // id is an empty string.
        if (!defaultId.isEmpty())
            list.defaultProjectId = FlexID(defaultId);
        const auto options = EntryOptions::make(list, std::nullopt);
        QCOMPARE(options.project, selected);
        // A false hasNone also proves that the mandatory list starts with a real project. Calling
        // first() needs a non-empty list, which the two fixed projects guarantee.
        QCOMPARE(options.projects.first().id == QStringLiteral("0"), hasNone);
    }

    void categoriesKeepTheServiceOrder() {
        CategoryList list;
        list.categories = QList<Category>{{FlexID("b"), "Bee"}, {FlexID("5"), "Five"}};
        list.defaultCategoryId = FlexID("5");
        const auto options = EntryOptions::make(std::nullopt, list);
        // Unlike projects, categories are not regrouped: "b" stays ahead of "5" even though "5" is
        // the default.
        QCOMPARE(ids(options.categories), (QStringList{"0", "b", "5"}));
        QCOMPARE(options.categories.first().title, QStringLiteral("No category"));
        QCOMPARE(options.categoryId(), std::optional<qint64>(5));
        // A chosen id that is no number is sent as 0 rather than not at all.
        EntryOptions chosen = options;
        chosen.category = QStringLiteral("b");
        QCOMPARE(chosen.categoryId(), std::optional<qint64>(0));
    }

    void emptyOrAbsentListsGiveNoOptions() {
        // The default "1" and the mandatory flag have no project to refer to, and neither may
        // create an option or a selection of its own.
        ProjectList empty = projectList({}, "1", true);
        CategoryList none;
        for (const auto& options :
             {EntryOptions::make(empty, none), EntryOptions::make(std::nullopt, std::nullopt)}) {
            QVERIFY(options.projects.isEmpty());
            QVERIFY(options.categories.isEmpty());
            QCOMPARE(options.project, QStringLiteral("0"));
            // The selected id reads "0" here too, yet nothing is sent: projectId() gives 0 for "No
            // project" only when there were options to choose from.
            QCOMPARE(options.projectId(), std::optional<qint64>());
            QCOMPARE(options.categoryId(), std::optional<qint64>());
        }
    }

    void choiceNotifiesOnlyOnChange() {
        EntryChoice choice(
            EntryOptions::make(projectList({project("1", "A"), project("2", "B")}), std::nullopt));
        // The spy records emissions as they happen, so no event loop has to run before the count
        // is read.
        QSignalSpy changed(&choice, &EntryChoice::projectChanged);
        choice.setProject(QStringLiteral("2"));
        // Repeating the same id must stay silent, which keeps the count at 1.
        choice.setProject(QStringLiteral("2"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(choice.options().projectId(), std::optional<qint64>(2));
        QCOMPARE(choice.projects().size(), 3);
        QVERIFY(!choice.isEmpty());
    }

    void parseTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time"); // invalid: rejected
        // A default-constructed QTime is invalid, unlike QTime(0, 0), which is a real midnight.
        // The "0" row depends on that difference.
        const QTime rejected;
        QTest::newRow("8:30") << "8:30" << QTime(8, 30);
        QTest::newRow("08:30") << "08:30" << QTime(8, 30);
        QTest::newRow("8.30") << "8.30" << QTime(8, 30);
        // With no separator, three or four characters split before the last two: "830" is 8 and
        // 30, "0830" is 08 and 30.
        QTest::newRow("830") << "830" << QTime(8, 30);
        QTest::newRow("0830") << "0830" << QTime(8, 30);
        // The sign takes up one of the characters: "+830" has four and splits into "+8" and "30",
        // while "+8" has two and is read as an hour alone.
        QTest::newRow("+830, a sign counts") << "+830" << QTime(8, 30);
        QTest::newRow("8") << "8" << QTime(8, 0);
        QTest::newRow("17") << "17" << QTime(17, 0);
        QTest::newRow("spaces and tabs around") << " \t9:05\t " << QTime(9, 5);
        QTest::newRow("23:59") << "23:59" << QTime(23, 59);
        QTest::newRow("0") << "0" << QTime(0, 0);
        QTest::newRow("+8 is two characters") << "+8" << QTime(8, 0);
        // A single minute digit is taken as its value, 5 minutes, and not as the tens of 50.
        QTest::newRow("8:5") << "8:5" << QTime(8, 5);
        QTest::newRow("8:") << "8:" << rejected;
        QTest::newRow(":30") << ":30" << rejected;
        // Midnight at the end of the day is refused rather than carried over into the next day.
        QTest::newRow("24:00") << "24:00" << rejected;
        QTest::newRow("8:60") << "8:60" << rejected;
        QTest::newRow("8:30:00") << "8:30:00" << rejected;
        QTest::newRow("8 30") << "8 30" << rejected;
        QTest::newRow("empty") << "" << rejected;
        QTest::newRow("only spaces") << "   " << rejected;
        QTest::newRow("-1") << "-1" << rejected;
        QTest::newRow("-830") << "-830" << rejected;
        QTest::newRow("8:-5") << "8:-5" << rejected;
        QTest::newRow("2400") << "2400" << rejected;
        QTest::newRow("860") << "860" << rejected;
        QTest::newRow("letters") << "8h30" << rejected;
        // The forgiveness for surrounding blanks covers spaces and tabs but not line breaks, so
        // QString::trimmed() would be too generous here.
        QTest::newRow("line break is not forgiven") << "8:30\n" << rejected;
        QTest::newRow("huge") << "99999999999999999999" << rejected;
    }
    void parseTime() {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        // This winter day lies away from both clock changes, so each valid time in the table
        // exists exactly once on it.
        const QDate day(2026, 12, 16);
        const auto parsed = BackdateDialog::parseTime(text, day);
        if (!time.isValid()) {
            // The conditional keeps the failure message from dereferencing an empty optional.
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString() : QString()));
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(*parsed, QDateTime(day, time, Qt::LocalTime));
    }

    // No day, no time: an invalid day and days local time cannot show answer
    // nothing (found by fuzzing).
    void parseTimeOnDaysWithoutTime_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("invalid") << QDate();
        QTest::newRow("before year 1") << QDate(-1, 12, 31);
        QTest::newRow("after 9999") << QDate(10000, 1, 1);
        QTest::newRow("far off") << QDate::fromJulianDay(-784350574879);
    }
    // The text is one that parses on an ordinary day, so a refusal here can come only from the
    // day.
    void parseTimeOnDaysWithoutTime() {
        QFETCH(QDate, day);
        QVERIFY(!BackdateDialog::parseTime(QStringLiteral("8:30"), day));
    }

    // 29 March 2026: 02:00 CET jumps to 03:00 CEST. 25 October 2026: 03:00 CEST
    // falls back to 02:00 CET, so 02:xx happens twice.
    void parseTimeAcrossDaylightSaving_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        // Expected results are instants, not clock times: on the autumn day 02:30 names two
        // different moments that a comparison of date and time alone could not tell apart.
        QTest::addColumn<qint64>("utcSeconds");
        const QDate spring(2026, 3, 29), autumn(2026, 10, 25);
        const auto utc = [](QDate d, int h, int m) {
            return QDateTime(d, QTime(h, m), Qt::UTC).toSecsSinceEpoch();
        };
        QTest::newRow("spring, before the gap") << spring << "1:59" << utc(spring, 0, 59);
        // 02:30 never appears on the clock this day. The gap ends at 03:00 CEST, which is 01:00
        // UTC, so "2:00", "2:30" and "3:00" all give the same instant.
        QTest::newRow("spring, in the gap: the gap's end") << spring << "2:30" << utc(spring, 1, 0);
        QTest::newRow("spring, gap start") << spring << "2:00" << utc(spring, 1, 0);
        QTest::newRow("spring, after the gap") << spring << "3:00" << utc(spring, 1, 0);
        QTest::newRow("spring, summer time") << spring << "8:30" << utc(spring, 6, 30);
        // 01:30 is still CEST, two hours ahead of UTC, so the instant falls at 23:30 on the
        // previous UTC day.
        QTest::newRow("autumn, before") << autumn << "1:30" << utc(autumn.addDays(-1), 23, 30);
        // The first 02:30 is CEST, 00:30 UTC; the second, an hour later in CET, would be 01:30
        // UTC.
        QTest::newRow("autumn, repeated hour: the first") << autumn << "2:30" << utc(autumn, 0, 30);
        QTest::newRow("autumn, after") << autumn << "3:00" << utc(autumn, 2, 0);
        QTest::newRow("autumn, winter time") << autumn << "8:30" << utc(autumn, 7, 30);
    }
    void parseTimeAcrossDaylightSaving() {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QFETCH(qint64, utcSeconds);
        const auto parsed = BackdateDialog::parseTime(text, day);
        QVERIFY(parsed);
        QCOMPARE(parsed->toSecsSinceEpoch(), utcSeconds);
    }

    // Zones far from UTC, each for one case: the offsets half a day either side of
    // a time there can both differ from the one that shows it (found by fuzzing).
    void parseTimeInOtherZones_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("utc");
        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        // Apia, 1 April 2012: 04:00 at +14 fell back to 03:00 at +13.
        QTest::newRow("Apia, before falling back")
            << QByteArray("Pacific/Apia") << QDate(2012, 4, 1) << "239" << utc(2012, 3, 31, 12, 39);
        // The first 03:30 is still at +14, which gives 13:30 UTC on the day before; the second, at
        // +13, would give 14:30 UTC.
        QTest::newRow("Apia, repeated hour: the first")
            << QByteArray("Pacific/Apia") << QDate(2012, 4, 1) << "3:30"
            << utc(2012, 3, 31, 13, 30);
        // At the switch 04:00 turns back to 03:00, so the clock shows 04:00 an hour later, at +13:
        // 15:00 UTC on the day before.
        QTest::newRow("Apia, after")
            << QByteArray("Pacific/Apia") << QDate(2012, 4, 1) << "4:00" << utc(2012, 3, 31, 15, 0);
        // Apia skipped 30 December 2011 (from -10 to +14): any time then is the next midnight.
        QTest::newRow("Apia, the skipped day") << QByteArray("Pacific/Apia") << QDate(2011, 12, 30)
                                               << "12:00" << utc(2011, 12, 30, 10, 0);
        // Taken at -10, this is one minute before 10:00 UTC, the instant the skipped day resolves
        // to. Together the two rows pin both sides of the jump.
        QTest::newRow("Apia, the day before") << QByteArray("Pacific/Apia") << QDate(2011, 12, 29)
                                              << "23:59" << utc(2011, 12, 30, 9, 59);
        QTest::newRow("Kiritimati, +14") << QByteArray("Pacific/Kiritimati") << QDate(2026, 6, 1)
                                         << "8:30" << utc(2026, 5, 31, 18, 30);
        // The offset is not a whole number of hours: 00:10 less 13:45 is 10:25 on the previous UTC
        // day.
        QTest::newRow("Chatham, +13:45 in summer")
            << QByteArray("Pacific/Chatham") << QDate(2026, 1, 15) << "0:10"
            << utc(2026, 1, 14, 10, 25);
    }
    // TZ belongs to the whole process, so each row changes it and has to put it back before
    // another test runs.
    void parseTimeInOtherZones() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QFETCH(QDateTime, utc);
        const QByteArray before = qgetenv("TZ");
        // QVERIFY and QCOMPARE return from the function when they fail. The guard restores the
        // zone on those paths too; otherwise later tests would run outside Berlin. It is set up
        // before TZ changes.
        const auto restore = qScopeGuard([&] {
            qputenv("TZ", before);
            tzset();
        });
        qputenv("TZ", zone);
        // Makes the C library read the changed TZ; changing the variable alone does not guarantee
        // that.
        tzset();
        // Confirms that Qt has picked up the zone, so a failed switch shows here and not as a
        // puzzling time difference below.
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        const auto parsed = BackdateDialog::parseTime(text, day);
        QVERIFY(parsed);
        QCOMPARE(parsed->toUTC(), utc);
    }

    void backdateRangeAndWarning() {
        // An end at 09:30:40 allows up to 09:29:40.
        BackdateFormModel form(local(2026, 12, 16, 9, 30, 40), true, {});
        QCOMPARE(form.dayStart(), local(2026, 12, 16, 0, 0));
        QCOMPARE(form.latest(), local(2026, 12, 16, 9, 29, 40));
        // The range text drops the seconds of the latest start, so 09:29:40 is shown as 09:29.
        QCOMPARE(form.rangeText(), QStringLiteral("Enter a time between 00:00 and 09:29."));
        form.setTimeText(QStringLiteral("09:29"));
        QVERIFY(form.hasStart());
        // A typed time has no seconds: 09:30:00 lies before the end at 09:30:40 but after the
        // latest start at 09:29:40, so it is refused. 09:29:00 above fits.
        form.setTimeText(QStringLiteral("09:30"));
        QVERIFY(!form.hasStart());
        QCOMPARE(form.addsText(), QString());
        // The lower bound is inclusive: the start of the day itself is a valid start.
        form.setTimeText(QStringLiteral("00:00"));
        QVERIFY(form.hasStart());
    }

    void backdateCanAdd_data() {
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("00:00:50") << local(2026, 12, 16, 0, 0, 50) << false;
        // The latest start would be exactly 00:00:00, the start of the day, and that is not yet
        // enough. One second more, in the next row, moves it past the start of the day and adding
        // becomes possible.
        QTest::newRow("00:01:00") << local(2026, 12, 16, 0, 1, 0) << false;
        QTest::newRow("00:01:01") << local(2026, 12, 16, 0, 1, 1) << true;
        QTest::newRow("09:30") << local(2026, 12, 16, 9, 30) << true;
    }
    void backdateCanAdd() {
        QFETCH(QDateTime, end);
        QFETCH(bool, canAdd);
        QCOMPARE(BackdateFormModel::canAdd(end), canAdd);
    }

    void backdateInitialTimeIsClampedWhileOneHourStaysLit() {
        BackdateFormModel form(local(2026, 12, 16, 0, 30), false, {});
        QCOMPARE(form.timeText(), QStringLiteral("00:00"));
        // An hour back from 00:30 would be 23:30 the day before, so the time is clamped to 00:00.
        // The initial preset still reads 60, although only 30 minutes are covered; choosing a
        // preset later behaves differently, as the near-midnight test shows.
        QCOMPARE(form.preset(), std::optional<int>(60));
        QCOMPARE(
            form.introText(),
            QStringLiteral("The clock starts now. The time before is saved as its own entry."));
        QCOMPARE(form.addTitle(), QStringLiteral("Add and start"));
    }

    void backdatePresetsAndTypedTimeFollowEachOther() {
        BackdateFormModel form(local(2026, 12, 16, 9, 30), true, {});
        QCOMPARE(form.introText(), QStringLiteral("Your clock started at 09:30. The time before is "
                                                  "saved as its own entry."));
        QCOMPARE(form.addTitle(), QStringLiteral("Add time"));
        QCOMPARE(form.timeText(), QStringLiteral("08:30"));
        QCOMPARE(form.addsText(), QStringLiteral("Adds 08:30 – 09:30  ·  1:00 h"));

        // Created after the form, so the preset set up during construction is not counted.
        QSignalSpy presetChanged(&form, &BackdateFormModel::presetChanged);
        form.setPresetValue(120);
        QCOMPARE(form.timeText(), QStringLiteral("07:30"));
        QCOMPARE(form.preset(), std::optional<int>(120));
        // Choosing a preset also rewrites the time text, and typed text in turn selects a preset;
        // that round trip must not announce a second change.
        QCOMPARE(presetChanged.count(), 1);

        // 07:45 lies 105 minutes before 09:30, which matches no preset, so none stays lit.
        form.setTimeText(QStringLiteral("07:45"));
        QCOMPARE(form.preset(), std::optional<int>());
        // Matching goes by the parsed time, not by the spelling: "8:30" lacks the leading zero the
        // form itself writes, yet it is 60 minutes back.
        form.setTimeText(QStringLiteral("8:30"));
        QCOMPARE(form.preset(), std::optional<int>(60));
        form.setTimeText(QStringLiteral("9:15"));
        QCOMPARE(form.preset(), std::optional<int>(15));
        form.setTimeText(QStringLiteral("nonsense"));
        QCOMPARE(form.preset(), std::optional<int>());
        QVERIFY(!form.hasStart());

        // Back to no preset changes nothing typed.
        form.setPresetValue(30);
        QCOMPARE(form.timeText(), QStringLiteral("09:00"));
        // An invalid QVariant stands for "no preset".
        form.setPresetValue(QVariant());
        QCOMPARE(form.timeText(), QStringLiteral("09:00"));
        // 09:00 is still 30 minutes before the end, but clearing the preset does not work it out
        // again from the unchanged text.
        QCOMPARE(form.preset(), std::optional<int>());
    }

    void backdatePresetNearMidnightLightsTheDistanceItReaches() {
        // Two hours back from 00:30 is clamped to 00:00, half an hour back.
        BackdateFormModel form(local(2026, 12, 16, 0, 30), true, {});
        // Moves the text away from 00:00, where the form starts for this end, so the next preset
        // has a visible change to make.
        form.setPresetValue(15);
        QCOMPARE(form.timeText(), QStringLiteral("00:15"));
        form.setPresetValue(120);
        QCOMPARE(form.timeText(), QStringLiteral("00:00"));
        QCOMPARE(form.preset(), std::optional<int>(30));
    }

    void backdateAddAnswersOnlyWithAStart() {
        // The default "3" is listed, so it is selected and its id travels with the answer,
        // although "No project" is offered as well.
        ProjectList projects = projectList({project("3", "Three")}, "3");
        BackdateFormModel form(local(2026, 12, 16, 9, 30), true,
                               EntryOptions::make(projects, std::nullopt));
        QSignalSpy finished(&form, &ModalForm::finished);
        // No such hour exists, so the form has no start and add() must leave it open without
        // emitting finished.
        form.setTimeText(QStringLiteral("25:00"));
        form.add();
        QCOMPARE(finished.count(), 0);

        form.setTimeText(QStringLiteral("8.15"));
        // A note of nothing but white space counts as no note, so remarks come back absent rather
        // than as an empty string.
        form.setNote(QStringLiteral("  \n "));
        form.add();
        QCOMPARE(finished.count(), 1);
        // The spy keeps a list of arguments for each emission: the outer first() picks the
        // emission, the inner one its argument, which has to hold a BackdateDialog::Choice for
        // value() to return it.
        const auto choice = finished.first().first().value<BackdateDialog::Choice>();
        QCOMPARE(choice.start, local(2026, 12, 16, 8, 15));
        QCOMPARE(choice.projectId, std::optional<qint64>(3));
        QCOMPARE(choice.categoryId, std::optional<qint64>());
        QCOMPARE(choice.remarks, std::optional<QString>());
    }

    void stopRequestFromTheForm_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<std::optional<QString>>("remarks");
        QTest::newRow("empty") << "" << std::optional<QString>();
        QTest::newRow("spaces and line breaks") << " \n\t \r\n" << std::optional<QString>();
        // White space, line breaks included, is removed at both ends; the next row shows that a
        // break between words survives.
        QTest::newRow("trimmed") << "  Review\n" << std::optional<QString>("Review");
        QTest::newRow("inner line break kept")
            << "a\nb " << std::optional<QString>(QStringLiteral("a\nb"));
    }
    void stopRequestFromTheForm() {
        QFETCH(QString, note);
        QFETCH(std::optional<QString>, remarks);
        // 3900 seconds are 65 minutes, shown as 1:05 h. The list has no default and is not
        // mandatory, so the selection starts at "No project".
        StopFormModel form(3900, EntryOptions::make(projectList({project("9", "Nine")}), {}));
        QCOMPARE(form.sessionText(), QStringLiteral("This session: 1:05 h worked."));
        form.setNote(note);
        const StopRequest request = form.request();
        QCOMPARE(request.projectId, std::optional<qint64>(0)); // "No project" left selected
        QCOMPARE(request.categoryId, std::optional<qint64>());
        QCOMPARE(request.remarks, remarks);
        // The form leaves the break regulation unanswered; the note and the selections do not fill
        // it in.
        QCOMPARE(request.breakRegulation, std::optional<QString>());
    }

    void regulationQuestion_data() {
        QTest::addColumn<std::optional<bool>>("hasNoRemedy");
        QTest::addColumn<std::optional<bool>>("obligatory");
        QTest::addColumn<bool>("canApply");
        QTest::addColumn<bool>("canIgnore");
        // Each button depends on one flag and is withheld only when that flag is true: hasNoRemedy
        // rules out applying, obligatory rules out ignoring. An absent flag acts like false, so
        // both are offered here.
        QTest::newRow("both absent")
            << std::optional<bool>() << std::optional<bool>() << true << true;
        QTest::newRow("obligatory") << std::optional(false) << std::optional(true) << true << false;
        QTest::newRow("no remedy") << std::optional(true) << std::optional(false) << false << true;
        // With both flags true neither answer is offered, so callers have to cope with a question
        // that has no such choice.
        QTest::newRow("neither") << std::optional(true) << std::optional(true) << false << false;
    }
    void regulationQuestion() {
        QFETCH(std::optional<bool>, hasNoRemedy);
        QFETCH(std::optional<bool>, obligatory);
        QFETCH(bool, canApply);
        QFETCH(bool, canIgnore);
        BreakRegulationInfo info;
        info.hasNoRemedy = hasNoRemedy;
        info.obligatory = obligatory;
        const auto q = StopDialog::regulationQuestion(info);
        QCOMPARE(q.canApply, canApply);
        QCOMPARE(q.canIgnore, canIgnore);
        // With no detail text set, the general sentence is used; a detail text, set below,
        // replaces it entirely and is not appended.
        QCOMPARE(q.text,
                 QStringLiteral("This session doesn’t meet your company’s break regulation."));
        info.detailText = QStringLiteral("Needs 30 min break.");
        QCOMPARE(StopDialog::regulationQuestion(info).text, QStringLiteral("Needs 30 min break."));
    }
};

// Runs under a QCoreApplication, without a GUI application, so the tests here can use the form
// models and static helpers but cannot create windows. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDialogValues)
#include "tst_dialog_values.moc"
