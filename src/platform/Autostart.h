#pragma once

#include <QString>
#include <QStringList>

// Opening at login through XDG autostart: <config home>/autostart/<app id>.desktop.
// Nothing is cached: every call looks at the files, so the answer is the real state
// even after a failed switch or a change made by the desktop's own tools.
class Autostart {
public:
    // `configHome` defaults to $XDG_CONFIG_HOME, else ~/.config; `systemDirs` to
    // $XDG_CONFIG_DIRS split on ':', else /etc/xdg. `program` is the executable the
    // entry starts (the running program's path in the app).
    Autostart(QString appId, QString program, QString configHome = {}, QStringList systemDirs = {});

    // Present (the user's file, else the first system folder's) and neither
    // Hidden=true nor X-GNOME-Autostart-enabled=false.
    bool isEnabled() const;
    // Switches it; an empty string on success, else one sentence a user can read
    // saying what went wrong (e.g. the folder is read-only), naming the path.
    QString setEnabled(bool on);
    QString filePath() const; // the user's file

private:
    QString folder() const;
    // The first system folder's entry, or an empty string when none has one.
    QString systemFilePath() const;
    QString entryText(bool hidden) const;
    QString write(bool hidden) const;
    QString remove() const;

    QString m_appId;
    QString m_program;
    QString m_configHome;
    QStringList m_systemDirs;
};
