// Tiklo in German, as a user whose session speaks it sees it: the launched app against
// the simulator, its tray menu, stop form and settings read through the names a
// screen reader gets. Every other test reads English (the suite pins the language).
#include "FlowFixture.h"
#include "app/Translations.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "menubar/StatusItemController.h"
#include "menubar/TrayMenu.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsWindow.h"

#include <QAccessible>
#include <QMenu>
#include <QQuickWindow>
#include <QTest>

namespace {

// The names a screen reader finds below `node` for the visible objects of `roles`, in
// order.
QStringList names(QAccessibleInterface* node, const QList<QAccessible::Role>& roles) {
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        if (roles.contains(child->role()))
            out << child->text(QAccessible::Name);
        out << names(child, roles);
    }
    return out;
}

const QList<QAccessible::Role> controls{QAccessible::Button,      QAccessible::CheckBox,
                                        QAccessible::RadioButton, QAccessible::EditableText,
                                        QAccessible::ComboBox,    QAccessible::Heading};

// Whether every one of `wanted` is among `names`; says which are missing.
bool hasAll(const QStringList& names, const QStringList& wanted) {
    QStringList missing;
    for (const QString& name : wanted)
        if (!names.contains(name))
            missing << name;
    if (!missing.isEmpty())
        qWarning().noquote() << "missing:" << missing << "\nread:" << names;
    return missing.isEmpty();
}

} // namespace

class TestGerman : public QObject {
    Q_OBJECT

    std::unique_ptr<FlowFixture> f;

private slots:
    void initTestCase() {
        QCOMPARE(Translations::install(*QCoreApplication::instance(),
                                       QLocale(QLocale::German, QLocale::Germany)),
                 QStringLiteral("de"));
        // Offscreen no bridge announces a screen reader; say it as the bridge would.
        QAccessible::setActive(true);
    }
    void init() { f = std::make_unique<FlowFixture>(berlin(10, 5)); }
    void cleanup() { f.reset(); }

    void theTrayMenuWhileTheClockRuns() {
        f->sim->setRunning(f->ms(berlin(9, 0)));
        f->launch();
        TrayMenu& tray = *f->controller->statusItem()->trayMenu();
        tray.popup(QPoint(100, 100));
        QTRY_VERIFY(tray.isOpen());
        QStringList items;
        for (const QAction* action : tray.menu()->actions())
            if (!action->isSeparator() && action->isVisible())
                items << QAccessible::queryAccessibleInterface(tray.menu())
                             ->child(int(tray.menu()->actions().indexOf(action)))
                             ->text(QAccessible::Name);
        QVERIFY(hasAll(items, {"Eingestempelt · 1:05 h seit 09:00", "Stempeluhr-Steuerung",
                               "Einstempeln vergessen…", "Sitzung verwerfen…", "Schwebende Uhr",
                               "Zeit in der Leiste", "Timebutler öffnen", "Einstellungen…",
                               "Tiklo beenden"}));
        tray.menu()->close();
    }

    void theStopForm() {
        f->sim->setRunning(f->ms(berlin(9, 0)));
        f->defaults->defaults().setValue(Prefs::confirmStop, true);
        f->launch();
        f->controller->stop();
        QQuickWindow* panel = f->dialog->waitForPanel();
        QVERIFY(panel);
        const QStringList read = names(QAccessible::queryAccessibleInterface(panel), controls);
        QVERIFY(hasAll(read, {"Stoppen und speichern?", "Abbrechen", "Stoppen und speichern"}));
        QVERIFY(f->dialog->press(QStringLiteral("Abbrechen")));
        QVERIFY(f->dialog->waitForClosed());
    }

    void theSettings() {
        f->launch();
        f->controller->openSettings();
        SettingsWindow* settings = f->controller->settingsWindow();
        QVERIFY(settings);
        QTRY_VERIFY(settings->isVisible());
        const QStringList read =
            names(QAccessible::queryAccessibleInterface(settings->window()), controls);
        QVERIFY(hasAll(read, {"Schließen", "Schwebende Uhr anzeigen", "Laufende Zeit in der Leiste",
                              "Bei der Anmeldung öffnen", "Nicht am Platz", "15 Minuten",
                              "Ans Einstempeln erinnern"}));
        // Nothing a screen reader reads is left in English.
        for (const char* english : {"Close", "Show floating timer", "Open at login"})
            QVERIFY2(!read.contains(QString::fromUtf8(english)), english);
    }
};

QTEST_MAIN(TestGerman)
#include "tst_german.moc"
