#pragma once

#include "menubar/MenuContent.h"

#include <QRectF>
#include <QWidget>

// The menu's first row: the clock's state, today's figures, the pad's presence and
// the last error, from ready-made texts. Paints itself; holds no clock logic.
class MenuHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int plainHeight = 50;
    static constexpr int warningHeight = 68;

    explicit MenuHeaderView(const MenuHeader& header, QWidget* parent = nullptr);

    const MenuHeader& header() const { return m_header; }

    // Where each part goes at the current width, and the texts as they fit there.
    struct Layout {
        QString title;
        QRectF titleRect;
        QString trailing; // empty without a trailing text
        QRectF trailingRect;
        QString detail;
        QRectF detailRect;
        QRectF padLabelRect; // empty unless the pad is connected
        QRectF dotRect;
        QString warning; // empty without a warning
        QRectF warningRect;
    };
    Layout layout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The label beside the dot when the pad is connected.
    static QString padLabel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuHeader m_header;
};
