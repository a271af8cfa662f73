#pragma once

#include "menubar/MenuContent.h"

#include <QList>
#include <QWidget>

class MenuSymbolButton;
class QMenu;

// The menu's row of symbol buttons (start or resume, pause, stop). A click closes
// the menu and then runs the control's action from the event loop, so a command
// that opens a dialog never does so under a menu that is still open.
class MenuControlRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 42;
    static constexpr int spacing = 6;

    explicit MenuControlRow(std::vector<MenuControl> controls, QWidget* parent = nullptr);

    const QList<MenuSymbolButton*>& buttons() const { return m_buttons; }

signals:
    // A button was clicked; its action is queued and runs after this.
    void activated(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QMenu* enclosingMenu() const;
    void run(int index);
    bool moveFocus(int step);

    std::vector<MenuControl> m_controls;
    QList<MenuSymbolButton*> m_buttons;
};
