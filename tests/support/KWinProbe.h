#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <optional>

class KWinSession;

// What a test asks a running KWinSession: the windows KWin manages, as its own
// scripting sees them (a script loaded over KWin's bus reports back to us there),
// and screenshots through KWin's ScreenShot2.
class KWinProbe : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tiklo.KWinProbe")
public:
    explicit KWinProbe(const KWinSession& session);
    ~KWinProbe() override;

    // Connected to KWin's bus, with KWin on it; else lastError() says why.
    bool isReady();
    QString lastError() const { return m_error; }

    // Every window, bottom of the stack first: caption, pid, normal, dock, dialog,
    // skipTaskbar, skipPager, skipSwitcher, active, keepAbove, onAllDesktops,
    // maximized (its frame fills the maximise area), windowType, resourceClass,
    // x, y, width, height, stacking (its place in the stack, 0 at the bottom).
    QJsonArray windows();
    // The first window of `pid` whose frame has `size` (any size when empty).
    std::optional<QJsonObject> window(qint64 pid, QSize size = {});
    std::optional<QJsonObject> window(const QString& caption);
    static QRect frameOf(const QJsonObject& window);

    // `area` of the screen in device pixels; a null image when KWin refuses
    // (lastError() says what it said).
    QImage screenshot(QRect area);

public slots:
    Q_SCRIPTABLE void report(const QString& json);

private:
    QDBusConnection m_bus{QString()};
    QString m_busName;
    QString m_error;
    QJsonArray m_windows;
    int m_reports = 0;
    int m_scripts = 0;
};
