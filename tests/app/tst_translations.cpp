// Which catalogue the app loads for the session's languages, and that English keeps
// its plural forms wherever no other catalogue is found.
#include "app/Translations.h"

#include <QCoreApplication>
#include <QTest>

namespace {

QString takenByAnother(int keys) {
    return QCoreApplication::translate("HotKeys", "%1 is taken by another program", "", keys)
        .arg(QStringLiteral("F17"));
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // Installed in this order, each on top of the last: the last one answers first.
    void languagesInTurn() {
        auto& app = *QCoreApplication::instance();
        // No catalogue for French: English, whose plurals then read right.
        QCOMPARE(Translations::install(app, QLocale(QLocale::French, QLocale::France)),
                 QStringLiteral("en"));
        QCOMPARE(takenByAnother(1), QStringLiteral("F17 is taken by another program"));
        QCOMPARE(takenByAnother(2), QStringLiteral("F17 are taken by another program"));

        // Austrian German finds the German catalogue, and Qt's own comes along.
        QCOMPARE(Translations::install(app, QLocale(QLocale::German, QLocale::Austria)),
                 QStringLiteral("de"));
        QCOMPARE(QCoreApplication::translate("StatusMenu", "Quit Tiklo"),
                 QStringLiteral("Tiklo beenden"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Abbrechen"));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
