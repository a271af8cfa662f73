#include "platform/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// XDG paths must be absolute; anything else in the variables is ignored.
QString defaultConfigHome() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList defaultSystemDirs() {
    QStringList dirs;
    const QStringList listed =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    for (const QString& dir : listed) {
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    }
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    return dirs;
}

// A string value of a desktop file: backslash and control characters escaped.
QString escapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

// The program as the one argument of an Exec line. An argument with a reserved
// character goes in double quotes, where ", `, $ and \ take a backslash; % is
// doubled so it is no field code. Reading the file undoes the value escapes first,
// so they are applied last (a literal $ ends up as \\$ in the file).
QString execArgument(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = program;
    const bool quote =
        std::any_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); });
    if (quote) {
        arg = QStringLiteral("\"");
        for (const QChar c : program) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                arg += u'\\';
            arg += c;
        }
        arg += u'"';
    }
    arg.replace(u'%', QStringLiteral("%%"));
    return escapeValue(arg);
}

// Whether the entry at `path` is switched on: nothing when there is no readable
// file. Only the [Desktop Entry] group counts; booleans are exactly "true" or
// "false", anything else leaves the key unset.
std::optional<bool> readEnabled(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inEntry = false;
    bool hidden = false;
    bool gnomeEnabled = true;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntry || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (value != "true" && value != "false")
            continue;
        if (key == "Hidden")
            hidden = value == "true";
        else if (key == "X-GNOME-Autostart-enabled")
            gnomeEnabled = value == "true";
    }
    return !hidden && gnomeEnabled;
}

QString lowerFirst(QString reason) {
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

QString readOnlyFolder(const QString& dir) {
    //: %1 is a folder's path
    return QCoreApplication::translate("Autostart", "The folder “%1” is read-only.")
        .arg(QDir::toNativeSeparators(dir));
}

QString isAFolder(const QString& path) {
    //: %1 is the path of the login entry's file
    return QCoreApplication::translate("Autostart", "“%1” is a folder, not a file.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

Autostart::Autostart(QString appId, QString program, QString configHome, QStringList systemDirs)
    : m_appId(std::move(appId)), m_program(std::move(program)),
      m_configHome(configHome.isEmpty() ? defaultConfigHome() : std::move(configHome)),
      m_systemDirs(systemDirs.isEmpty() ? defaultSystemDirs() : std::move(systemDirs)) {}

QString Autostart::folder() const {
    return m_configHome + QStringLiteral("/autostart");
}

QString Autostart::filePath() const {
    return folder() + u'/' + m_appId + QStringLiteral(".desktop");
}

QString Autostart::systemFilePath() const {
    for (const QString& dir : m_systemDirs) {
        const QString path =
            dir + QStringLiteral("/autostart/") + m_appId + QStringLiteral(".desktop");
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool Autostart::isEnabled() const {
    if (const auto user = readEnabled(filePath()))
        return *user;
    const QString system = systemFilePath();
    return !system.isEmpty() && readEnabled(system).value_or(false);
}

QString Autostart::setEnabled(bool on) {
    // Removing our file would bring a system-wide entry back, so that one is
    // switched off by an entry of the user's own that hides it.
    if (on || !systemFilePath().isEmpty())
        return write(!on);
    return remove();
}

QString Autostart::entryText(bool hidden) const {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tiklo\n"
                                  "Comment=Personal time clock\n");
    // --login: started by the desktop as the session begins, not by the user.
    text += QStringLiteral("Exec=") + execArgument(m_program) + QStringLiteral(" --login\n");
    text += QStringLiteral("Icon=") + escapeValue(m_appId) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    // Both ways of switching an entry off, so every desktop reads it the same.
    if (hidden)
        text += QStringLiteral("X-GNOME-Autostart-enabled=false\nHidden=true\n");
    else
        text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text;
}

QString Autostart::write(bool hidden) const {
    const QString dir = folder();
    const QString path = filePath();
    if (!QFileInfo(dir).isDir()) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(dir).toStdString(), error);
        if (error)
            //: %1 is a folder's path, %2 the system's reason, starting lower-case
            return QCoreApplication::translate("Autostart", "The folder “%1” can't be created: %2.")
                .arg(QDir::toNativeSeparators(dir),
                     lowerFirst(QString::fromLocal8Bit(error.message().c_str())));
    }
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return isAFolder(path);
    if (!QFileInfo(dir).isWritable())
        return readOnlyFolder(dir);
    // Saving through a link would overwrite whatever it points at (perhaps the
    // installed application's entry); the entry becomes a file of its own instead.
    if (info.isSymLink()) {
        QFile link(path);
        if (!link.remove())
            //: %1 is a file's path, %2 the system's reason, starting lower-case
            return QCoreApplication::translate("Autostart", "“%1” can't be replaced: %2.")
                .arg(QDir::toNativeSeparators(path), lowerFirst(link.errorString()));
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(entryText(hidden).toUtf8());
        if (file.commit())
            return {};
    }
    //: %1 is a file's path, %2 the system's reason, starting lower-case
    return QCoreApplication::translate("Autostart", "“%1” can't be written: %2.")
        .arg(QDir::toNativeSeparators(path), lowerFirst(file.errorString()));
}

QString Autostart::remove() const {
    const QString path = filePath();
    const QFileInfo info(path);
    // A folder in our file's place starts nothing, so there is nothing to switch off.
    if (!info.isSymLink() && !info.isFile())
        return {};
    if (!QFileInfo(folder()).isWritable())
        return readOnlyFolder(folder());
    QFile file(path);
    if (!file.remove())
        //: %1 is a file's path, %2 the system's reason, starting lower-case
        return QCoreApplication::translate("Autostart", "“%1” can't be removed: %2.")
            .arg(QDir::toNativeSeparators(path), lowerFirst(file.errorString()));
    return {};
}
