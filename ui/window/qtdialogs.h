/*
 * Declares the Qt implementation of the Dialogs interface, whose calls share one parent widget.
 */
#pragma once

#include "ui/common/dialogs.h"

class QWidget;

// The dialogs of the desktop, parented to the main window.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    // Affects only dialogs opened afterwards, as each call reads the parent when it builds its
    // box.
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& proposed) override;
    std::optional<QColor> chooseColor(const QColor& current) override;
    bool question(const QString& text, const QString& title) override;
    bool confirm(const QString& text, const QString& title) override;
    std::optional<QString> openFile(const QString& filter, const QString& proposed) override;

private:
    // Not owned; when null, the dialogs open without a parent.
    QWidget* m_parent;
};
