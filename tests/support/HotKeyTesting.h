#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTemporaryFile>
#include <QThread>
#include <cstdio>
#include <functional>
#include <unistd.h>

// Standard error into a file while it lives.
class StderrCapture {
public:
    StderrCapture() {
        (void)m_file.open();
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
    }
    QByteArray text() {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// What hot-key actions saw: the ids in the order they ran, and whether any ran off
// the main thread.
struct HotKeyRuns {
    QList<quint32> ids;
    bool offMainThread = false;

    std::function<void()> action(quint32 id) {
        return [this, id] {
            ids.append(id);
            offMainThread = offMainThread || QThread::currentThread() != qApp->thread();
        };
    }
};
