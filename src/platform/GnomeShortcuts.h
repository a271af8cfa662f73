#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

struct _GSettingsSchema;
struct _GSettingsSchemaSource;

// GNOME's custom keyboard shortcuts (Settings › Keyboard › Custom Shortcuts), where
// gnome-settings-daemon runs an entry's command when its keys are pressed, whichever
// window is in front. They live in GSettings: the list of entry paths under
// `org.gnome.settings-daemon.plugins.media-keys custom-keybindings`, and at each path
// the relocatable `…media-keys.custom-keybinding` with `name`, `command` and `binding`.
//
// Our entries live at paths named after the app id (`…/custom-keybindings/<app id>-<id>/`),
// so the development build keeps its own. Nobody else's entry is ever changed, moved or
// removed. Each entry runs `<program> --action <action>`, quoted for GLib's shell-like
// parsing. Where the schemas are not installed, nothing is touched and `problem` says so.
class GnomeShortcuts {
    Q_DECLARE_TR_FUNCTIONS(GnomeShortcuts)
public:
    struct Shortcut {
        QString id;      // letters, digits and '-': the end of the entry's path
        QString name;    // what GNOME's keyboard settings list
        QString action;  // one of `tiklo --action`'s names
        QString binding; // as mutter reads it: "0xc3" (a key code), "<Super>F5"
    };

    static constexpr const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* entrySchema =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr const char* listKey = "custom-keybindings";
    static constexpr const char* entriesPath =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

    // `program` is what the entries run (the running program's path in the app).
    // `schemaDirectory` holds the compiled schemas to use; empty: the system's.
    GnomeShortcuts(QString appId, QString program, const QString& schemaDirectory = {});
    ~GnomeShortcuts();
    GnomeShortcuts(const GnomeShortcuts&) = delete;
    GnomeShortcuts& operator=(const GnomeShortcuts&) = delete;

    // Whether both schemas are installed (with the keys we write).
    bool isAvailable() const { return m_list && m_entry; }
    // Why the last step failed, or why nothing can be done here; empty otherwise.
    QString problem() const { return m_problem; }

    // Makes `shortcuts` our entries: each entry is written (the command again when it
    // is stale, name and binding where the entry is new, so a key the user chose in
    // GNOME's settings stays) before its path joins the end of the list; entries of
    // ours not among them go. False, with `problem`, when nothing could be written.
    bool add(const QList<Shortcut>& shortcuts);
    // Takes our paths out of the list and resets our entries' keys.
    bool remove();

    // The paths of ours in the list, in its order.
    QStringList ourPaths() const;
    QString pathOf(const QString& id) const;
    // `<program> --action <action>`, each quoted so GLib's parser gives them back as they are.
    QString commandOf(const QString& action) const;

private:
    bool usable();

    QString m_appId;
    QString m_program;
    _GSettingsSchemaSource* m_source = nullptr;
    _GSettingsSchema* m_list = nullptr;
    _GSettingsSchema* m_entry = nullptr;
    QString m_missing; // why the schemas can't be used
    QString m_problem;
};
