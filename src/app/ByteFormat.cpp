/*
 * Turns a byte count into short text in decimal units. Small counts are written out in bytes;
 * others take the largest unit they fill, are rounded to that unit's decimals and lose trailing
 * zeros.
 */
#include "app/ByteFormat.h"

#include <cmath>

namespace ByteFormat {

QString file(qint64 bytes) {
    if (bytes == 0) return QStringLiteral("Zero KB");
    if (bytes == 1) return QStringLiteral("1 byte");
    if (bytes > -1000 && bytes < 1000) return QString::number(bytes) + QStringLiteral(" bytes");

    struct Unit {
        const char* name;
        double size;
        int decimals;
    };
    static constexpr Unit units[] = {
        {"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2}};
    const double value = static_cast<double>(bytes);
    const Unit* unit = &units[0];
    // Sizes ascend, so the last match wins.
    for (const Unit& u : units) {
        if (std::fabs(value) >= u.size) unit = &u;
    }
    double scaled = value / unit->size;
    const double factor = std::pow(10.0, unit->decimals);
    // 16,777,216 bytes: 16.777 becomes 168 / 10, so 16.8 MB.
    scaled = std::round(scaled * factor) / factor;
    // Rounding up may reach the next unit: 999.96 MB reads as 1 GB.
    const Unit* next = unit + 1;
    if (unit != &units[std::size(units) - 1] && std::fabs(scaled) >= 1000.0) {
        // Starts from the unrounded value, so it is rounded only once.
        scaled = std::round(value / next->size * std::pow(10.0, next->decimals)) /
                 std::pow(10.0, next->decimals);
        unit = next;
    }
    QString number = QString::number(scaled, 'f', unit->decimals);
    // Without a point nothing is trimmed: 120 KB must keep its zero.
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.')) number.chop(1);
    }
    return number + u' ' + QLatin1String(unit->name);
}

} // namespace ByteFormat
