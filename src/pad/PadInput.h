#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What the pad has sent since the last hello, kept as the link reads it: bytes are
// added as they arrive and looked at when a read is done. The pad's hello counts only
// in input that is valid UTF-8 as a whole; input that grows past `bufferLimit`
// without one is dropped. Pure: no descriptors, no clock.
class PadInput {
public:
    static constexpr qsizetype bufferLimit = 4096;
    static inline const QByteArray hello = QByteArrayLiteral("KD7 HELLO");

    // Whether `bytes` holds the hello and is valid UTF-8 as a whole.
    static bool holdsHello(QByteArrayView bytes);

    void append(QByteArrayView bytes) { m_bytes.append(bytes); }
    // Looks at what has arrived: true when it holds the hello, which empties the
    // input; otherwise input past `bufferLimit` is emptied.
    bool settle();
    void clear() { m_bytes.clear(); }

    qsizetype size() const { return m_bytes.size(); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
