// The clock dialogs as a screen reader meets them through Qt Accessibility: every
// title, text and control readable with a role and a name, and the dialogs
// answered by pressing their buttons through the accessibility interface.
#include "DialogDriver.h"
#include "dialogs/BackdateDialog.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"

#include <QAccessible>
#include <QTest>

namespace {

// Each test starts a dialog function that returns a coroutine task, fetches the panel's
// accessibility interface, flattens the tree below it into role and name pairs, and compares these
// with the expected texts. It then presses a button by its name and waits on the task for the
// answer. The order matters: the panel exists only once the task has been started, and the answer
// only after the press. Host and driver are shared by the helpers and made anew for each test.
struct Node {
    QAccessible::Role role;
    QString name;
    bool operator==(const Node&) const = default;
};

// Every named object under `root`, depth first.
void collect(QAccessibleInterface* root, QList<Node>& out) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // An invisible object is skipped with its whole subtree, so a hidden section adds nothing
        // to the list even if its children have names.
        if (!child || child->state().invisible)
            continue;
        if (!child->text(QAccessible::Name).isEmpty())
            out << Node{child->role(), child->text(QAccessible::Name)};
        // The descent also goes through unnamed objects; otherwise controls inside a plain
        // container would be missed.
        collect(child, out);
    }
}

// The first object under `root` with this name (and role, when given).
QAccessibleInterface* findNamed(QAccessibleInterface* root, const QString& name,
                                QAccessible::Role role = QAccessible::NoRole) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child || child->state().invisible)
            continue;
        // A child is tested before its own descendants, so with equal names the outer or earlier
        // one wins. Pass a role where a label and its field share a name.
        if (child->text(QAccessible::Name) == name &&
            (role == QAccessible::NoRole || child->role() == role))
            return child;
        if (QAccessibleInterface* found = findNamed(child, name, role))
            return found;
    }
    return nullptr;
}

QDateTime berlin(int h, int m) {
    // The time is in the local zone of the process, so berlin(9, 30) is 09:30 on whatever clock
    // the test machine uses.
    return QDateTime(QDate(2026, 12, 16), QTime(h, m), Qt::LocalTime);
}

ProjectList oneProject() {
    ProjectList list;
    list.projects =
        QList<Project>{{FlexID(QStringLiteral("101")), QStringLiteral("Internal"), std::nullopt}};
    // The default is the id of the only project, which is why the stop form can be saved with 101
    // without a project being picked.
    list.defaultProjectId = FlexID(QStringLiteral("101"));
    return list;
}

// Runs the event loop until the task is ready, for as long as qWaitFor's default timeout allows.
// An empty result means the dialog gave no answer in time. T can be an optional itself, so callers
// check two levels: the outer for "answered", the inner for what was answered.
template <typename T> std::optional<T> resultOf(QCoro::Task<T>& task) {
    if (!QTest::qWaitFor([&] { return task.isReady(); }))
        return std::nullopt;
    return QCoro::waitFor(task);
}

} // namespace

class TestDialogAccessibility : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DialogHost> host;
    // Built from *host, so it is created after the host and released before it.
    std::unique_ptr<DialogDriver> driver;

    // The open dialog as an accessibility client sees it.
    QAccessibleInterface* openDialog() {
        // Call this after the dialog's task has started. Null means that no panel came up, and the
        // tests check for it before reading.
        QQuickWindow* panel = driver->waitForPanel();
        if (!panel)
            return nullptr;
        // Offscreen no bridge announces a screen reader; say it as the bridge would.
        QAccessible::setActive(true);
        // Qt's accessibility cache owns the interface; callers must not delete it.
        return QAccessible::queryAccessibleInterface(panel);
    }
    // The list is a snapshot. After a press that changes the dialog, read it again.
    QList<Node> read(QAccessibleInterface* dialog) {
        QList<Node> nodes;
        collect(dialog, nodes);
        return nodes;
    }
    // Takes the first object with the name, whatever its role. True says only that the action was
    // sent, not that the dialog has answered, so tests go on to wait for the task or for a changed
    // text.
    bool press(QAccessibleInterface* dialog, const QString& name) {
        QAccessibleInterface* button = findNamed(dialog, name);
        if (!button || !button->actionInterface())
            return false;
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

private slots:
    void init() {
        host = std::make_unique<DialogHost>();
        driver = std::make_unique<DialogDriver>(*host);
    }
    void cleanup() {
        // A test that failed halfway leaves its panel open; closing it here lets the wait below
        // succeed and keeps it out of the next test.
        if (QQuickWindow* panel = host->openPanel())
            panel->close();
        QVERIFY(driver->waitForClosed());
        // Carries out pending deleteLater() calls now, while host and driver still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        driver.reset();
        host.reset();
    }

    void theStopFormReadsAndSaves() {
        // 3900 seconds are one hour (3600) and 300 seconds, that is 5 minutes, hence "1:05 h"
        // below.
        auto task = StopDialog::run(*host, 3900, oneProject(), std::nullopt);
        QAccessibleInterface* dialog = openDialog();
        QVERIFY(dialog);
        const QList<Node> nodes = read(dialog);
        for (const Node& expected : {
                 Node{QAccessible::Heading, "Stop and save?"},
                 Node{QAccessible::StaticText, "This session: 1:05 h worked."},
                 Node{QAccessible::StaticText, "Project"},
                 Node{QAccessible::Button, "Project: Internal"},
                 Node{QAccessible::EditableText, "Note"},
                 Node{QAccessible::Button, "Cancel"},
                 Node{QAccessible::Button, "Stop and save"},
             })
            QVERIFY2(nodes.contains(expected), qPrintable(expected.name));
        // The field, not its label of the same name.
        QAccessibleInterface* note = findNamed(dialog, "Note", QAccessible::EditableText);
        QVERIFY(note);
        // The note field has the focus as soon as the form opens, without any key or click.
        QVERIFY(note->state().focused);

        QVERIFY(press(dialog, "Stop and save"));
        const auto request = resultOf(task);
        // The first check is that the task finished, the second that it returned a request.
        QVERIFY(request && *request);
        QCOMPARE((*request)->projectId, std::optional<qint64>(101));
    }

    void theBreakRegulationQuestionReadsItsWarning() {
        BreakRegulationInfo info;
        // With no remedy the dialog explains and can only be cancelled; the two missing buttons
        // are checked below.
        info.hasNoRemedy = true;
        info.obligatory = true;
        auto task = StopDialog::breakRegulation(*host, info);
        QAccessibleInterface* dialog = openDialog();
        QVERIFY(dialog);
        const QList<Node> nodes = read(dialog);
        QVERIFY(nodes.contains(Node{QAccessible::Heading, "Break regulation"}));
        QVERIFY(nodes.contains(Node{QAccessible::StaticText,
                                    "This session doesn’t meet your company’s break regulation."}));
        QVERIFY(nodes.contains(Node{QAccessible::StaticText,
                                    "This can’t be fixed automatically. The clock keeps running "
                                    "– please correct it in Timebutler."}));
        // No role is given, so nothing visible of any kind may carry this name.
        QVERIFY(!findNamed(dialog, "Apply correction"));
        QVERIFY(!findNamed(dialog, "Save unchanged"));
        QVERIFY(press(dialog, "Cancel"));
        const auto answer = resultOf(task);
        QVERIFY(answer);
        // Cancelling yields an answer that holds no string. That differs from an empty `answer`,
        // which would mean the task never finished.
        QCOMPARE(*answer, std::optional<QString>());
    }

    void theDiscardConfirmationIsPressedThroughAccessibility() {
        auto task = StopDialog::confirmDiscard(*host, 3900);
        QAccessibleInterface* dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(read(dialog).contains(
            Node{QAccessible::StaticText, "1:05 h will not be saved. This can’t be undone."}));
        QVERIFY(press(dialog, "Discard"));
        const auto discard = resultOf(task);
        QVERIFY(discard);
        QVERIFY(*discard);
    }

    void theBackdateFormReadsItsPresetsAndAdds() {
        auto task = BackdateDialog::run(*host, berlin(9, 30), true, std::nullopt, std::nullopt);
        QAccessibleInterface* dialog = openDialog();
        QVERIFY(dialog);
        QList<Node> nodes = read(dialog);
        // Before anything is pressed the form already proposes one hour: 09:30 less 1:00 gives
        // 08:30.
        for (const Node& expected : {
                 Node{QAccessible::Heading, "Forgot to clock in?"},
                 Node{QAccessible::StaticText,
                      "Your clock started at 09:30. The time before is saved as its own entry."},
                 Node{QAccessible::RadioButton, "2 h"},
                 Node{QAccessible::EditableText, "At"},
                 Node{QAccessible::StaticText, "Adds 08:30 – 09:30  ·  1:00 h"},
                 Node{QAccessible::Button, "Add time"},
             })
            QVERIFY2(nodes.contains(expected), qPrintable(expected.name));

        QVERIFY(press(dialog, "2 h"));
        // The text may change only after further events, so each retry reads the whole tree anew.
        QTRY_VERIFY(
            read(dialog).contains(Node{QAccessible::StaticText, "Adds 07:30 – 09:30  ·  2:00 h"}));
        QVERIFY(findNamed(dialog, "2 h")->state().checked);
        QVERIFY(press(dialog, "Add time"));
        const auto choice = resultOf(task);
        QVERIFY(choice && *choice);
        // The preset counts back from the clock's start: 09:30 less 2 hours is 07:30.
        QCOMPARE((*choice)->start, berlin(7, 30));
    }
};

QTEST_MAIN(TestDialogAccessibility)
#include "tst_dialog_accessibility.moc"
