#pragma once

// Shared by the fuzz targets: a failed invariant aborts with its reason, so
// libFuzzer keeps the input as a crash.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what, const QString& detail) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

// Qt's warnings about what the input does wrong are expected; only fatal ones stop.
inline void quietQt() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "qFatal: %s\n", text.toUtf8().constData());
            std::abort();
        }
    });
}

// A folder of its own for a target that writes files each run: in memory where
// there is a place for it. Aborts when none can be made.
inline QTemporaryDir* scratchFolder(const char* name) {
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
    auto* folder = new QTemporaryDir(base + QStringLiteral("/tiklo-fuzz-") +
                                     QLatin1StringView(name) + QStringLiteral("-XXXXXX"));
    if (!folder->isValid())
        std::abort();
    return folder;
}

// A whole number that fits 64 bits, judged apart from JsonReader: integers the
// parser kept exact, or doubles without fraction inside the range.
inline std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const QVariant exact = v.toVariant();
    if (exact.typeId() == QMetaType::LongLong)
        return exact.toLongLong();
    const double d = v.toDouble();
    if (std::isfinite(d) && std::trunc(d) == d && d >= -0x1p63 && d < 0x1p63)
        return static_cast<qint64>(d);
    return std::nullopt;
}

} // namespace fuzz

#define FUZZ_CHECK(cond, detail)                                                                   \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::fail(__FILE__, __LINE__, #cond, (detail));                                     \
    } while (false)
