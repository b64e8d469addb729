#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The settings of the text export. One instance lives in the session state
// for the run of the program (never stored); the export setup dialog edits
// it. A caller that needs other settings for one export copies the record,
// changes the process-wide one, exports and puts the copy back.
struct TExportTxtOpts {
    enum CyrillicSet : quint8 { CyrWindows = 0, CyrDosBg = 1, CyrRussian = 2 };

    QString delimiter = QStringLiteral("\t"); // at most one character; empty: none
    bool headerAndFooter = true;              // title block and rules
    bool columnNames = true;                  // the column name line
    bool pageBreaks = false;                  // edited, not used by the export
    bool fixedWidth = false;                  // pad or cut each value to its column width
    quint8 cyrillicSet = CyrWindows;
    QString defaultTarget;                    // proposed file name
    // When set, a line of these values (one per column of the source)
    // follows the closing rule.
    std::optional<QStringList> footerValues;
    QString beforeText; // "(ПАСКАЛ <String> формат)", checked by the dialog only
    QString afterText;  // likewise
    QString openWith;   // program to open the exported file with; not used by the export
    QString valueQuote; // put before and after every value and column name
};
