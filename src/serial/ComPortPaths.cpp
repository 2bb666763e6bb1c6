/*
 * Maps COM device names to tty paths, by number onto the on-board ports, or with COM1 sent to a
 * chosen tty.
 */
#include "serial/ComPortPaths.h"

QString onBoardComPortPath(const QByteArray& deviceName)
{
    // "COM3".mid(3) is "3", so COM3 maps to /dev/ttyS2.
    const int number = deviceName.mid(3).toInt();
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

ComPortPaths firstPortAt(const QString& tty, ComPortPaths others)
{
    return [tty, others = std::move(others)](const QByteArray& deviceName) {
        return deviceName == "COM1" ? tty : others(deviceName);
    };
}
