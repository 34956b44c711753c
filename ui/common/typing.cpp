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
