/*
 * Serves the word exercises from the window's current view, moving that view's own position at
 * each word read.
 */
#include "exercises/ui/viewwords.h"

#include "shell/ui/mainpf.h"
#include "worddb/boundview.h"

void ViewWords::refresh()
{
    w.currentView->refresh();
}

int ViewWords::count()
{
    return w.currentView->recordCount();
}

QString ViewWords::wordAt(int position)
{
    w.currentView->setAbsolutePosition(position);
    return w.currentView->value(QStringLiteral("mot"));
}
