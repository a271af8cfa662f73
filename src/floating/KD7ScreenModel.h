#pragma once

#include "clock/ClockStore.h"
#include "floating/KD7Colour.h"
#include "floating/KD7Screen.h"

#include <QBitArray>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The KD-7 screen of a clock store for the views: the rendered grid, kept current with
// every change the store publishes, and the lit colour of the chosen KD7Colour. The
// grid is drawn again only when its texts changed: once a minute while a clock runs.
class KD7ScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClockStore* store READ store WRITE setStore NOTIFY storeChanged)
    // "blue" or "white"; anything else shows blue.
    Q_PROPERTY(QString colour READ colourName WRITE setColourName NOTIFY colourChanged)
    Q_PROPERTY(QColor litColour READ litColour NOTIFY colourChanged)
    Q_PROPERTY(QBitArray pixels READ pixels NOTIFY pixelsChanged)

public:
    explicit KD7ScreenModel(QObject* parent = nullptr);

    ClockStore* store() const { return m_store; }
    void setStore(ClockStore* store);
    QString colourName() const { return m_colour.rawValue(); }
    void setColourName(const QString& name);
    KD7Colour colour() const { return m_colour; }
    void setColour(KD7Colour colour);
    QColor litColour() const { return m_colour.lit(); }
    QBitArray pixels() const { return m_pixels; }
    // How many times the grid was drawn so far.
    quint64 renders() const { return m_renders; }

signals:
    void storeChanged();
    void colourChanged();
    void pixelsChanged();

private:
    void rerender();

    QPointer<ClockStore> m_store;
    KD7Colour m_colour = KD7Colour::blue;
    QBitArray m_pixels;
    // What the grid was last drawn from; none for the dark screen without a store.
    std::optional<KD7Screen::Face> m_face;
    bool m_drawn = false;
    quint64 m_renders = 0;
};
