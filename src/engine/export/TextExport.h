#pragma once
#include "ExportFile.h"
#include "ExportSource.h"
#include "ExportTxtOpts.h"

#include <QString>
#include <QStringList>

// Writes the rows of the source to a text file with the process-wide text
// export settings (State().ExportTxtOpts, copied at the start, so changing
// them during the export changes nothing): a title block, the column names
// between rules, one line per row and a closing rule, in Windows-1251.
//
//  notes:    lines written under the title (the table window passes its SQL
//            text and its filter); empty for none.
//  message:  set to message 11 at the start; empty after a complete export;
//            otherwise the text of the failure. It keeps message 11 when the
//            user cancels the file dialog.
//  fileName: when given, the file is written without asking (an existing
//            file is replaced); otherwise the save dialog asks for it.
//  title:    the first line of the file; empty: the dataset's object name.
//
// The rows are read forward from the first, one at a time; the dataset's
// controls are disabled meanwhile and a dataset with random access gets its
// current row back. Failures are shown as the system shows them and leave
// no file behind; characters Windows-1251 cannot hold are written as "?"
// and their count is reported when the export ends.
ExportSummary ExportText(const ExportSource& source, const QStringList& notes, QString& message,
                         const QString& fileName = QString(), const QString& title = QString());

// One value or column name as the text export writes it: escaped, padded or
// cut to the column's width when fixed width is on, quoted with the value
// quote and followed by the delimiter unless it is the source's last column.
void AppendTextCell(QString& line, QStringView text, const ExportColumn& column, bool lastOfSource,
                    const TExportTxtOpts& options);

// The settings of the data-only text export (cmExportTextData): no title
// block, rules or page breaks, column names on, no fixed widths, no
// Cyrillic conversion, no before and after texts, and a tab as delimiter
// when none is set. Everything else is kept.
TExportTxtOpts DataOnlyExportOptions(TExportTxtOpts options);

// Keeps a copy of the process-wide text export settings and puts it back
// when it goes, so an export with changed settings leaves them as they were
// (also when it fails).
class ExportTxtOptsRestorer {
public:
    ExportTxtOptsRestorer();
    ~ExportTxtOptsRestorer();
    ExportTxtOptsRestorer(const ExportTxtOptsRestorer&) = delete;
    ExportTxtOptsRestorer& operator=(const ExportTxtOptsRestorer&) = delete;

private:
    TExportTxtOpts saved_;
};
