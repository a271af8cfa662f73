#pragma once

#include "design/Wemba.h"

#include <QAbstractButton>

// One of the large buttons of the menu's control row: a stroked Wemba icon in a
// rounded box, filled in the accent colour when it is the primary one and enabled.
class MenuSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int minWidth = 60;
    static constexpr int fixedHeight = 32;
    static constexpr qreal disabledAlpha = 0.38;

    MenuSymbolButton(WembaIconKind icon, const QString& help, bool primary,
                     QWidget* parent = nullptr);

    WembaIconKind icon() const { return m_icon; }
    bool isPrimary() const { return m_primary; }
    bool isHovering() const { return m_hovering; }
    // Drawn in the hover look: under the pointer and enabled.
    bool isHighlighted() const { return m_hovering && isEnabled(); }
    // The ring that shows where the keyboard is.
    bool showsFocusRing() const { return m_focusRing && hasFocus(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    WembaIconKind m_icon;
    bool m_primary;
    bool m_hovering = false;
    bool m_focusRing = false;
};
