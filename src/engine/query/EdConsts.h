#pragma once
#include <QtGlobal>

// The option set of the editor's search, shared by the find dialog, Find
// Again and the search history. Stored as it is with the remembered search.
enum EdSearchOption : quint16 {
    // Every search the find dialog or Find Again starts carries this bit:
    // the search begins at the caret instead of at the start (or, searching
    // backwards, at the end) of the text.
    esoFromCaret = 0x08,
    esoCaseSensitive = 0x10,
    esoRegExp = 0x20,
    esoWholeWords = 0x40,
    esoBackwards = 0x80,
};

// The one section of "EdData.dat" in use, and how many texts it keeps.
inline constexpr const char* FindHistorySection = "FindHistory";
inline constexpr int FindHistoryLimit = 20;
