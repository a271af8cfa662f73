#pragma once

#include "clock/ClockStore.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the standard floating timer shows, read from a clock store and kept current
// with every change it publishes. Colours are named by their Wemba palette entry
// ("wmInk", "wmMute", …), so the view resolves them in the appearance of the moment.
// Each property tells its own change, so a tick re-evaluates only the bindings of the
// text that moved; a tick reads only the times.
class FloatingTimerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClockStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The big time and its colour.
    Q_PROPERTY(QString bigTime READ bigTime NOTIFY bigTimeChanged)
    Q_PROPERTY(QString bigTimeColour READ bigTimeColour NOTIFY bigTimeColourChanged)
    // The overtime pill replaces the dot and the secondary text.
    Q_PROPERTY(bool showsPill READ showsPill NOTIFY showsPillChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY pillTextChanged)
    // The status dot: a filled circle, or a ring when `dotIsRing`.
    Q_PROPERTY(QString dotColour READ dotColour NOTIFY dotColourChanged)
    Q_PROPERTY(bool dotIsRing READ dotIsRing NOTIFY dotIsRingChanged)
    Q_PROPERTY(QString secondaryText READ secondaryText NOTIFY secondaryTextChanged)
    Q_PROPERTY(QString secondaryColour READ secondaryColour NOTIFY secondaryColourChanged)
    Q_PROPERTY(Controls controls READ controls NOTIFY controlsChanged)
    // The icon buttons while `controls` is Buttons, left to right; each a map with
    // "icon" (a Wemba.IconKind), "toolTip", "primary" (else ghost), "enabled" and
    // "action" ("start", "pause", "resume", "stop" or "refresh").
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY buttonsChanged)
    // The card's tooltip: the error message, or how to move the panel.
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY toolTipChanged)

public:
    enum class Controls { SetUp, Busy, Buttons };
    Q_ENUM(Controls)

    explicit FloatingTimerModel(QObject* parent = nullptr);

    ClockStore* store() const { return m_store; }
    void setStore(ClockStore* store);

    QString bigTime() const { return m_bigTime; }
    QString bigTimeColour() const { return m_bigTimeColour; }
    bool showsPill() const { return m_showsPill; }
    QString pillText() const { return m_pillText; }
    QString dotColour() const { return m_dotColour; }
    bool dotIsRing() const { return m_dotIsRing; }
    QString secondaryText() const { return m_secondaryText; }
    QString secondaryColour() const { return m_secondaryColour; }
    Controls controls() const { return m_controls; }
    QVariantList buttons() const { return m_buttons; }
    QString toolTip() const { return m_toolTip; }

signals:
    void storeChanged();
    void bigTimeChanged();
    void bigTimeColourChanged();
    void showsPillChanged();
    void pillTextChanged();
    void dotColourChanged();
    void dotIsRingChanged();
    void secondaryTextChanged();
    void secondaryColourChanged();
    void controlsChanged();
    void buttonsChanged();
    void toolTipChanged();

private:
    struct Reading;
    Reading read() const;
    // Everything the card shows.
    void update();
    // Only what the times move (the tick, the options the times read): the big
    // time, the pill and the status line.
    void updateTimes();
    void takeTimes(const Reading& r);

    QPointer<ClockStore> m_store;
    QString m_bigTime;
    QString m_bigTimeColour;
    bool m_showsPill = false;
    QString m_pillText;
    QString m_dotColour;
    bool m_dotIsRing = true;
    QString m_secondaryText;
    QString m_secondaryColour;
    Controls m_controls = Controls::SetUp;
    QVariantList m_buttons;
    QString m_toolTip;
};
