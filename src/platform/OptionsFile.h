#pragma once

#include <QByteArrayView>
#include <QSettings>
#include <optional>

// The options file's format: the INI text QSettings::IniFormat writes, read by a
// reader of our own that only ever makes text. Qt's own reader turns "@Variant(…)"
// values back into serialised objects, and a list there claiming billions of
// elements makes it reserve gigabytes: a damaged or hostile file could stop Tiklo
// at start. Tiklo stores only text, numbers and switches, so such values read as
// absent. Writing goes through Qt's INI writer, so the file stays what it was.
namespace OptionsFile {

// The format to open the options file with (registered on first use).
QSettings::Format format();

// The values in `text`: strings, lists of strings (a value with unquoted commas),
// byte arrays ("@ByteArray(…)"); "@@" at the start stands for one "@". Keys are
// "section/key", with "General" standing for no section. Any other "@" form is
// left out.
QSettings::SettingsMap parse(QByteArrayView text);

// `map` as QSettings::IniFormat writes it; nothing when it cannot be written.
std::optional<QByteArray> write(const QSettings::SettingsMap& map);

} // namespace OptionsFile
