#pragma once

#include <QColor>
#include <QString>

// Colours are stored as the decimal text of red + 256 × green + 65536 × blue.
QString colorToStored(const QColor& color);
// A stored text that is not such a number gives the fallback.
QColor colorFromStored(const QString& text, const QColor& fallback);
