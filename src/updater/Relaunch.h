#pragma once

#include <QString>

// Starting the new version once this one has quit: a shell in a session of its own
// waits for our process to be gone, then runs the bundle's program in its place.
namespace Relaunch {

// The shell script; the bundle's path comes as its first argument, never as text.
QString script(qint64 pid);

// Starts the script for `bundlePath` to wait for `pid`: /bin/sh in a new session, with
// stdin, stdout and stderr on /dev/null, no other descriptor of ours, signals at their
// defaults and our environment. Reaped when it ends, should we outlive it. An empty
// string on success, else one sentence saying why it could not start.
QString start(const QString& bundlePath, qint64 pid);

} // namespace Relaunch
