#include "ui/common/typing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

bool mayGrow(const QComboBox* box)
{
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]*$"));
    const bool typing = box->hasFocus() || (box->lineEdit() && box->lineEdit()->hasFocus());
    return typing && digits.match(box->currentText()).hasMatch();
}

QComboBox* editableList()
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A typed "20" must stay 20, not be completed to a longer list entry.
    box->setCompleter(nullptr);
    return box;
}
