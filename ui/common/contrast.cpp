/*
 * Measures colour contrast and switches the application's high-contrast style sheet on and off.
 * The settings box drives the switch: each toggle applies the sheet, then stores the choice for
 * the current user. The palette is captured once, so later callers still get the early one after
 * colours have changed.
 */
#include "ui/common/contrast.h"

#include "engine/settingsstore.h"
#include "ui/common/mainpf.h"

#include <QApplication>
#include <QCheckBox>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Undoes the sRGB gamma of one component, from 0 to 1, because luminance must be summed on linear
// light.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

const char* const kHighContrastSheet =
    "* { color: black; background-color: white; font-size: 16pt;"
    " selection-color: white; selection-background-color: black; }"
    "QPushButton, QToolButton, QComboBox, QLineEdit, QPlainTextEdit, QTextEdit, QTextBrowser,"
    " QListWidget, QTableView, QTableWidget, QSpinBox, QDoubleSpinBox"
    " { border: 2px solid black; padding: 2px; }"
    "*:focus { border: 3px solid black; }"
    "*:disabled { color: #555555; }"
    "QMenuBar::item:selected, QMenu::item:selected { color: white; background-color: black; }";

bool s_highContrast = false;

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isHighContrast(const QPalette& p)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Window, QPalette::WindowText},
        {QPalette::Base, QPalette::Text},
        {QPalette::Button, QPalette::ButtonText},
        {QPalette::Highlight, QPalette::HighlightedText},
    };
    return std::all_of(std::begin(pairs), std::end(pairs), [&p](const auto& pair) {
        return contrastRatio(p.color(pair.first), p.color(pair.second)) >= 7.0;
    });
}

const QPalette& startPalette()
{
    // Initialised at the first call only; when that call happens decides which palette is kept.
    static const QPalette start = QApplication::palette();
    return start;
}

void setHighContrast(bool on)
{
    // Setting a style sheet restyles every widget, so an unchanged state stops here.
    if (on == s_highContrast)
        return;
    s_highContrast = on;
    qApp->setStyleSheet(on ? QString::fromLatin1(kHighContrastSheet) : QString());
}

bool highContrastOn()
{
    return s_highContrast;
}

ContrastOption::ContrastOption(MainPF& window) : QObject(&window), m_window(window)
{
    startPalette(); // taken before any window paints its own colours
    connect(m_window.contrastCheck, &QCheckBox::toggled, this, [this](bool on) {
        setHighContrast(on);
        m_window.store.save(m_window.state.currentUser, QStringLiteral("contrasteeleve"),
                            on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

} // namespace ui
