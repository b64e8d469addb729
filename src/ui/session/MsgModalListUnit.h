#pragma once
#include "MsgListUnit.h"

// The message list as a child window of the main window: it stays open
// among the other child windows and is destroyed when closed.
class TMsgModalListForm : public TMsgListForm {
    Q_OBJECT
public:
    explicit TMsgModalListForm(QWidget* parent = nullptr);
};
