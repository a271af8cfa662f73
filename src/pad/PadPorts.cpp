/*
 * Lists the system's serial ports and keeps the device paths of those that look like a pad.
 * recognisedPorts() gathers the facts about each port, and isPad() judges them without touching a
 * device.
 */
#include "pad/PadPorts.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// The name the USB interface gives itself ("CircuitPython CDC control"), which
// QSerialPortInfo does not report.
QString interfaceName(const QString& portName) {
    // A port without this entry yields an empty name, which matches nothing in isPad().
    QFile file(QStringLiteral("/sys/class/tty/%1/device/interface").arg(portName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

} // namespace

bool PadPorts::isPad(std::optional<quint16> vendorId, const QStringList& names) {
    if (vendorId &&
        std::find(std::begin(vendorIds), std::end(vendorIds), *vendorId) != std::end(vendorIds))
        return true;
    for (const QString& name : names)
        if (name.contains(QLatin1String("CircuitPython"), Qt::CaseInsensitive) ||
            name.contains(QLatin1String("KD-7"), Qt::CaseInsensitive))
            return true;
    return false;
}

QSet<QString> PadPorts::recognisedPorts() {
    QSet<QString> paths;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        // The session compares these strings with its own folder and entry name, so they must be
        // full paths such as "/dev/ttyACM0".
        const QString path = info.systemLocation();
        if (path.isEmpty())
            continue;
        std::optional<quint16> vendor;
        // Left empty when unknown, so that isPad() goes by the names alone.
        if (info.hasVendorIdentifier())
            vendor = info.vendorIdentifier();
        const QStringList names = {interfaceName(info.portName()), info.description(),
                                   info.manufacturer()};
        if (isPad(vendor, names))
            paths.insert(path);
    }
    return paths;
}
