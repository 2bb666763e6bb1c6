/*
 * Builds the text of the device listing: a section of HID interfaces from the backend, then a
 * section of serial ports from the directory, with a blank line between them. Each section is a
 * header over rows of cells that alignedRows pads into columns, or "none" when there are no rows.
 */
#include "link/DeviceListing.h"

#include "link/CableProduct.h"
#include "link/HidBackend.h"
#include "link/SerialPortDirectory.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

const QString kIndent = QStringLiteral("  ");

QString hex4(uint16_t value)
{
    // Pads to four lowercase hex digits, so 0x4d8 prints as "04d8".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Each column as wide as its widest cell, two spaces apart, with no blanks at the end of a line.
QString alignedRows(const std::vector<QStringList>& rows)
{
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows) {
        // The widths grow to the longest row seen, so rows may differ in length; a column's width
        // counts only the rows that reach it.
        widths.resize(std::max(widths.size(), size_t(row.size())));
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[size_t(column)] = std::max(widths[size_t(column)], row[column].size());
    }
    QString text;
    for (const QStringList& row : rows) {
        QString line = kIndent;
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (column > 0)
                line += kIndent;
            line += row[column].leftJustified(widths[size_t(column)]);
        }
        // Trimming removes the padding of the last cell and any empty trailing cells. Example:
        // rows {"*", "/dev/hidraw0"} and {"", "/dev/hidraw12"} give widths 1 and 13 and the lines
        // "  *  /dev/hidraw0" and "     /dev/hidraw12".
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    return text;
}

QString section(const QString& header, const std::vector<QStringList>& rows)
{
    return header + QLatin1Char('\n') + (rows.empty() ? kIndent + QStringLiteral("none\n") : alignedRows(rows));
}

QString hidSection(HidBackend& backend)
{
    const QString header = QStringLiteral("HID devices (* interface cable):");
    // Without HID services the backend is not enumerated at all.
    if (!backend.available())
        return header + QLatin1Char('\n') + kIndent + QStringLiteral("cannot be listed: no HID services\n");
    std::vector<QStringList> rows;
    for (const HidInterfaceInfo& device : backend.enumerate()) {
        // Every device gets six cells, with a placeholder text where a name part is missing, so
        // each column has a cell in every row.
        rows.push_back({
            isCableProduct(device) ? QStringLiteral("*") : QString(),
            QString::fromLocal8Bit(device.path),
            device.portPath.isEmpty() ? QStringLiteral("not on USB") : QStringLiteral("usb:") + device.portPath,
            hex4(device.vendorId) + QLatin1Char(':') + hex4(device.productId),
            device.productString.isEmpty() ? QStringLiteral("no product string") : device.productString,
            device.serialNumber.isEmpty() ? QStringLiteral("no serial number")
                                          : QStringLiteral("serial-number:") + device.serialNumber,
        });
    }
    return section(header, rows);
}

// A port reached through more than one by-id name gets a line for each further name.
QString serialSection(const SerialPortDirectory& serialPorts)
{
    std::vector<QStringList> rows;
    for (const SerialPortEntry& port : serialPorts.ports()) {
        // value(0) gives an empty second cell for a port with no by-id name.
        rows.push_back({port.path, port.links.value(0)});
        for (qsizetype link = 1; link < port.links.size(); ++link)
            rows.push_back({QString(), port.links[link]});
    }
    return section(QStringLiteral("Serial ports:"), rows);
}

}  // namespace

QString listDevices(HidBackend& backend, const SerialPortDirectory& serialPorts)
{
    return hidSection(backend) + QLatin1Char('\n') + serialSection(serialPorts);
}
