/*
 * Loads Tiklo's catalogue first, then picks Qt's to match the language found, so standard buttons
 * don't differ from the rest of the window.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString catalogues = QStringLiteral(":/i18n");
const QString english = QStringLiteral("en");

// "de" of ":/i18n/tiklo_de.qm".
QString languageOf(const QTranslator& translator) {
    // Cuts at the first underscore, so a name like "tiklo_pt_BR" would give "pt_BR".
    const QString name = QFileInfo(translator.filePath()).completeBaseName();
    return name.mid(name.indexOf(u'_') + 1);
}

} // namespace

QString Translations::install(QCoreApplication& app, const QLocale& locale) {
    auto* tiklo = new QTranslator(&app);
    // English texts are in the code; its catalogue holds only the plural forms.
    if (!tiklo->load(locale, QStringLiteral("tiklo"), QStringLiteral("_"), catalogues) &&
        !tiklo->load(QStringLiteral("tiklo_en"), catalogues)) {
        delete tiklo;
        return english;
    }
    QCoreApplication::installTranslator(tiklo);
    const QString language = languageOf(*tiklo);
    // Qt's source texts are English already.
    if (language == english)
        return language;

    // Owned by the application once loaded, as an installed translator must outlive its use.
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_") + language,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return language;
}
