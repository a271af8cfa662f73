/*
 * Keeps unmatched bytes between calls of settle(), so a hello split across two reads is found once
 * its second part is appended.
 */
#include "pad/PadInput.h"

#include <QStringDecoder>

bool PadInput::holdsHello(QByteArrayView bytes) {
    if (!bytes.contains(hello))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool PadInput::settle() {
    if (holdsHello(m_bytes)) {
        m_bytes.clear();
        return true;
    }
    // Checked second, so a hello in overlong input still counts.
    if (m_bytes.size() > bufferLimit)
        m_bytes.clear();
    return false;
}
