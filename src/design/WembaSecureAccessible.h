#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Attached to a text field: while `masked`, assistive technology reads the
// field's text as one bullet a character, never the text itself. Qt Quick hands
// a password field's real text to accessibility clients, and through them to
// any program on the accessibility bus.
//   WembaSecureAccessible.masked: secure
class WembaSecureAccessible : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to a text field")
    QML_ATTACHED(WembaSecureAccessible)
    Q_PROPERTY(bool masked READ isMasked WRITE setMasked NOTIFY maskedChanged)
public:
    explicit WembaSecureAccessible(QObject* field = nullptr);
    ~WembaSecureAccessible() override;

    static WembaSecureAccessible* qmlAttachedProperties(QObject* field);

    bool isMasked() const { return m_masked; }
    void setMasked(bool masked);

    // What a screen reader gets for a text of `length` characters.
    static QString mask(qsizetype length);

signals:
    void maskedChanged();

private:
    // The field as a key only: it is half gone when this is destroyed.
    const QObject* m_field;
    bool m_masked = false;
};
