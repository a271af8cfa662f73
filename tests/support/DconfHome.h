#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A private home for dconf: its database and runtime files in a temporary folder, and
// GSettings writing through dconf. Made before GLib caches the folders (first thing in
// main, before the application object).
class DconfHome {
public:
    DconfHome() {
        if (!m_home.isValid())
            return;
        QDir(m_home.path()).mkpath(QStringLiteral("config"));
        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_home.filePath(QStringLiteral("run"))));
        qputenv("GSETTINGS_BACKEND", "dconf");
    }
    bool isValid() const { return m_home.isValid(); }

private:
    QTemporaryDir m_home;
};
