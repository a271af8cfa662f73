#include "floating/KD7Colour.h"

#include "clock/Prefs.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

std::optional<KD7Colour> KD7Colour::fromRaw(QStringView raw) {
    if (raw == u"blue")
        return KD7Colour(blue);
    if (raw == u"white")
        return KD7Colour(white);
    return std::nullopt;
}

KD7Colour KD7Colour::current(const UserDefaults& defaults) {
    // An unset or unknown option gives blue here, whereas fromRaw() returns nothing for an unknown
    // name.
    return defaults.stringValue(Prefs::kd7Colour) == u"white" ? KD7Colour(white) : KD7Colour(blue);
}

QString KD7Colour::rawValue() const {
    return m_value == white ? QStringLiteral("white") : QStringLiteral("blue");
}

QString KD7Colour::title() const {
    if (m_value == white)
        //: Colour of the KD-7 style's lit segments, a choice in the settings
        return QCoreApplication::translate("KD7Colour", "White");
    //: Colour of the KD-7 style's lit segments, a choice in the settings
    return QCoreApplication::translate("KD7Colour", "Blue");
}

QColor KD7Colour::lit() const {
    // fromRgbF takes parts from 0 to 1, so 238 of 255 becomes about 0.933.
    if (m_value == white)
        return QColor::fromRgbF(238 / 255.0f, 244 / 255.0f, 1.0f);
    return QColor::fromRgbF(63 / 255.0f, 208 / 255.0f, 1.0f);
}
