#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

class DialogHost;

// Answers the clock dialogs as a user would: finds the open panel, its controls by
// their text, clicks them and types into fields with real input events.
class DialogDriver {
public:
    explicit DialogDriver(DialogHost& host) : m_host(host) {}

    // The panel of the open dialog once it is shown and active; null after a wait.
    QQuickWindow* waitForPanel();
    // True once no dialog is open.
    bool waitForClosed();
    QQuickItem* content() const;

    // A visible item whose `text` is `text`, or whose objectName is `name`.
    QQuickItem* byText(const QString& text) const;
    QQuickItem* byName(const QString& name) const;
    // The visible action buttons' texts, in item order.
    QStringList buttonTexts() const;
    // Whether some visible item shows `text` (a button, a label, a notice).
    bool shows(const QString& text) const;
    // Whether a visible title is `title`, its emphasis between asterisks.
    bool showsTitle(const QString& title) const;

    void click(QQuickItem* item);
    // Clicks the visible button titled `text`; false when there is none.
    bool press(const QString& text);
    // Focuses the field named `name`, selects all of it and types `text`.
    void typeInto(const QString& name, const QString& text);
    // Types into the focused item.
    void type(const QString& text);
    void key(Qt::Key key);

private:
    DialogHost& m_host;
    QPointer<QQuickWindow> m_panel;
};
