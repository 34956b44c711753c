#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

class MainPF;

namespace ui {

// The contrast ratio of two colours as accessibility guides measure it: 1
// (the same luminance) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// A high-contrast theme: its window, text boxes, buttons and selection each
// at 7:1 or more. An ordinary theme's selection is well below.
bool isHighContrast(const QPalette& palette);

// The application's palette when first asked for, before the stored colours
// are painted: the system theme's.
const QPalette& startPalette();

// Black on white with large text in every window, those opened later too
// (a style sheet on the application); off gives the windows back their own
// colours.
void setHighContrast(bool on);
bool highContrastOn();

// The settings panel's "Contraste élevé" box, stored at once.
class ContrastOption : public QObject
{
    Q_OBJECT
public:
    explicit ContrastOption(MainPF& window);

private:
    MainPF& m_window;
};

} // namespace ui
