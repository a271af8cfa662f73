/*
 * Builds a clock store whose server is a local simulator and whose time is a manual clock. The
 * simulator reads the same clock, so both sides agree on the time when a test advances it.
 */
#include "StoreFixture.h"

#include "platform/UserDefaults.h"

StoreFixture::StoreFixture(const QString& keychainService)
    : time(std::make_unique<ManualTimeSource>()), sim(std::make_unique<TimebutlerSim>()),
      defaults(std::make_unique<TempDefaults>()), keychain(keychainService) {
    if (!sim->listen())
        qFatal("simulator did not start");
    sim->setToken(token);
    sim->setNowFunction([t = time.get()] { return t->now().toMSecsSinceEpoch(); });
    sim->setProfile(QJsonObject{{"id", 1}, {"name", "Ada"}});
    auto services =
        ClockStore::Services::make(sim->baseUrl(), *time, defaults->defaults(), keychain);
    store = std::make_unique<ClockStore>(services);
}

StoreFixture::~StoreFixture() {
    // Left to member order, the keychain would be destroyed before the store that was built with
    // it.
    store.reset();
    await(keychain.remove());
}

void StoreFixture::boot() {
    if (!await(keychain.save(token)))
        qFatal("keyring refused the fixture token");
    await(store->boot());
    // The first refresh ends with the user's name.
    QTRY_VERIFY(store->userName().has_value());
}

void StoreFixture::applyStatus(const QByteArray& body) {
    // The reply has to be queued before the refresh that is to receive it.
    sim->scriptNext(QStringLiteral("time-clock/status"), TimebutlerSim::Scripted::raw(200, body));
    await(store->refresh());
}

qint64 StoreFixture::ms(double offsetSeconds) const {
    // The offset is cut to whole milliseconds: ms(-1.5) is 1500 ms before now.
    return time->now().toMSecsSinceEpoch() + qint64(offsetSeconds * 1000);
}
