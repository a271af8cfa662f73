#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

class ModalForm;
class QQmlEngine;
#include <QQuickWindow>

// Shows the clock dialogs: one QML engine for all of them, each dialog in front of
// every window (the floating timer included) with the keyboard focus, centred on
// the screen under the pointer and no taller than its free area (the dialog's
// content scrolls where it would be). It knows the dialog that is open, so a caller
// can bring that one back instead of opening a second.
class DialogHost : public QObject {
    Q_OBJECT
public:
    explicit DialogHost(QObject* parent = nullptr);
    ~DialogHost() override;

    QQmlEngine& engine();

    // Shows `content` (a QML file of the module) with `properties` and, if given, a
    // `form` whose answer ends the dialog; the form then lives as long as the panel.
    // Resumes with the answer, or nothing when cancelled.
    QCoro::Task<std::optional<QVariant>> run(QUrl content, QVariantMap properties,
                                             ModalForm* form = nullptr);
    // A title (its emphasis between asterisks: "Nothing *sent*"), a text and "OK".
    QCoro::Task<> info(QString title, QString text);
    // A title, a text, `reject` and `accept`; true only when accepted.
    QCoro::Task<bool> confirm(QString title, QString text, QString accept, QString reject);

    // Ends the open dialogs without an answer, at once, and answers later ones with
    // nothing without showing them. For quitting.
    void close();

    // The panel of the dialog now open, if any.
    QQuickWindow* openPanel() const { return m_open; }
    // Brings the open dialog to the front; false when none is open.
    bool raiseOpen();
    // An xdg-activation token from the request that leads to the next dialog (Wayland).
    void setActivationToken(const QString& token) { m_activationToken = token; }

    // The QML file of the module named `file`.
    static QUrl view(const char* file);

signals:
    // A dialog's panel is up.
    void opened(QQuickWindow* panel);

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_open;
    QString m_activationToken;
    bool m_closed = false;
};
