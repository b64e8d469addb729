/*
 * The list as a child window, destroyed when closed.
 */
#include "MsgModalListUnit.h"

#include "lang/TranslateUnit.h"

TMsgModalListForm::TMsgModalListForm(QWidget* parent) : TMsgListForm(parent, false)
{
    setObjectName(QStringLiteral("MsgModalListForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    PrepareWindow(this);
}
