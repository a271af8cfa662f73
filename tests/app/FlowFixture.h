#pragma once

#include "DialogDriver.h"
#include "ManualTimeSource.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "app/AppController.h"
#include "platform/AppInstance.h"
#include "platform/Notifications.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

// A time of day in December 2026 in the local zone, which these tests set to Berlin's.
inline QDateTime berlin(int h, int m, int day = 16) {
    return QDateTime(QDate(2026, 12, day), QTime(h, m), Qt::LocalTime);
}

// A launched controller against the simulator, on a clock the test moves, with a
// token in the session's keyring, options in a file of its own and no pad.
class FlowFixture {
public:
    static inline const QString token = QStringLiteral("flow-token");

    // `now` is where the test's clock starts. With `pendingPath`, presses the service
    // can't take are kept there, as the app keeps them.
    explicit FlowFixture(const QDateTime& now, QString pendingPath = {});
    ~FlowFixture();

    // Launches and waits for the first status.
    void launch();
    // Quits and starts again: a new controller on the same simulator, clock, options,
    // token and kept presses; launched, but without waiting for an answer.
    void restart();
    // Answers the next status request with `status` and waits for the store to show it.
    void refresh();

    qint64 ms(const QDateTime& at) const { return at.toMSecsSinceEpoch(); }
    // The JSON bodies of the requests to `path`, in order.
    QList<QJsonObject> bodies(const QString& path) const;

    ClockStore& store() const { return controller->store(); }
    // True once no stop, discard or backdate is under way any more.
    bool flowEnds() const;
    // The app's instance on the session bus, wired to the controller as the app's
    // delegate wires it, so `tiklo --action` reaches it; null if the name is taken.
    std::unique_ptr<AppInstance> serveActions();

    std::unique_ptr<TimebutlerSim> sim;
    std::unique_ptr<ManualTimeSource> time;
    std::unique_ptr<TempDefaults> defaults;
    std::unique_ptr<Notifications> notifications;
    std::unique_ptr<QTemporaryDir> padDir;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<DialogDriver> dialog;
    Keychain keychain;
    QString pendingPath;

private:
    std::unique_ptr<AppController> makeController();
};
