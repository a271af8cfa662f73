#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Tiklo's catalogue and Qt's own (standard buttons, errors) for the session's
// languages, as Qt reads them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
namespace Translations {

// Installs on `app` the catalogue of the first of `locale`'s languages that Tiklo
// has, else English (its plural forms), and Qt's catalogue of the same language.
// Returns that language ("de", "en").
QString install(QCoreApplication& app, const QLocale& locale = QLocale());

} // namespace Translations
