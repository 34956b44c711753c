#pragma once

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

// Escape closes the window, as it closes a dialog; its close handling runs.
inline void closesOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}
