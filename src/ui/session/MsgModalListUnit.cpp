#include "MsgModalListUnit.h"

TMsgModalListForm::TMsgModalListForm(QWidget* parent) : TMsgListForm(parent)
{
    setObjectName(QStringLiteral("MsgModalListForm"));
    setAttribute(Qt::WA_DeleteOnClose);
}
