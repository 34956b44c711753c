/*
 * Hands the word exercises the rows of the main window's current view, moving that view to each
 * word read.
 */
#include "ui/exercises/viewwords.h"

#include "ui/common/mainpf.h"
#include "worddb/boundview.h"

void ViewWords::refresh()
{
    m_window.currentView->refresh();
}

int ViewWords::count()
{
    return m_window.currentView->recordCount();
}

QString ViewWords::wordAt(int position)
{
    m_window.currentView->setAbsolutePosition(position);
    return m_window.currentView->value(QStringLiteral("mot"));
}
