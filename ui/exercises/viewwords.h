#pragma once

#include "exercises/words.h"

class MainPF;

// The current view as the word exercises see it: positioned by row, the word
// read from its `mot` column (the current-word label follows the row).
class ViewWords : public exercises::WordSource
{
public:
    explicit ViewWords(MainPF& window) : m_window(window) {}
    void refresh() override;
    int count() override;
    QString wordAt(int position) override;

private:
    MainPF& m_window;
};
