#pragma once

#include <QCoroTask>
#include <QString>

struct UnpackResult {
    enum class Outcome { ok, refused, failed };
    Outcome outcome = Outcome::ok;
    // For `failed`: one sentence a user can read, naming the path and the system's
    // reason (the disk is full, the file is too large). For `refused`: why the archive
    // was turned down, for tests and logs only.
    QString detail;
    bool ok() const { return outcome == Outcome::ok; }
};

// Unpacking a downloaded release. Only zip is read, through its central directory
// (the only place a zip keeps file modes and links), so a cut download has no
// directory and is refused before anything is written. Every entry is created below
// `target` through descriptors opened without following links, so nothing the
// archive makes (a link to elsewhere, a link to a folder of its own) can redirect a
// later entry. Refused, at the first offending entry: absolute names, `..` anywhere
// in a name, empty names, hard links, devices, fifos and sockets, links that are
// absolute or lead above `target`, a name that already exists, and archives over the
// limits. Files keep only whether they are executable (0755, else 0644); folders are
// 0755; ownership is never set.
namespace BundleArchive {

struct Limits {
    qint64 maxUnpackedBytes = qint64(1) << 30; // counted as written, not as declared
    qint64 maxEntries = 100000;
};

// Unpacks the zip at `archive` into the existing folder `target`. Blocks: call it off
// the main thread. What it wrote before a refusal or failure stays in `target`.
UnpackResult unpack(const QString& archive, const QString& target, Limits limits = {});

// The same on a thread of its own; resumes on the caller's thread. The worker keeps
// copies of its inputs, so the caller may go away meanwhile (the unpacking then still
// runs to its end).
QCoro::Task<UnpackResult> unpackInBackground(QString archive, QString target, Limits limits = {});

} // namespace BundleArchive
