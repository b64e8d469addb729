#pragma once
#include <QIcon>

// The program's icon (a database drum), drawn once so the program needs no
// image files next to it.
QIcon ProgramIcon();
