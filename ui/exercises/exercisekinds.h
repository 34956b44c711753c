#pragma once

#include <QKeyCombination>
#include <QList>

#include <span>

class ExerciseHandlers;
class QAction;
class QMenu;

namespace ui {

// Where an exercise kind's entry sits in the "Exercices" menu.
enum class ExerciseMenu { Top, Groups, Words };

// One kind of exercise the "Exercices" menu makes. Adding a kind is one row
// of kExerciseKinds and its generator, an ExerciseHandlers member.
struct ExerciseKind
{
    const char* id;      // recorded in the history with a marked copy
    const char* name;    // the entry's objectName
    const char* caption; // the entry's French caption
    QKeyCombination shortcut;
    ExerciseMenu menu;
    // Writes the exercise text; false when it refused (and said why).
    bool (ExerciseHandlers::*generate)();
    bool preparesSound; // the sound is built once the text is made
};

std::span<const ExerciseKind> exerciseKinds();
// The kind of an id or of an objectName; null when none.
const ExerciseKind* findExerciseKind(const char* idOrName);

// Adds every kind's entry to `exercises` before `before`, the "Groupes" and
// "Mots" submenus where their first kind comes; returns the entries in
// table order.
QList<QAction*> buildExerciseEntries(QMenu* exercises, QAction* before, QMenu** groups,
                                     QMenu** words);

} // namespace ui
