/*
 * Keeps the query history shared through SessionState. AddToQueryHistory puts a text at the front.
 * PreviousQuery and NextQuery move QueryHistoryIndex one step older or newer.
 * ResetQueryHistoryIndex sets it to -1, so the next step back yields the newest entry, at index 0.
 */
#include "QueryHistory.h"

#include "session/SessionState.h"

void AddToQueryHistory(const QString& text)
{
    SessionState& s = State();
    // Walks from the end so that removeAt never shifts an entry not yet checked; every
    // case-insensitive duplicate goes, not just the first.
    for (qsizetype i = s.QueryHistory.size() - 1; i >= 0; --i)
        if (s.QueryHistory.at(i).compare(text, Qt::CaseInsensitive) == 0)
            s.QueryHistory.removeAt(i);
    s.QueryHistory.insert(0, text);
    s.QueryHistoryIndex = 0;
}

bool PreviousQuery(QString& text)
{
    SessionState& s = State();
    // On an empty history size()-1 is -1, so the default index -1 already fails here and nothing
    // is read.
    if (s.QueryHistoryIndex >= s.QueryHistory.size() - 1)
        return false;
    // An index left below -1 by anybody counts as "before the newest".
    s.QueryHistoryIndex = qMax(s.QueryHistoryIndex, -1) + 1;
    text = s.QueryHistory.at(s.QueryHistoryIndex);
    return true;
}

bool NextQuery(QString& text)
{
    SessionState& s = State();
    if (s.QueryHistoryIndex <= 0 || s.QueryHistory.isEmpty())
        return false;
    s.QueryHistoryIndex = qMin(s.QueryHistoryIndex, int(s.QueryHistory.size())) - 1;
    text = s.QueryHistory.at(s.QueryHistoryIndex);
    return true;
}

void ResetQueryHistoryIndex() { State().QueryHistoryIndex = -1; }
