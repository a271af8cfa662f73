// The clock presses kept while the service can't be reached (their text and their
// file) and the cached project and category lists. Every file lives in a temporary
// folder; the state folder of the session is only named, never written.
#include "BuildConfig.h"
#include "EnvironmentGuard.h"
#include "clock/ListsCache.h"
#include "clock/PendingFile.h"
#include "clock/PendingPress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace {

using Kind = PendingPress::Kind;

// Monday 2 March 2026, 08:00 UTC, and times after it.
constexpr qint64 monday = 1772438400000LL;
// Milliseconds, like the other times here. As qint64 they keep products such as 8 * hour in 64
// bits.
constexpr qint64 minute = 60 * 1000;
constexpr qint64 hour = 60 * minute;
// The first instant the reader accepts. One millisecond earlier is refused.
constexpr qint64 earliest = 946684800000LL;   // 2000-01-01T00:00:00Z
// The first instant too late for the reader. The last one accepted is endOfTime - 1.
constexpr qint64 endOfTime = 4102444800000LL; // 2100-01-01T00:00:00Z

// Times are made in UTC because that is how the reader gives them back.
QDateTime at(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Only the kind and the time are set. The reader refuses a start that carries fields of another
// kind.
PendingPress start(qint64 ms) {
    PendingPress p;
    p.kind = Kind::start;
    p.at = at(ms);
    return p;
}

// The session's start comes before the time of the stop. Both are in milliseconds, the breaks in
// seconds. The session's start stays a plain number, while the press time is a QDateTime.
PendingPress stop(qint64 sessionStart, qint64 ms, qint64 pauseSeconds) {
    PendingPress p;
    p.kind = Kind::stop;
    p.at = at(ms);
    p.sessionStart = sessionStart;
    p.pauseSeconds = pauseSeconds;
    return p;
}

// An entry is a finished stretch of work: `from` is its start and the press time its end, so
// `from` must be the earlier one.
PendingPress entry(qint64 from, qint64 ms) {
    PendingPress p;
    p.kind = Kind::entry;
    p.at = at(ms);
    p.from = at(from);
    return p;
}

// Names the session to drop by its start, as a stop does, but has no break time.
PendingPress discard(qint64 sessionStart, qint64 ms) {
    PendingPress p;
    p.kind = Kind::discard;
    p.at = at(ms);
    p.sessionStart = sessionStart;
    return p;
}

// Category 0 shows that zero is a value and not a missing field. The remarks hold quotes, a line
// break, a backslash and characters beyond ASCII, so that escaping and UTF-8 are both put to use.
// Use it on stops and entries only: the reader refuses such details on a start or a discard.
PendingPress withDetails(PendingPress p) {
    p.projectId = 17;
    p.categoryId = 0;
    p.remarks = QStringLiteral("Übergabe \"Nord\"\n\\ 🕒");
    p.needsDetails = true;
    return p;
}

// The account may stand on any kind of press. It is text though it looks like a number, and the
// reader refuses a JSON number in its place.
PendingPress withAccount(PendingPress p) {
    p.account = QStringLiteral("4711");
    return p;
}

// Puts the outer object together by hand, so that the tests can hold presses the encoder would not
// write.
QByteArray file(const QByteArray& presses) {
    return "{\"version\":1,\"presses\":[" + presses + "]}";
}

// A file with a single press, given as its fields without the braces around them.
QByteArray one(const QByteArray& fields) {
    return file('{' + fields + '}');
}

QByteArray ms(qint64 value) {
    return QByteArray::number(value);
}

// A start at `t` as the file holds it.
QByteArray startAt(qint64 t) {
    // The braces are left to the caller, so that a test can append more fields before closing the
    // object.
    return "\"kind\":\"start\",\"at\":" + ms(t);
}

// The break time is passed as raw text and not as a number, which lets a test write -1, 0.5 or a
// value at the edge of 64 bits.
QByteArray stopFields(qint64 sessionStart, qint64 t, const QByteArray& pause) {
    return "\"kind\":\"stop\",\"at\":" + ms(t) + ",\"sessionStart\":" + ms(sessionStart) +
           ",\"pauseSeconds\":" + pause;
}

// A file that can't be opened gives a marker instead of empty bytes, so a missing file can't pass
// for an empty one in a comparison.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Creates the folders on the way and overwrites what is there. The modes are whatever the
// process's umask leaves, so a test that depends on them sets them itself.
bool writeFile(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// The permission bits (and the kind of entry), without following a link.
struct Entry {
    // The defaults describe a path with nothing at it.
    bool exists = false;
    mode_t type = 0;
    mode_t mode = 0;
    ino_t inode = 0;
};

// Uses lstat, so a link is reported as a link. With stat, the tests on links would see the target
// and could not tell whether the link was replaced.
Entry entryAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // st_mode holds both parts in one number: S_IFMT picks out the kind, 07777 the permissions
    // with the set-id and sticky bits.
    return {true, mode_t(st.st_mode & S_IFMT), mode_t(st.st_mode & 07777), st.st_ino};
}

// Hidden and system entries are included so that a temporary file left by a save would show up,
// also under a name that begins with a dot.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

// Decodes text that is expected to be good. A refusal is logged and gives a list with one default
// press. An empty list would make the row with no presses succeed despite the refusal.
QList<PendingPress> decoded(const QByteArray& text) {
    auto result = PendingCodec::decode(text);
    if (auto* presses = std::get_if<QList<PendingPress>>(&result))
        return *presses;
    qWarning().noquote() << "refused:" << std::get<QString>(result);
    return {QList<PendingPress>{PendingPress{}}};
}

// The three projects cover a favourite flag that is true, absent and false. One id is not a
// number, so ids have to be handled as text.
ProjectList projects() {
    Project a{FlexID(QStringLiteral("12")), QStringLiteral("Website relaunch"), true};
    Project b{FlexID(QStringLiteral("p-7")), QStringLiteral("Support “Nord”"), std::nullopt};
    Project c{FlexID(QStringLiteral("3")), QStringLiteral("Intern"), false};
    return {QList<Project>{a, b, c}, FlexID(QStringLiteral("12")), true};
}

// Here the default is absent and the mandatory flag is false, the opposite of the projects: the
// first is left out of the JSON, the second still written.
CategoryList categories() {
    Category a{FlexID(QStringLiteral("1")), QStringLiteral("Development")};
    Category b{FlexID(QStringLiteral("c-2")), QStringLiteral("Meetings")};
    return {QList<Category>{a, b}, std::nullopt, false};
}

// What a test puts at the path of the file: an ordinary file, a folder or a named pipe.
enum class Special { none, folder, fifo };

} // namespace

// These let the types travel through QVariant, which the test tables use for their columns. The
// macro has to stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(PendingPress)
Q_DECLARE_METATYPE(Special)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestPendingFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Two levels below the temporary folder, and init makes neither of them. Tests can thus see
    // whether a save creates the folders and with which mode.
    QString stateFolder() const { return m_dir->filePath(QStringLiteral("state/tiklo")); }
    QString pendingPath() const { return stateFolder() + QStringLiteral("/pending.json"); }
    QString listsPath() const { return stateFolder() + QStringLiteral("/lists.json"); }

private slots:
    // Runs before each row too, so no row finds files from the one before.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Destroying the QTemporaryDir removes the folder with its contents.
    void cleanup() { m_dir.reset(); }

    // ---- the text ----

    void roundTrips_data() {
        QTest::addColumn<QList<PendingPress>>("presses");
        const qint64 t = monday;
        QTest::newRow("nothing") << QList<PendingPress>{};
        QTest::newRow("start") << QList<PendingPress>{start(t)};
        QTest::newRow("start with account") << QList<PendingPress>{withAccount(start(t))};
        QTest::newRow("stop") << QList<PendingPress>{stop(t, t + 8 * hour, 1800)};
        QTest::newRow("stop without breaks") << QList<PendingPress>{stop(t, t + hour, 0)};
        // Breaks as long as the whole session are still allowed: 3600 seconds in one hour. One
        // second more is refused further down.
        QTest::newRow("stop, all break") << QList<PendingPress>{stop(t, t + hour, 3600)};
        // Both ends lie 999 ms past a full second, so the milliseconds must survive the text. The
        // span is exactly 7200 seconds, which the breaks just fill.
        QTest::newRow("stop, ms not whole seconds")
            << QList<PendingPress>{stop(t + 999, t + 2 * hour + 999, 7200)};
        QTest::newRow("stop with details")
            << QList<PendingPress>{withAccount(withDetails(stop(t, t + 4 * hour, 900)))};
        // Remarks that are set but empty. They have to come back equal to what was put in.
        QTest::newRow("stop, empty remarks") << [&] {
            PendingPress p = stop(t, t + hour, 60);
            p.remarks = QString();
            return QList<PendingPress>{p};
        }();
        // The shortest entry there can be, one millisecond.
        QTest::newRow("entry") << QList<PendingPress>{entry(t, t + 1)};
        QTest::newRow("entry with details")
            << QList<PendingPress>{withDetails(entry(t, t + 3 * hour))};
        // 2^53 - 1 is the largest id the reader takes, and still within the range where a double
        // holds each whole number exactly.
        QTest::newRow("entry, largest ids") << [&] {
            PendingPress p = entry(t, t + hour);
            p.projectId = (qint64(1) << 53) - 1;
            p.categoryId = (qint64(1) << 53) - 1;
            return QList<PendingPress>{p};
        }();
        QTest::newRow("discard") << QList<PendingPress>{discard(t, t + 5 * minute)};
        QTest::newRow("discard with account")
            << QList<PendingPress>{withAccount(discard(t, t + 5 * minute))};
        // One entry touches both ends of the allowed range, from the first millisecond of 2000 to
        // the last of 2099.
        QTest::newRow("earliest and latest times")
            << QList<PendingPress>{entry(earliest, endOfTime - 1)};
        // Different kinds in one list also show that the order is kept, since the lists are
        // compared element by element.
        QTest::newRow("a day offline") << QList<PendingPress>{
            start(t), withDetails(stop(t, t + 4 * hour, 600)), withAccount(start(t + 5 * hour)),
            discard(t + 5 * hour, t + 6 * hour), entry(t + 7 * hour, t + 9 * hour)};
        // Exactly maxPresses entries are accepted. The refusal of one more is tested below.
        QTest::newRow("as many as kept") << [&] {
            QList<PendingPress> list;
            for (int i = 0; i < PendingCodec::maxPresses; ++i)
                list << start(t + i * minute);
            return list;
        }();
        // Times made in another zone are the same instants.
        QTest::newRow("offset times") << [&] {
            // The offsets change only how the times are written, not the instants. Equality of
            // QDateTime goes by the instant, so the UTC times read back still match.
            PendingPress p = entry(t, t + hour);
            p.at = p.at.toOffsetFromUtc(3600);
            p.from = p.from->toOffsetFromUtc(-5 * 3600);
            return QList<PendingPress>{p};
        }();
    }

    void roundTrips() {
        QFETCH(QList<PendingPress>, presses);
        const QByteArray text = PendingCodec::encode(presses);
        const QList<PendingPress> back = decoded(text);
        // On failure the encoded text is printed, because the comparison alone would not show
        // which field was lost.
        QVERIFY2(back == presses, text.constData());
        // Checked separately because equal instants in another zone would have passed the
        // comparison above.
        for (const PendingPress& p : back) {
            QCOMPARE(p.at.timeSpec(), Qt::UTC);
            if (p.from)
                QCOMPARE(p.from->timeSpec(), Qt::UTC);
        }
        // A second trip writes the same text.
        QCOMPARE(PendingCodec::encode(back), text);
    }

    // The file's form, field by field: only what is there, the break time for a
    // stop always, the details flag only when set.
    void writesTheFileForm_data() {
        // The expected text holds one press with its fields in alphabetical order, as QJsonObject
        // writes them. A field added to the format has to be put at its sorted place here.
        QTest::addColumn<PendingPress>("press");
        QTest::addColumn<QByteArray>("json");
        const qint64 t = monday;
        QTest::newRow("start") << start(t)
                               << QByteArray("{\"at\":1772438400000,\"kind\":\"start\"}");
        // A break time of 0 is written out, because the reader refuses a stop that has none. One
        // hour is 3600000 ms, which takes the time from 1772438400000 to 1772442000000.
        QTest::newRow("stop") << stop(t, t + hour, 0)
                              << QByteArray(
                                     "{\"at\":1772442000000,\"kind\":\"stop\",\"pauseSeconds\":0,"
                                     "\"sessionStart\":1772438400000}");
        // The quotes, the line break and the backslash are escaped, while the umlaut and the emoji
        // stay as plain UTF-8. Category 0 is written as well.
        QTest::newRow("entry with details")
            << withAccount(withDetails(entry(t, t + hour)))
            << QByteArray("{\"account\":\"4711\",\"at\":1772442000000,\"categoryId\":0,"
                          "\"from\":1772438400000,\"kind\":\"entry\",\"needsDetails\":true,"
                          "\"projectId\":17,"
                          "\"remarks\":\"Übergabe \\\"Nord\\\"\\n\\\\ 🕒\"}");
        QTest::newRow("discard") << discard(t, t + hour)
                                 << QByteArray("{\"at\":1772442000000,\"kind\":\"discard\","
                                               "\"sessionStart\":1772438400000}");
    }

    void writesTheFileForm() {
        QFETCH(PendingPress, press);
        QFETCH(QByteArray, json);
        // The outer object has the version before the presses, which is not alphabetical order. A
        // change that built it as a QJsonObject would swap the two and fail here.
        QCOMPARE(PendingCodec::encode({press}), "{\"version\":1,\"presses\":[" + json + "]}");
    }

    // Each rule of the reader, with the clause it gives.
    void refuses_data() {
        // The texts are compared in full, so these rows also fix the wording. Where a text breaks
        // more than one rule, the expected clause shows which check comes first.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        const qint64 t = monday;
        // Valid text to cut in half below, so that the refusal is due to the cut alone.
        const QByteArray good = PendingCodec::encode({start(t), stop(t, t + hour, 60)});

        QTest::newRow("empty") << QByteArray() << "it is not JSON text";
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("garbage") << QByteArray("\x00\xff\x13 clock", 9) << "it is not JSON text";
        QTest::newRow("cut short") << good.left(good.size() / 2) << "it is not JSON text";
        // The byte 0xff occurs in no UTF-8 text. It must be refused, not replaced by a substitute
        // character that would change the account.
        QTest::newRow("invalid UTF-8")
            << one(startAt(t) + ",\"account\":\"\xff\"") << "it is not JSON text";
        QTest::newRow("array") << QByteArray("[]") << "it is not a JSON object";
        QTest::newRow("unknown field") << QByteArray("{\"version\":1,\"presses\":[],\"next\":2}")
                                       << "it holds an unknown field";
        QTest::newRow("no version") << QByteArray("{\"presses\":[]}") << "it has no version number";
        QTest::newRow("version 2")
            << QByteArray("{\"version\":2,\"presses\":[]}") << "it is of an unknown version";
        // The version is judged before the unknown fields. A file from a newer format is then
        // named as such and not as one with a stray field.
        QTest::newRow("newer version with new fields")
            << QByteArray("{\"version\":2,\"presses\":[],\"queues\":{}}")
            << "it is of an unknown version";
        QTest::newRow("version 0")
            << QByteArray("{\"version\":0,\"presses\":[]}") << "it is of an unknown version";
        // A version in quotes is not converted to a number.
        QTest::newRow("version as text")
            << QByteArray("{\"version\":\"1\",\"presses\":[]}") << "it is of an unknown version";
        // The fraction is not cut off, which would turn it into version 1.
        QTest::newRow("version 1.5")
            << QByteArray("{\"version\":1.5,\"presses\":[]}") << "it is of an unknown version";
        QTest::newRow("no list") << QByteArray("{\"version\":1}") << "it holds no list of presses";
        // A null list is not the same as a missing one: each gives its own clause.
        QTest::newRow("list null") << QByteArray("{\"version\":1,\"presses\":null}")
                                   << "its list of presses is not a JSON array";
        QTest::newRow("list object") << QByteArray("{\"version\":1,\"presses\":{}}")
                                     << "its list of presses is not a JSON array";
        // The loop runs through i == maxPresses and so makes 33 presses, one more than allowed.
        // They are otherwise valid, so only the count can be the cause.
        QTest::newRow("too many") << [&] {
            QByteArrayList list;
            for (int i = 0; i <= PendingCodec::maxPresses; ++i)
                list << '{' + startAt(t + i) + '}';
            return file(list.join(','));
        }() << "it holds more than 32 presses";
        QTest::newRow("press not object")
            << file("1") << "it holds a press that is not a JSON object";
        QTest::newRow("press null") << file("null") << "it holds a press that is not a JSON object";
        QTest::newRow("unknown press field")
            << one(startAt(t) + ",\"note\":\"x\"") << "it holds a press with an unknown field";
        // Field names are matched with their case. "At" counts as unknown, and this is reported
        // before the missing "at".
        QTest::newRow("key case") << one("\"kind\":\"start\",\"At\":" + ms(t))
                                  << "it holds a press with an unknown field";
        QTest::newRow("no kind") << one("\"at\":" + ms(t)) << "it holds a press without a kind";
        QTest::newRow("unknown kind")
            << one("\"kind\":\"pause\",\"at\":" + ms(t)) << "it holds an unknown kind of press";
        // The kind's value is matched with its case too.
        QTest::newRow("kind case")
            << one("\"kind\":\"Start\",\"at\":" + ms(t)) << "it holds an unknown kind of press";
        QTest::newRow("kind number")
            << one("\"kind\":0,\"at\":" + ms(t)) << "it holds an unknown kind of press";
        QTest::newRow("kind null")
            << one("\"kind\":null,\"at\":" + ms(t)) << "it holds an unknown kind of press";
        QTest::newRow("start without time")
            << one("\"kind\":\"start\"") << "it holds a start without its time";
        QTest::newRow("time as text") << one("\"kind\":\"start\",\"at\":\"" + ms(t) + '"')
                                      << "it holds a press whose time is not a whole number";
        // A null time is a wrong value, not a missing field, hence another clause than for the
        // start without a time.
        QTest::newRow("time null") << one("\"kind\":\"start\",\"at\":null")
                                   << "it holds a press whose time is not a whole number";
        // Half a millisecond is refused, not rounded.
        QTest::newRow("time fraction") << one("\"kind\":\"start\",\"at\":" + ms(t) + ".5")
                                       << "it holds a press whose time is not a whole number";
        // 1e300 has no fraction but doesn't fit a 64-bit integer, so it is turned away before any
        // conversion and before the check of the years.
        QTest::newRow("time huge") << one("\"kind\":\"start\",\"at\":1e300")
                                   << "it holds a press whose time is not a whole number";
        // 946684799999, one millisecond before the first allowed time.
        QTest::newRow("time before 2000")
            << one(startAt(earliest - 1))
            << "it holds a press whose time is not between 2000 and 2099";
        // The end of the range is exclusive: midnight at the start of 2100 is already too late.
        QTest::newRow("time in 2100") << one(startAt(endOfTime))
                                      << "it holds a press whose time is not between 2000 and 2099";
        QTest::newRow("time negative")
            << one(startAt(-t)) << "it holds a press whose time is not between 2000 and 2099";
        // The value itself would be fine for an entry. A field that doesn't belong to the kind
        // refuses the press instead of being ignored.
        QTest::newRow("from on a start")
            << one(startAt(t) + ",\"from\":" + ms(t - hour))
            << "it holds a start with a field of another kind of press";
        QTest::newRow("remarks on a start")
            << one(startAt(t) + ",\"remarks\":\"x\"")
            << "it holds a start with a field of another kind of press";
        QTest::newRow("session on an entry")
            << one("\"kind\":\"entry\",\"at\":" + ms(t) + ",\"from\":" + ms(t - hour) +
                   ",\"sessionStart\":" + ms(t - hour))
            << "it holds an entry with a field of another kind of press";
        // Even a break time of 0 is refused here. What counts is that the field is there, not its
        // value.
        QTest::newRow("breaks on an entry")
            << one("\"kind\":\"entry\",\"at\":" + ms(t) + ",\"from\":" + ms(t - hour) +
                   ",\"pauseSeconds\":0")
            << "it holds an entry with a field of another kind of press";
        QTest::newRow("from on a stop")
            << one(stopFields(t - hour, t, "0") + ",\"from\":" + ms(t - hour))
            << "it holds a stop with a field of another kind of press";
        QTest::newRow("details on a discard")
            << one("\"kind\":\"discard\",\"at\":" + ms(t) + ",\"sessionStart\":" + ms(t - hour) +
                   ",\"needsDetails\":true")
            << "it holds a discard with a field of another kind of press";
        QTest::newRow("project on a discard")
            << one("\"kind\":\"discard\",\"at\":" + ms(t) + ",\"sessionStart\":" + ms(t - hour) +
                   ",\"projectId\":1")
            << "it holds a discard with a field of another kind of press";
        QTest::newRow("entry without start")
            << one("\"kind\":\"entry\",\"at\":" + ms(t)) << "it holds an entry without its start";
        // Start and end may not be equal. One millisecond apart is enough, as the round trips
        // show.
        QTest::newRow("entry of no length")
            << one("\"kind\":\"entry\",\"at\":" + ms(t) + ",\"from\":" + ms(t))
            << "it holds an entry that does not end after it starts";
        QTest::newRow("entry backwards")
            << one("\"kind\":\"entry\",\"at\":" + ms(t) + ",\"from\":" + ms(t + 1))
            << "it holds an entry that does not end after it starts";
        // The start has a range check of its own, and the clause says start where the press time's
        // clause says time.
        QTest::newRow("entry from before 2000")
            << one("\"kind\":\"entry\",\"at\":" + ms(t) + ",\"from\":" + ms(earliest - 1))
            << "it holds a press whose start is not between 2000 and 2099";
        QTest::newRow("stop without session")
            << one("\"kind\":\"stop\",\"at\":" + ms(t) + ",\"pauseSeconds\":0")
            << "it holds a stop without its session's start";
        // A missing break time is not taken as 0, so a stop can't silently lose its breaks.
        QTest::newRow("stop without breaks")
            << one("\"kind\":\"stop\",\"at\":" + ms(t) + ",\"sessionStart\":" + ms(t - hour))
            << "it holds a stop without its break time";
        QTest::newRow("discard without session")
            << one("\"kind\":\"discard\",\"at\":" + ms(t))
            << "it holds a discard without its session's start";
        // The session's start is held to the same years as the press time.
        QTest::newRow("session in 2100")
            << one("\"kind\":\"discard\",\"at\":" + ms(t) + ",\"sessionStart\":" + ms(endOfTime))
            << "it holds a press whose session's start is not between 2000 and 2099";
        QTest::newRow("session as text")
            << one("\"kind\":\"discard\",\"at\":" + ms(t) + ",\"sessionStart\":\"x\"")
            << "it holds a press whose session's start is not a whole number";
        // A negative value fails on its own, before it is compared with the session's length.
        QTest::newRow("negative breaks") << one(stopFields(t - hour, t, "-1"))
                                         << "it holds a press whose break time is out of range";
        QTest::newRow("breaks fraction")
            << one(stopFields(t - hour, t, "0.5"))
            << "it holds a press whose break time is not a whole number";
        // The session lasts one hour, 3600 seconds, so 3601 is one too many.
        QTest::newRow("breaks a second too long")
            << one(stopFields(t - hour, t, "3601"))
            << "it holds a stop whose breaks are longer than its session";
        // The session lasts 3599999 ms and the breaks 3600000 ms. Rounding the session to whole
        // seconds first would let this pass.
        QTest::newRow("breaks a millisecond too long")
            << one(stopFields(t - hour + 1, t, "3600"))
            << "it holds a stop whose breaks are longer than its session";
        // The largest qint64. Turning it into milliseconds by multiplying with 1000 would
        // overflow, so the comparison has to manage without that and still report breaks that are
        // too long.
        QTest::newRow("breaks huge") << one(stopFields(t - hour, t, "9223372036854775807"))
                                     << "it holds a stop whose breaks are longer than its session";
        // The session starts 1 ms after its stop, so its length is -1 ms. Even breaks of 0 are
        // longer than that, and the rule on breaks covers this case as well.
        QTest::newRow("session after the stop")
            << one(stopFields(t + 1, t, "0"))
            << "it holds a stop whose breaks are longer than its session";
        QTest::newRow("project negative") << one(stopFields(t - hour, t, "0") + ",\"projectId\":-1")
                                          << "it holds a press whose project is out of range";
        // 2^53, one more than the largest id taken in the round trips.
        QTest::newRow("project 2^53")
            << one(stopFields(t - hour, t, "0") + ",\"projectId\":9007199254740992")
            << "it holds a press whose project is out of range";
        QTest::newRow("project as text")
            << one(stopFields(t - hour, t, "0") + ",\"projectId\":\"4\"")
            << "it holds a press whose project is not a whole number";
        QTest::newRow("category fraction")
            << one(stopFields(t - hour, t, "0") + ",\"categoryId\":2.25")
            << "it holds a press whose category is not a whole number";
        // JSON's true is not read as the number 1.
        QTest::newRow("category true") << one(stopFields(t - hour, t, "0") + ",\"categoryId\":true")
                                       << "it holds a press whose category is not a whole number";
        QTest::newRow("remarks number") << one(stopFields(t - hour, t, "0") + ",\"remarks\":5")
                                        << "it holds a press whose remarks are not text";
        // Null doesn't stand for missing remarks; the field has to be left out instead.
        QTest::newRow("remarks null") << one(stopFields(t - hour, t, "0") + ",\"remarks\":null")
                                      << "it holds a press whose remarks are not text";
        QTest::newRow("details flag as text")
            << one(stopFields(t - hour, t, "0") + ",\"needsDetails\":\"true\"")
            << "it holds a press whose details flag is not true or false";
        QTest::newRow("account number") << one(startAt(t) + ",\"account\":4711")
                                        << "it holds a press whose account is not text";
        // The first press is valid, but one bad press refuses the whole list. Nothing is returned
        // in part.
        QTest::newRow("second press bad")
            << file('{' + startAt(t) + "},{\"kind\":\"stop\",\"at\":" + ms(t) + '}')
            << "it holds a stop without its session's start";
    }

    void refuses() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        const auto result = PendingCodec::decode(text);
        // Asked first because std::get on the other alternative would throw instead of failing the
        // test with a message.
        QVERIFY2(std::holds_alternative<QString>(result), "decoded");
        QCOMPARE(std::get<QString>(result), why);
    }

    // ---- the file ----

    void standardPaths_data() {
        // An empty optional unsets the variable, which is not the same as setting it to an empty
        // string. Both must lead to the folder below the home folder.
        QTest::addColumn<std::optional<QByteArray>>("stateHome");
        QTest::addColumn<QString>("folder"); // "~" is $HOME
        QTest::newRow("set") << std::optional<QByteArray>("/srv/u/state") << "/srv/u/state";
        // The slash at the end is dropped, so that the path doesn't get two in a row.
        QTest::newRow("trailing slash")
            << std::optional<QByteArray>("/srv/u/state/") << "/srv/u/state";
        QTest::newRow("unset") << std::optional<QByteArray>() << "~/.local/state";
        QTest::newRow("empty") << std::optional<QByteArray>("") << "~/.local/state";
        // A relative path is ignored and not resolved against the working folder, which would make
        // the place depend on where the program was started.
        QTest::newRow("relative") << std::optional<QByteArray>("state") << "~/.local/state";
    }

    void standardPaths() {
        QFETCH(std::optional<QByteArray>, stateHome);
        QFETCH(QString, folder);
        EnvironmentGuard env;
        // The home folder is only a name in this test and is not created, as the paths are
        // compared as text.
        const QString home = m_dir->filePath(QStringLiteral("home"));
        env.set("HOME", QFile::encodeName(home));
        if (stateHome)
            env.set("XDG_STATE_HOME", *stateHome);
        else
            env.unset("XDG_STATE_HOME");
        folder.replace(QStringLiteral("~"), home);
        // The two files share one folder, whose name comes from the build configuration.
        const QString ours = folder + u'/' + QLatin1StringView(BuildConfig::optionsFolder);
        QCOMPARE(PendingFile::standardPath(), ours + QStringLiteral("/pending.json"));
        QCOMPARE(ListsCache::standardPath(), ours + QStringLiteral("/lists.json"));
    }

    // Folders made on the way are the user's alone, and so is the file from its
    // first byte; it reads back as written.
    void savesPrivately() {
        const PendingFile pending(pendingPath());
        const QList<PendingPress> presses{start(monday),
                                          withDetails(stop(monday, monday + hour, 0))};
        // No value means that the save succeeded; otherwise the result holds the reason.
        QCOMPARE(pending.save(presses), std::nullopt);
        // Neither folder existed, so both levels have to be made with the private mode, not only
        // the innermost one.
        QCOMPARE(entryAt(m_dir->filePath(QStringLiteral("state"))).mode, mode_t(0700));
        QCOMPARE(entryAt(stateFolder()).mode, mode_t(0700));
        const Entry written = entryAt(pendingPath());
        QCOMPARE(written.type, mode_t(S_IFREG));
        QCOMPARE(written.mode, mode_t(0600));
        QCOMPARE(readFile(pendingPath()), PendingCodec::encode(presses));
        // Nothing but the file itself may remain, so a temporary file used by the save must be
        // gone.
        QCOMPARE(namesIn(stateFolder()), QStringList{QStringLiteral("pending.json")});

        const PendingFile::Loaded loaded = pending.load();
        QCOMPARE(loaded.error, std::nullopt);
        QVERIFY(loaded.presses == presses);
    }

    // A folder that was there keeps its mode; a file readable by others before
    // is not after.
    void tightensAnExistingFile() {
        QVERIFY(writeFile(pendingPath(), "{}"));
        // Both modes are set explicitly, because those from writeFile depend on the umask.
        QVERIFY(::chmod(QFile::encodeName(pendingPath()).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(stateFolder()).constData(), 0755) == 0);
        QCOMPARE(PendingFile(pendingPath()).save({start(monday)}), std::nullopt);
        QCOMPARE(entryAt(pendingPath()).mode, mode_t(0600));
        // Only folders the save makes itself get mode 0700.
        QCOMPARE(entryAt(stateFolder()).mode, mode_t(0755));
    }

    // A save puts a new file in place by renaming; one that fails, or presses the
    // reader would refuse, leave the old file as it was.
    void replacesAtOnce() {
        const PendingFile pending(pendingPath());
        const QList<PendingPress> first{start(monday)};
        QCOMPARE(pending.save(first), std::nullopt);
        const Entry before = entryAt(pendingPath());

        const QList<PendingPress> second{start(monday), stop(monday, monday + hour, 60)};
        QCOMPARE(pending.save(second), std::nullopt);
        const Entry after = entryAt(pendingPath());
        // The old file is still in place while the new one is written, so the two can't share an
        // inode number. A different number thus proves a replacement and not a rewrite in place.
        QVERIFY(after.inode != before.inode);
        QCOMPARE(readFile(pendingPath()), PendingCodec::encode(second));
        QCOMPARE(namesIn(stateFolder()), QStringList{QStringLiteral("pending.json")});

        QList<PendingPress> tooMany;
        // One press more than allowed, as the loop includes maxPresses.
        for (int i = 0; i <= PendingCodec::maxPresses; ++i)
            tooMany << start(monday + i * minute);
        QCOMPARE(pending.save(tooMany), QStringLiteral("it holds more than 32 presses"));
        // 61 seconds of breaks in a session of one minute. The save applies the reader's rules and
        // gives the same clause, so it can't leave a file that the next load would refuse.
        QCOMPARE(pending.save({stop(monday, monday + minute, 61)}),
                 QStringLiteral("it holds a stop whose breaks are longer than its session"));
        PendingPress huge = withDetails(stop(monday, monday + hour, 0));
        // The remarks alone take up maxBytes, so the JSON around them pushes the text over the
        // limit although the press itself is valid.
        huge.remarks = QString(PendingFile::maxBytes, u'x');
        QCOMPARE(pending.save({huge}), QStringLiteral("it is larger than 64 KiB"));

        // The same inode and the same bytes after the three refusals: the file was neither
        // replaced nor written to.
        QCOMPARE(entryAt(pendingPath()).inode, after.inode);
        QCOMPARE(readFile(pendingPath()), PendingCodec::encode(second));
        QCOMPARE(namesIn(stateFolder()), QStringList{QStringLiteral("pending.json")});
    }

    void emptyListRemovesTheFile() {
        const PendingFile pending(pendingPath());
        // With nothing to remove, an empty list is a success, and the folder isn't created just
        // for that.
        QCOMPARE(pending.save({}), std::nullopt); // nothing there yet
        QVERIFY(!QFileInfo::exists(stateFolder()));
        QCOMPARE(pending.save({start(monday)}), std::nullopt);
        QCOMPARE(pending.save({}), std::nullopt);
        QVERIFY(!entryAt(pendingPath()).exists);
        // Only the file goes; the folder stays.
        QCOMPARE(namesIn(stateFolder()), QStringList());

        const PendingFile::Loaded loaded = pending.load();
        QCOMPARE(loaded.error, std::nullopt);
        QVERIFY(loaded.presses.isEmpty());
    }

    void missingFileIsNoPresses() {
        // A missing file is the normal state without kept presses, so it gives no error. Loading
        // creates no folder either.
        const PendingFile::Loaded loaded = PendingFile(pendingPath()).load();
        QCOMPARE(loaded.error, std::nullopt);
        QVERIFY(loaded.presses.isEmpty());
        QVERIFY(!QFileInfo::exists(stateFolder()));
    }

    // A file that is not a list of presses says why, goes to pending.json.bad
    // (replacing an older one) with every byte, and is not read again.
    void movesABadFileAside_data() {
        QTest::addColumn<Special>("special");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the escape before it.
        QTest::newRow("garbage") << Special::none
                                 << QByteArray("\x7f"
                                               "ELF\x02\x01")
                                 << "it is not JSON text";
        QTest::newRow("empty") << Special::none << QByteArray() << "it is not JSON text";
        QTest::newRow("unknown kind")
            << Special::none << one("\"kind\":\"lunch\",\"at\":" + ms(monday))
            << "it holds an unknown kind of press";
        QTest::newRow("newer version")
            << Special::none << QByteArray("{\"version\":2,\"presses\":[]}")
            << "it is of an unknown version";
        // The padding is made of spaces, which JSON allows after the value. The text is valid, so
        // only its size, one byte over the limit, can be the reason.
        QTest::newRow("one byte too long")
            << Special::none
            << PendingCodec::encode({start(monday)}).leftJustified(PendingFile::maxBytes + 1, ' ')
            << "it is larger than 64 KiB";
        // Four megabytes of opening brackets. The size has to be judged before the parser, or the
        // clause would be the one for text that isn't JSON.
        QTest::newRow("much too long")
            << Special::none << QByteArray(4 << 20, '[') << "it is larger than 64 KiB";
        // A folder can't be read as a file but is moved aside as well, so that the path is free
        // for the next save.
        QTest::newRow("folder") << Special::folder << QByteArray() << "it is a folder, not a file";
        // Opening a fifo for reading would wait for a writer.
        QTest::newRow("fifo") << Special::fifo << QByteArray() << "it is not a regular file";
    }

    void movesABadFileAside() {
        QFETCH(Special, special);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const PendingFile pending(pendingPath());
        // The folder is made here because the pipe's creation below needs it to exist.
        QVERIFY(QDir().mkpath(stateFolder()));
        const QByteArray native = QFile::encodeName(pendingPath());
        switch (special) {
        case Special::none:
            QVERIFY(writeFile(pendingPath(), content));
            // An older bad file is in the way, to show that it gets replaced. The folder and the
            // pipe start without one.
            QVERIFY(writeFile(pending.badPath(), "an older bad file"));
            break;
        case Special::folder:
            QVERIFY(QDir().mkpath(pendingPath()));
            break;
        case Special::fifo:
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
            break;
        }
        // Taken before the load, because afterwards nothing is left at this path.
        const Entry before = entryAt(pendingPath());

        const PendingFile::Loaded loaded = pending.load();
        QCOMPARE(loaded.error, std::optional<QString>(why));
        QVERIFY(loaded.presses.isEmpty());
        QVERIFY(!entryAt(pendingPath()).exists);
        const Entry aside = entryAt(pending.badPath());
        // The same inode shows that the entry was renamed and not copied, which also works for a
        // folder or a pipe.
        QCOMPARE(aside.inode, before.inode);
        // Only an ordinary file has bytes to compare. Opening the pipe here would wait for a
        // writer.
        if (special == Special::none)
            QCOMPARE(readFile(pending.badPath()), content);

        // The second load finds no file and so reports nothing: the user hears of a bad file once,
        // and the one set aside is left alone.
        const PendingFile::Loaded again = pending.load();
        QCOMPARE(again.error, std::nullopt);
        QVERIFY(again.presses.isEmpty());
        QCOMPARE(entryAt(pending.badPath()).inode, aside.inode);
    }

    // The limit itself is allowed.
    void readsAFileOfTheLargestSize() {
        // Spaces fill the text up to exactly maxBytes. With the row that is one byte longer, this
        // fixes the limit as inclusive.
        const QList<PendingPress> presses{start(monday)};
        const QByteArray text =
            PendingCodec::encode(presses).leftJustified(PendingFile::maxBytes, ' ');
        QVERIFY(writeFile(pendingPath(), text));
        const PendingFile::Loaded loaded = PendingFile(pendingPath()).load();
        QCOMPARE(loaded.error, std::nullopt);
        QVERIFY(loaded.presses == presses);
    }

    // A link at the path, to a file elsewhere or to nothing: the save replaces the
    // link with a file of its own and never writes where the link points.
    void replacesALinkNotItsTarget_data() {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("to a file") << true;
        QTest::newRow("dangling") << false;
    }

    void replacesALinkNotItsTarget() {
        QFETCH(bool, targetExists);
        const QString outside = m_dir->filePath(QStringLiteral("outside/notes.txt"));
        // The target's folder is made even for the dangling link. A write through the link could
        // then create the target, and the check that it is missing means something.
        QVERIFY(QDir().mkpath(QFileInfo(outside).path()));
        if (targetExists)
            QVERIFY(writeFile(outside, "not ours"));
        QVERIFY(QDir().mkpath(stateFolder()));
        // QFile::link takes the target first and the name of the link second.
        QVERIFY(QFile::link(outside, pendingPath()));
        // For the dangling link this is an empty Entry; its fields are compared only when the
        // target exists.
        const Entry target = entryAt(outside);

        const PendingFile pending(pendingPath());
        const QList<PendingPress> presses{start(monday)};
        QCOMPARE(pending.save(presses), std::nullopt);
        const Entry written = entryAt(pendingPath());
        // As entryAt doesn't follow links, a regular file here means that the link itself is gone.
        QCOMPARE(written.type, mode_t(S_IFREG));
        QCOMPARE(written.mode, mode_t(0600));
        QCOMPARE(readFile(pendingPath()), PendingCodec::encode(presses));
        if (targetExists) {
            QCOMPARE(readFile(outside), QByteArray("not ours"));
            // The mode is compared too, since tightening permissions through the link would change
            // a file that belongs to someone else.
            QCOMPARE(entryAt(outside).mode, target.mode);
            QCOMPARE(entryAt(outside).inode, target.inode);
        } else {
            QVERIFY(!entryAt(outside).exists);
        }
        QVERIFY(pending.load().presses == presses);
    }

    // A file where the folder should be: the save says so and writes nothing.
    void failsWhereTheFolderCantBeMade() {
        // An ordinary file takes the name of the upper folder, so the folder below it can't be
        // made.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("state")), "a file"));
        const auto error = PendingFile(pendingPath()).save({start(monday)});
        QVERIFY(error);
        // Only part of the message is compared, unlike the fixed clauses of the reader.
        QVERIFY2(error->contains(QStringLiteral("is not a folder")), qPrintable(*error));
        // The file in the way keeps its content; it is not replaced by a folder.
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("state"))), QByteArray("a file"));
    }

    // ---- the lists cache ----

    // The service's shape: ids as strings, absent fields left out.
    void listsInTheServiceShape() {
        // The keys come out sorted, so the default stands before the list. The second project has
        // no favourite flag and leaves the field out, while the false of the third is written.
        QCOMPARE(
            QJsonDocument(projects().toJson()).toJson(QJsonDocument::Compact),
            QByteArray("{\"defaultProjectId\":\"12\",\"isProjectMandatory\":true,\"projects\":["
                       "{\"id\":\"12\",\"isFavorite\":true,\"name\":\"Website relaunch\"},"
                       "{\"id\":\"p-7\",\"name\":\"Support “Nord”\"},"
                       "{\"id\":\"3\",\"isFavorite\":false,\"name\":\"Intern\"}]}"));
        // No default category is set, so the field is missing instead of null.
        QCOMPARE(
            QJsonDocument(categories().toJson()).toJson(QJsonDocument::Compact),
            QByteArray("{\"categories\":[{\"id\":\"1\",\"name\":\"Development\"},"
                       "{\"id\":\"c-2\",\"name\":\"Meetings\"}],\"isCategoryMandatory\":false}"));
        // A default list has no projects field at all, which is not the same as an empty array.
        QCOMPARE(QJsonDocument(ProjectList{}.toJson()).toJson(QJsonDocument::Compact),
                 QByteArray("{}"));
    }

    // Through the file and the service's decoders, also for lists that came with
    // numbers for ids.
    void cachesLists_data() {
        QTest::addColumn<QByteArray>("projectsBody");
        QTest::addColumn<QByteArray>("categoriesBody");
        QTest::newRow("built") << QJsonDocument(projects().toJson()).toJson()
                               << QJsonDocument(categories().toJson()).toJson();
        // Ids may come as numbers and optional fields as null. 9007199254740993 is 2^53 + 1, the
        // first whole number a double can't hold; after saving and loading, the id must equal the
        // one first decoded.
        QTest::newRow("numeric ids")
            << QByteArray("{\"projects\":[{\"id\":5,\"name\":\"A\",\"isFavorite\":null}],"
                          "\"defaultProjectId\":5,\"isProjectMandatory\":false}")
            << QByteArray("{\"categories\":[{\"id\":9007199254740993,\"name\":\"B\"}],"
                          "\"defaultCategoryId\":null}");
        // An empty list and a missing one are separate rows because each has to come back as what
        // it was.
        QTest::newRow("empty lists")
            << QByteArray("{\"projects\":[]}") << QByteArray("{\"categories\":[]}");
        QTest::newRow("no lists") << QByteArray("{}") << QByteArray("{}");
    }

    void cachesLists() {
        QFETCH(QByteArray, projectsBody);
        QFETCH(QByteArray, categoriesBody);
        const auto p = ProjectList::decode(projectsBody);
        const auto c = CategoryList::decode(categoriesBody);
        // Both bodies must decode before anything is saved; otherwise the comparisons below would
        // set one absent list against another.
        QVERIFY(p && c);
        const ListsCache cache(listsPath());
        cache.save(p, c);
        // The cache gets the same private modes as the file of presses.
        QCOMPARE(entryAt(listsPath()).mode, mode_t(0600));
        QCOMPARE(entryAt(stateFolder()).mode, mode_t(0700));
        const ListsCache::Lists lists = cache.load();
        QVERIFY(lists.projects == p);
        QVERIFY(lists.categories == c);
        const auto top = QJsonDocument::fromJson(readFile(listsPath())).object();
        // QJsonObject gives its keys sorted, so the expected names are in that order and not in
        // the order of saving.
        QCOMPARE(top.keys(),
                 (QStringList{QStringLiteral("categories"), QStringLiteral("projects")}));
    }

    // Only fresh answers replace what is kept.
    void absentListKeepsTheOlder() {
        const ListsCache cache(listsPath());
        cache.save(projects(), categories());
        ProjectList fewer = projects();
        // One project less makes the new list differ from the one already kept.
        fewer.projects->removeLast();
        // No value means that no answer came for the categories, so those in the file have to
        // stay.
        cache.save(fewer, std::nullopt);
        QVERIFY(cache.load().projects == fewer);
        QVERIFY(cache.load().categories == categories());

        // An empty list is an answer and replaces the older one. Only an absent list keeps it.
        CategoryList none{QList<Category>{}, std::nullopt, true};
        cache.save(std::nullopt, none);
        QVERIFY(cache.load().projects == fewer);
        QVERIFY(cache.load().categories == none);

        const QByteArray text = readFile(listsPath());
        // With neither list given there is nothing new, and the file keeps its exact bytes.
        cache.save(std::nullopt, std::nullopt);
        QCOMPARE(readFile(listsPath()), text);

        // Only one list ever fetched: the other stays absent.
        const ListsCache other(m_dir->filePath(QStringLiteral("other/lists.json")));
        // A separate path, so that no projects from the steps above can be found.
        other.save(std::nullopt, categories());
        QCOMPARE(other.load().projects, std::nullopt);
        QVERIFY(other.load().categories == categories());
    }

    // A cache that can't be read is no cache; what reads of it is kept, and the
    // next answers replace it.
    void unreadableCacheIsEmpty_data() {
        // The two lists are decoded separately, so each has its own flag: an error in one need not
        // cost the other.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("projectsKept");
        QTest::addColumn<bool>("categoriesKept");
        const QByteArray p = QJsonDocument(projects().toJson()).toJson(QJsonDocument::Compact);
        const QByteArray c = QJsonDocument(categories().toJson()).toJson(QJsonDocument::Compact);
        QTest::newRow("garbage") << QByteArray("\x00\x01garbage", 9) << false << false;
        // Cut after 40 bytes, the text is no longer JSON, so nothing of it can be kept, not even
        // the part that came through.
        QTest::newRow("cut short") << ("{\"projects\":" + p).left(40) << false << false;
        QTest::newRow("array") << QByteArray("[]") << false << false;
        QTest::newRow("lists not objects")
            << QByteArray("{\"projects\":[],\"categories\":\"x\"}") << false << false;
        // The project has no name and so spoils its list, while the categories beside it are still
        // read.
        QTest::newRow("bad project")
            << "{\"projects\":{\"projects\":[{\"id\":1}]},\"categories\":" + c + '}' << false
            << true;
        // The reverse case: an array is no id, so the categories are dropped and the projects
        // kept.
        QTest::newRow("bad category")
            << "{\"projects\":" + p + ",\"categories\":{\"categories\":[{\"id\":[]}]}}" << true
            << false;
        // Both lists are valid and only spaces follow. The size alone, one byte over the limit,
        // makes the whole cache unreadable.
        QTest::newRow("too long") << ("{\"projects\":" + p + ",\"categories\":" + c + '}')
                                         .leftJustified(ListsCache::maxBytes + 1, ' ')
                                  << false << false;
    }

    void unreadableCacheIsEmpty() {
        QFETCH(QByteArray, content);
        QFETCH(bool, projectsKept);
        QFETCH(bool, categoriesKept);
        // The content is written directly, since the cache's own save would not produce it.
        QVERIFY(writeFile(listsPath(), content));
        const ListsCache cache(listsPath());
        const ListsCache::Lists lists = cache.load();
        QCOMPARE(lists.projects.has_value(), projectsKept);
        QCOMPARE(lists.categories.has_value(), categoriesKept);
        // Being present isn't enough: the list that is kept has to be complete and unchanged.
        if (projectsKept)
            QVERIFY(lists.projects == projects());
        if (categoriesKept)
            QVERIFY(lists.categories == categories());

        // Saving over the damaged file must work. The projects are replaced, and the categories
        // survive exactly when they could be read before.
        cache.save(projects(), std::nullopt);
        QVERIFY(cache.load().projects == projects());
        QCOMPARE(cache.load().categories.has_value(), categoriesKept);
    }

    void missingCacheIsEmpty() {
        // Loading has no error to report here, so a cache that is missing looks just like an
        // unreadable one: both lists are absent.
        const ListsCache::Lists lists = ListsCache(listsPath()).load();
        QCOMPARE(lists.projects, std::nullopt);
        QCOMPARE(lists.categories, std::nullopt);
    }

    // A link at the cache's path is replaced, like the pending file's.
    void cacheReplacesALink() {
        const QString outside = m_dir->filePath(QStringLiteral("outside.json"));
        QVERIFY(writeFile(outside, "not ours"));
        QVERIFY(QDir().mkpath(stateFolder()));
        // The link leads to a file with known content, so a write through it would show up in the
        // last comparison.
        QVERIFY(QFile::link(outside, listsPath()));
        ListsCache(listsPath()).save(projects(), categories());
        QCOMPARE(entryAt(listsPath()).type, mode_t(S_IFREG));
        QCOMPARE(readFile(outside), QByteArray("not ours"));
    }
};

QTEST_GUILESS_MAIN(TestPendingFile)
#include "tst_pending_file.moc"
