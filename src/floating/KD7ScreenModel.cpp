#include "floating/KD7ScreenModel.h"

#include "clock/ClockStore.h"
#include "floating/KD7PixelCanvas.h"
#include "floating/KD7Screen.h"
#include "pad/ClockReading.h"

KD7ScreenModel::KD7ScreenModel(QObject* parent) : QObject(parent) {
    rerender();
}

void KD7ScreenModel::setStore(ClockStore* store) {
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        // Everything the screen shows comes through one of these; a new `now` always
        // comes with timesChanged after it, so nowChanged would only ask twice.
        for (auto signal : {&ClockStore::statusChanged, &ClockStore::stateChanged,
                            &ClockStore::hasTokenChanged, &ClockStore::errorMessageChanged,
                            &ClockStore::todayWorkedMinutesChanged, &ClockStore::timesChanged})
            connect(store, signal, this, &KD7ScreenModel::rerender);
    }
    emit storeChanged();
    rerender();
}

void KD7ScreenModel::setColourName(const QString& name) {
    setColour(KD7Colour::fromRaw(name).value_or(KD7Colour::blue));
}

void KD7ScreenModel::setColour(KD7Colour colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    emit colourChanged();
}

void KD7ScreenModel::rerender() {
    // Without a store the screen is dark.
    std::optional<KD7Screen::Face> face;
    if (m_store)
        face = KD7Screen::face(ClockReading::of(*m_store));
    if (m_drawn && face == m_face)
        return; // the same texts draw the same grid
    m_drawn = true;
    m_face = face;
    ++m_renders;
    const QBitArray pixels =
        KD7PixelCanvas::toBits(face ? KD7Screen::render(*face) : KD7Screen::Grid{});
    if (pixels == m_pixels)
        return;
    m_pixels = pixels;
    emit pixelsChanged();
}
