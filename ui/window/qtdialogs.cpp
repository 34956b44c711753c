/*
 * Puts the questions of the Dialogs interface to the user through Qt's modal dialogs, each call
 * returning only once its dialog is closed. Where a value is asked for, a cancelled dialog gives
 * nullopt, so callers can tell it from an answer. The yes/no questions share askYesNo and differ
 * only in what Enter and Escape choose.
 */
#include "ui/window/qtdialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

void QtDialogs::message(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QApplication::applicationName() : title,
                    text, QMessageBox::Ok, m_parent);
    box.exec();
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title,
                                        const QString& proposed)
{
    QInputDialog box(m_parent);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    box.setLabelText(prompt);
    box.setTextValue(proposed);
    // A long question wraps rather than make the box wider than the screen.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        // The label exists only once setLabelText has run, so this search has to come after it. A
        // prompt of 61 characters gets a minimum width of 60 average characters; one of 60 keeps
        // its natural width.
        label->setWordWrap(true);
        if (prompt.size() > 60)
            label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    }
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty field confirmed with OK comes back as an empty string, not as nullopt.
    return box.textValue();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& current)
{
    const QColor c = QColorDialog::getColor(current, m_parent);
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

namespace {

bool askYesNo(QWidget* parent, const QString& text, const QString& title, bool noByDefault)
{
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? QApplication::applicationName() : title,
                    text, QMessageBox::Yes | QMessageBox::No, parent);
    // The captions are set by hand so that they are French whatever translation Qt has loaded.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Oui"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Non"));
    // Enter and Escape both mean No here, so agreeing takes a deliberate choice.
    if (noByDefault) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    return box.exec() == QMessageBox::Yes;
}

} // namespace

bool QtDialogs::question(const QString& text, const QString& title)
{
    return askYesNo(m_parent, text, title, false);
}

bool QtDialogs::confirm(const QString& text, const QString& title)
{
    return askYesNo(m_parent, text, title, true);
}

std::optional<QString> QtDialogs::openFile(const QString& filter, const QString& proposed)
{
    const QString file = QFileDialog::getOpenFileName(m_parent, QString(), proposed, filter);
    // An empty path is how Qt reports that no file was chosen.
    if (file.isEmpty())
        return std::nullopt;
    return file;
}
