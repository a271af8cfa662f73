// The pad's bytes as the link reads them, cut into reads at points the input
// chooses. The first byte picks how they are looked at: after every read (the
// wait for the hello when a port is opened) or after a batch of reads ended by an
// empty one (a connected step). After each look the input is within its limit,
// and the hello is seen exactly when the bytes since the last hello or drop hold
// "KD7 HELLO" and are valid UTF-8 as a whole.
//
// Input: [mode] then reads as [length][bytes...]; in batch mode a length of 0
// ends the batch.

#include "FuzzSupport.h"
#include "pad/PadInput.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF, nothing cut.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int more = 0;
        uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xe0) == 0xc0) {
            more = 1, cp = b & 0x1f, min = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            more = 2, cp = b & 0x0f, min = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            more = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + more >= s.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3f);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

// The rules, kept apart from PadInput.
struct Model {
    std::string bytes;

    bool settle() {
        const std::string_view hello("KD7 HELLO");
        if (bytes.find(hello) != std::string::npos && validUtf8(bytes)) {
            bytes.clear();
            return true;
        }
        if (bytes.size() > size_t(PadInput::bufferLimit))
            bytes.clear();
        return false;
    }
};

void settle(PadInput& input, Model& model) {
    const QByteArray before = input.bytes();
    const bool seen = input.settle();
    const bool expected = model.settle();
    FUZZ_CHECK(seen == expected, QStringLiteral("hello seen: %1, rules say %2 in %3 bytes: %4")
                                     .arg(seen)
                                     .arg(expected)
                                     .arg(before.size())
                                     .arg(QString::fromLatin1(before.left(64).toHex())));
    FUZZ_CHECK(input.size() <= PadInput::bufferLimit,
               QStringLiteral("%1 bytes kept").arg(input.size()));
    FUZZ_CHECK(input.bytes() == QByteArray::fromStdString(model.bytes),
               QStringLiteral("kept other bytes"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool everyRead = data[0] & 1;
    PadInput input;
    Model model;
    size_t at = 1;
    while (at < size) {
        const size_t wanted = data[at++];
        const size_t length = std::min(wanted, size - at);
        if (length == 0 && !everyRead) {
            settle(input, model);
            continue;
        }
        const QByteArrayView chunk(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
        // The check on its own agrees with the rules too.
        const std::string_view view(chunk.data(), size_t(chunk.size()));
        FUZZ_CHECK(PadInput::holdsHello(chunk) ==
                       (view.find("KD7 HELLO") != std::string_view::npos && validUtf8(view)),
                   QStringLiteral("holdsHello on one read"));
        input.append(chunk);
        model.bytes.append(view);
        if (everyRead)
            settle(input, model);
    }
    settle(input, model);
    return 0;
}
