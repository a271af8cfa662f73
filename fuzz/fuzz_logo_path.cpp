// Path text as the logo's artwork is read: whatever the text, the path has no
// more elements than the text has characters, every coordinate is finite and
// within ±1e6, a path that has any starts with a move and fills by winding, and
// reading is repeatable.

#include "FuzzSupport.h"
#include "WembaLogo.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // UTF-8 reaches letters and spaces beyond ASCII too.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QPainterPath path = WembaLogoPath::parse(text);

    FUZZ_CHECK(
        path.elementCount() <= text.size(),
        QStringLiteral("%1 elements from %2 characters").arg(path.elementCount()).arg(text.size()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        FUZZ_CHECK(std::isfinite(e.x) && std::isfinite(e.y), QStringLiteral("element %1").arg(i));
        FUZZ_CHECK(std::abs(e.x) <= 1e6 && std::abs(e.y) <= 1e6,
                   QStringLiteral("element %1 at (%2, %3)").arg(i).arg(e.x).arg(e.y));
    }
    if (!path.isEmpty()) {
        FUZZ_CHECK(path.elementAt(0).isMoveTo(), QStringLiteral("starts without a move"));
        FUZZ_CHECK(path.fillRule() == Qt::WindingFill, QStringLiteral("odd-even fill"));
    }
    FUZZ_CHECK(WembaLogoPath::parse(text) == path, QStringLiteral("a second reading differs"));
    return 0;
}
