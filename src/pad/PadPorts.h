#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Which serial ports are a KD-7 pad by what the system knows of the USB device:
// its vendor number or one of its names. A port that matches is tried at every scan;
// any other port only once per appearance.
namespace PadPorts {

// The USB vendors whose boards run the pad's firmware.
inline constexpr quint16 vendorIds[] = {0x239A, 0x2886, 0x2E8A};

// True for a listed vendor, or a name containing "CircuitPython" or "KD-7" in any
// letter case. A vendor that is present but not listed does not rule out a name.
bool isPad(std::optional<quint16> vendorId, const QStringList& names);

// Device paths (such as "/dev/ttyACM0") of the serial ports that udev describes as a
// pad: vendor id, product and manufacturer from QSerialPortInfo, and the USB
// interface name from sysfs. Empty when nothing can be asked.
QSet<QString> recognisedPorts();

} // namespace PadPorts
