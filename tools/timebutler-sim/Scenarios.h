#pragma once

#include <QList>
#include <QString>

class TimebutlerSim;

// Named starting situations of the simulator, for trying the application by hand.
namespace Scenarios {

struct Scenario {
    QString name;
    QString description;
};

QList<Scenario> all();

// Applies `name` on top of what is already set; false for an unknown name.
bool apply(const QString& name, TimebutlerSim& sim, qint64 nowMs);

} // namespace Scenarios
