/*
 * Builds four push buttons in a grid and passes each click on as a signal of the bar, so the work
 * on the words is done by whoever connects to those signals.
 */
#include "ui/worddb/maintenancebar.h"

#include <QGridLayout>
#include <QPushButton>

namespace ui {

MaintenanceBar::MaintenanceBar(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // pressed is one of the bar's own signals, not a slot: the click is connected straight to it,
    // with no handler between.
    auto button = [this, grid](const char* name, const QString& caption, int row, int column,
                               void (MaintenanceBar::*pressed)(), const QString& accessible,
                               const QString& description) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(accessible);
        // The captions are very short, so screen readers get a full name and a sentence as well.
        b->setAccessibleDescription(description);
        grid->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, pressed);
        return b;
    };
    m_repeats = button("Command10", QStringLiteral("doublons"), 0, 0, &MaintenanceBar::repeatsRequested,
                       QStringLiteral("Supprimer les doublons"),
                       QStringLiteral("Supprime de la vue courante chaque mot égal au mot qui le précède."));
    m_emptyWords = button("Command8", QStringLiteral("blanc"), 0, 1, &MaintenanceBar::emptyWordsRequested,
                          QStringLiteral("Supprimer les mots vides"),
                          QStringLiteral("Supprime de la vue courante les lignes dont le mot est vide."));
    m_accents = button("Command9", QStringLiteral("correc acc"), 1, 0,
                       &MaintenanceBar::accentRepairRequested, QStringLiteral("Corriger les accents"),
                       QStringLiteral("Répare les accents mal codés des mots de la vue courante."));
    m_characterCode = button("Command7", QStringLiteral("asc"), 1, 1,
                             &MaintenanceBar::characterCodeRequested, QStringLiteral("Code du caractère"),
                             QStringLiteral("Affiche le code du caractère qui suit le curseur dans le "
                                            "texte de l'exercice."));
}

void MaintenanceBar::setAccentRepairRunning(bool running)
{
    // The caller passes true at the start and has to pass false at the end, after a failed repair
    // too, or the button stays out of reach.
    m_accents->setHidden(running);
}

QList<QPushButton*> MaintenanceBar::buttons() const
{
    // The bar keeps ownership of the buttons, so the pointers are good as long as it lives.
    return {m_repeats, m_emptyWords, m_accents, m_characterCode};
}

} // namespace ui
