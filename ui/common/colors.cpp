/*
 * Converts colours to and from one decimal number: red 255, green 128, blue 0 is stored as 255 +
 * 32768 = "33023".
 */
#include "ui/common/colors.h"

QString colorToStored(const QColor& color)
{
    return QString::number(color.red() + 256 * color.green() + 65536 * color.blue());
}

QColor colorFromStored(const QString& text, const QColor& fallback)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 0xFFFFFF)
        return fallback;
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
