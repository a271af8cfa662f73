#pragma once

#include "clock/PendingPress.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <optional>

// The presses kept while the service can't be reached, in one file readable by the
// user alone. Errors are short clauses about the file for a notice to quote, lower
// case and without a full stop ("it is larger than 64 KiB").
class PendingFile {
    // The clauses of the kept presses and the other state files share this context.
    Q_DECLARE_TR_FUNCTIONS(PendingFile)

public:
    explicit PendingFile(QString path) : m_path(std::move(path)) {}

    // $XDG_STATE_HOME/<options folder>/pending.json
    static QString standardPath();
    // A longer file is refused unread.
    static constexpr qint64 maxBytes = 64 * 1024;

    const QString& path() const { return m_path; }
    // Where a file that can't be read is moved, so it is kept but not read again.
    QString badPath() const { return m_path + QStringLiteral(".bad"); }

    struct Loaded {
        QList<PendingPress> presses;
        std::optional<QString> error; // the file was there but is not a list of presses
    };
    // No file is no presses. A file that can't be read or decoded gives no presses and
    // why, and is moved to badPath() (replacing an older one).
    Loaded load() const;

    // Replaces the file at once (written beside it, then renamed), mode 0600 from
    // the start; no presses removes it. A link at the path is replaced, never written
    // through. Presses the reader would refuse are not written.
    std::optional<QString> save(const QList<PendingPress>& presses) const;

private:
    QString m_path;
};

// Small files of the user's own in the state folder: the pending presses and the
// lists cache.
namespace StateFile {

// $XDG_STATE_HOME/<options folder>, with $HOME/.local/state where the variable is
// unset or not absolute.
QString folder();

struct Read {
    bool exists = false;          // false: no file (nothing else is set)
    QByteArray text;              // when it was read
    std::optional<QString> error; // it is there but can't be read, or is too long
};
// A regular file of at most maxBytes, read through its path.
Read read(const QString& path, qint64 maxBytes);

// Writes `text` to `path` as a file of mode 0600 that replaces the old one in one
// rename; the folders it needs are made 0700. A link at `path` is removed first.
std::optional<QString> writePrivately(const QString& path, const QByteArray& text);

// Removes the file (or a link) at `path`; none there is no error.
std::optional<QString> remove(const QString& path);

} // namespace StateFile
