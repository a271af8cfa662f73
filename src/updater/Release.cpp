/*
 * Turns the feed's JSON into a Release, and an UpdateError into the sentence the user reads.
 * Decoding takes place in a lambda handed to JsonReader, and a missing build is reported through
 * fail on that reader. The sentences are translated when they are asked for, except for `other`,
 * whose detail is passed through as it came.
 */
#include "updater/Release.h"

#include "service/JsonReader.h"

#include <QCoreApplication>

std::optional<Release> Release::decode(const QByteArray& body) {
    return JsonReader::decodeObject<Release>(body, [](JsonReader& in) {
        Release r;
        r.version = in.requiredText(QStringLiteral("version"));
        const auto build = in.integer(QStringLiteral("build"));
        if (!build)
            in.fail(QStringLiteral("build is missing"));
        // The 0 only fills the field after fail has been called. A feed that states a build of 0
        // does not fail here.
        r.build = build.value_or(0);
        r.file = in.requiredText(QStringLiteral("file"));
        r.size = in.integer(QStringLiteral("size"));
        r.signature = in.requiredText(QStringLiteral("signature"));
        r.notes = in.text(QStringLiteral("notes"));
        return r;
    });
}

QString UpdateError::description() const {
    switch (m_kind) {
    case Kind::notWritable:
        //: %1 is the folder that holds Tiklo
        return QCoreApplication::translate("UpdateError",
                                           "Tiklo can’t replace itself in “%1”. Please install "
                                           "the new version by hand.")
            .arg(m_detail);
    case Kind::badResponse:
        return QCoreApplication::translate("UpdateError",
                                           "The update server didn’t answer as expected.");
    case Kind::badSignature:
        return QCoreApplication::translate(
            "UpdateError", "The download isn’t signed by the publisher, so it wasn’t installed.");
    case Kind::wrongApp:
        return QCoreApplication::translate("UpdateError", "The download doesn’t contain Tiklo.");
    case Kind::notNewer:
        return QCoreApplication::translate("UpdateError",
                                           "The download isn’t newer than this version.");
    case Kind::other:
        return m_detail;
    }
    // Reached only by a value outside the enum, since each kind returns above.
    return m_detail;
}
