// The update feed's entry: it decodes exactly when the body is a JSON object with
// version, file and signature as strings, build as a whole number, and size (a
// whole number) and notes (a string) absent, null or of their type; and then it
// holds exactly those values.

#include "FuzzSupport.h"
#include "service/JsonReader.h"
#include "updater/Release.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <cmath>

namespace {

using fuzz::wholeNumber;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Release> release = Release::decode(body);
    const std::optional<QJsonObject> top = JsonReader::parseObject(body);
    if (!top) {
        FUZZ_CHECK(!release, QStringLiteral("a release from a body that is no object"));
        return 0;
    }
    const QJsonObject& o = *top;
    bool ok = true;
    auto required = [&](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        ok = ok && v.isString();
        return v.toString();
    };
    Release want;
    want.version = required("version");
    want.file = required("file");
    want.signature = required("signature");
    const auto build = wholeNumber(o.value(QLatin1String("build")));
    ok = ok && build;
    want.build = build.value_or(0);
    const QJsonValue size_ = o.value(QLatin1String("size"));
    if (!size_.isUndefined() && !size_.isNull()) {
        want.size = wholeNumber(size_);
        ok = ok && want.size;
    }
    const QJsonValue notes = o.value(QLatin1String("notes"));
    if (!notes.isUndefined() && !notes.isNull()) {
        ok = ok && notes.isString();
        want.notes = notes.toString();
    }
    FUZZ_CHECK(release.has_value() == ok,
               QStringLiteral("decoded: %1, rules say %2").arg(release.has_value()).arg(ok));
    if (release)
        FUZZ_CHECK(*release == want, QStringLiteral("other values"));
    return 0;
}
