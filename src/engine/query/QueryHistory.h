#pragma once
#include <QString>

// The query history shared by every query window (SessionState's
// QueryHistory, newest first, and QueryHistoryIndex, the entry the windows
// show; -1 when none since the last activation).

// Moves the text to the front: an entry equal to it without regard to case
// goes first. The index then points at it.
void AddToQueryHistory(const QString& text);
// One step back (older) or forward (newer). True with the entry's text when
// there was an entry to go to; false, and nothing changed, at either end.
bool PreviousQuery(QString& text);
bool NextQuery(QString& text);
// Activating a window starts the walk again from the newest entry.
void ResetQueryHistoryIndex();
