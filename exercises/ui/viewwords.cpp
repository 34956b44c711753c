#include "exercises/ui/viewwords.h"

#include "shell/ui/mainpf.h"
#include "worddb/boundview.h"

void ViewWords::refresh()
{
    w.Data1->refresh();
}

int ViewWords::count()
{
    return w.Data1->recordCount();
}

QString ViewWords::wordAt(int position)
{
    w.Data1->setAbsolutePosition(position);
    return w.Data1->value(QStringLiteral("mot"));
}
