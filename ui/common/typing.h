#pragma once

class QComboBox;

// A whole number being typed in the box that more digits can still raise
// ("1" on the way to "12"): a lower bound applied now would make the larger
// values impossible to type, so it waits for the box to lose the focus.
bool mayGrow(const QComboBox* box);

// An editable list whose typed text stays as typed: no insertion, no completion.
QComboBox* editableList();
