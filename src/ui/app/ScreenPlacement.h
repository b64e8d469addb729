#pragma once

class QWidget;

// Puts a top-level window wholly on the screen it is on (the screen under
// its centre): a window that would stick out on a side is moved in, and one
// larger than the screen's free area is made to fit it.
void KeepOnScreen(QWidget* window);
