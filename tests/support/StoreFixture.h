#pragma once

#include "ManualTimeSource.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "clock/ClockStore.h"

#include <QJsonObject>
#include <memory>

// A booted clock store against the simulator, on a clock the test moves, with
// options in a file of its own. The token is kept in the session's keyring under
// a service of the test's own.
class StoreFixture {
public:
    static inline const QString token = QStringLiteral("fixture-token");

    explicit StoreFixture(const QString& keychainService);
    ~StoreFixture();

    // Boots the store with the token stored and waits for the first refresh.
    void boot();
    // Answers the next status request with `body` and refreshes.
    void applyStatus(const QByteArray& body);
    // ms since 1970 at the fixture's `now`, moved by `offsetSeconds`.
    qint64 ms(double offsetSeconds = 0) const;

    std::unique_ptr<ManualTimeSource> time;
    std::unique_ptr<TimebutlerSim> sim;
    std::unique_ptr<TempDefaults> defaults;
    std::unique_ptr<ClockStore> store;
    Keychain keychain;
};
