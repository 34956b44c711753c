/*
 * Holds the fixed table of exercise kinds and builds the menu entries from it. Each row ties an id
 * and an object name to a caption, a shortcut, a menu, a generator and whether the sound is
 * prepared afterwards. Row order matters twice: it sets the order in the menus, and callers match
 * entries to rows by index.
 */
#include "ui/exercises/exercisekinds.h"

#include "ui/exercises/exercisehandlers.h"

#include <QAction>
#include <QMenu>

#include <cstring>

namespace ui {

namespace {

using H = ExerciseHandlers;
using enum ExerciseMenu;

// In menu order. The mock exam's id is not the exam mode's: a copy of the
// mock exam marked by "Noter ma copie" is not an exam in the progress figures.
constexpr ExerciseKind kExerciseKinds[] = {
    {"examen-blanc", "EXAMENCOMPLET", "Examen Blanc", Qt::CTRL | Qt::Key_G, Top,
     &H::makeMockExam, true},
    {"groupes-examen", "G36EXAMEN", "Examen (30+6)", Qt::CTRL | Qt::Key_H, Groups,
     &H::makeExamGroups, true},
    {"lettres", "G36lettres", "Lettres", Qt::CTRL | Qt::Key_I, Groups, &H::makeLetterGroups,
     false},
    {"chiffres", "G36chiffres", "Chiffres", Qt::CTRL | Qt::Key_J, Groups, &H::makeDigitGroups,
     true},
    {"ponctuations", "G12ponctuations", "Ponctuations", Qt::CTRL | Qt::Key_K, Groups,
     &H::makePunctuationGroups, true},
    {"melanges", "G36Mélangés", "Mélangés", Qt::CTRL | Qt::Key_L, Groups, &H::makeMixedGroups,
     true},
    {"mots-progression", "motprogression", "Avec caractères de la progression",
     Qt::CTRL | Qt::Key_M, Words, &H::makeProgressionWords, true},
    {"mots-sans-accents", "Maleatoires", "Sans accents", Qt::CTRL | Qt::Key_N, Words,
     &H::makeWordsWithoutAccents, true},
    {"mots", "MaleatoiresAcc", "Tous", Qt::CTRL | Qt::Key_O, Words, &H::makeWords, true},
    {"indicatifs", "indicatifs", "Indicatifs", Qt::CTRL | Qt::Key_P, Top, &H::makeCallsigns,
     true},
};

} // namespace

std::span<const ExerciseKind> exerciseKinds()
{
    return kExerciseKinds;
}

const ExerciseKind* findExerciseKind(const char* idOrName)
{
    // The id and the name are compared exactly, case included, and the first matching row wins.
    // The argument must not be null, as strcmp reads it.
    for (const ExerciseKind& k : kExerciseKinds)
        if (std::strcmp(k.id, idOrName) == 0 || std::strcmp(k.name, idOrName) == 0)
            return &k;
    return nullptr;
}

QList<QAction*> buildExerciseEntries(QMenu* exercises, QAction* before, QMenu** groups,
                                     QMenu** words)
{
    QList<QAction*> entries;
    for (const ExerciseKind& k : kExerciseKinds) {
        QMenu* menu = exercises;
        if (k.menu != Top) {
            // A reference to the caller's pointer, so the submenu created for the first row is
            // handed back and reused by later rows. The caller must set both pointers to null or
            // to an existing menu beforehand.
            QMenu*& sub = k.menu == Groups ? *groups : *words;
            if (!sub) {
                sub = new QMenu(k.menu == Groups ? QStringLiteral("&Groupes") : QStringLiteral("&Mots"),
                                exercises);
                sub->setObjectName(k.menu == Groups ? QStringLiteral("groupes") : QStringLiteral("Mots"));
                // Each insertion lands just ahead of the same action, which keeps table order:
                // Examen Blanc, Groupes, Mots, Indicatifs.
                exercises->insertMenu(before, sub);
            }
            menu = sub;
        }
        auto* a = new QAction(QString::fromUtf8(k.caption), menu);
        a->setObjectName(QString::fromUtf8(k.name));
        a->setShortcut(QKeySequence(k.shortcut));
        a->setShortcutContext(Qt::WindowShortcut);
        if (menu == exercises)
            exercises->insertAction(before, a);
        else
            menu->addAction(a);
        // One entry per row, without skipping, so that index i here is row i of the table.
        entries << a;
    }
    return entries;
}

} // namespace ui
