/*
 * Writes a dataset's visible columns as a text file under the session's text-export options: an
 * optional title and notes, rule lines, column names, one line per row, then a closing rule and
 * footer values. ExportText asks for or takes the file, opens it in the chosen Cyrillic set and
 * runs writeBody under a progress job. It commits only when no failure message is left and
 * discards the file otherwise. writeBody either reads rows straight from a query's cursor
 * (writeRowsFast) or walks the Dataset, formatting each cell with AppendTextCell.
 * DataOnlyExportOptions and ExportTxtOptsRestorer let a caller change the shared options for one
 * export and put them back afterwards.
 */
#include "TextExport.h"
#include "lang/LangUnit.h"

#include "ExportTxtOpts.h"
#include "FastRows.h"
#include "db/Alias.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "text/CodePage.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "text/Escapes.h"
#include "lang/Messages.h"

namespace {


struct OutColumn {
    ExportColumn column;
    const Field* field = nullptr;
    bool textual = false; // written as its value, not as the grid shows it
    int position = 0;     // in the source, hidden columns counted
    bool last = false;    // the last column of the source by position
};

// The visible columns with their fields, in source order.
QList<OutColumn> visibleColumns(const ExportSource& source)
{
    // The list includes hidden columns, and position is the index in this full list, which
    // writeFooter uses to pick footer values.
    const QList<ExportColumn> all = source.columns();
    QList<OutColumn> out;
    for (int i = 0; i < all.size(); ++i) {
        if (!all.at(i).visible)
            continue;
        OutColumn c;
        c.column = all.at(i);
        c.field = source.dataset().field(c.column.fieldIndex);
        // Every kind except Numeric and DateTime is textual; FastRows::addColumn receives the
        // opposite flag.
        c.textual = c.field->kind() != FieldKind::Numeric && c.field->kind() != FieldKind::DateTime;
        c.position = i;
        // last marks the source's last column, not the last visible one, and it alone decides
        // where a cell's delimiter is left out.
        c.last = i == all.size() - 1;
        out << c;
    }
    return out;
}

QString columnTitle(const OutColumn& c)
{
    const QString t = c.column.title.trimmed();
    return t.isEmpty() ? c.field->name() : t;
}

// By default the rule is 10 characters per column, capped at 80: 3 columns give 30 and 12 give 80.
// With fixed width and a positive sum of widths, it is that sum plus one per gap when a delimiter
// is set: widths 5, 8 and 10 give 25.
int ruleWidth(const QList<OutColumn>& columns, const TExportTxtOpts& o)
{
    const int n = int(columns.size());
    int width = qMin(10 * n, 80);
    if (o.fixedWidth) {
        int sum = 0;
        for (const OutColumn& c : columns)
            sum += c.column.width;
        if (sum > 0)
            width = sum + (o.delimiter.isEmpty() ? 0 : n - 1);
    }
    return qMax(width, 0);
}


// Declared ahead because writeBody calls it on both of its paths.
void writeFooter(ExportFile& out, const QList<OutColumn>& columns, const QString& rule, const TExportTxtOpts& o);

// The rows of a query read straight from its cursor (FastRows): the same
// bytes as the loop of writeBody, without a QVariant or QString per value.
void writeRowsFast(ExportFile& out, Query& query, const QList<OutColumn>& columns, const QByteArray& quote,
                   const QByteArray& delimiter, qint64& rows, RowJobProgress& job)
{
    // The driver stays SQLite when the connection raises DbError.
    DriverKind driver = DriverKind::SQLite;
    try {
        driver = query.connection()->driver();
    } catch (const DbError&) {
    }
    FastRows values(query, FastRows::Target::Text, driver);
    for (const OutColumn& c : columns)
        values.addColumn(c.field, !c.textual);
    ByteLine line;
    while (!query.eof()) {
        if (job.cancelled(rows))
            throw DbError(ExportStoppedText(rows), DbError::Cancelled);
        line.clear();
        // replaced counts this line's characters the code page cannot hold; writeEncodedLine
        // receives it for the file's total.
        qint64 replaced = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            line.append(quote);
            values.appendValue(line, int(i), replaced);
            line.append(quote);
            // The delimiter follows every cell except the source's last, matching what
            // AppendTextCell does on the general path.
            if (!columns.at(i).last)
                line.append(delimiter);
        }
        out.writeEncodedLine(line.data(), line.size(), replaced);
        ++rows;
        query.skipToNext();
    }
}

// rows counts the lines written. direct is set only when the cursor path wrote the rows.
void writeBody(ExportFile& out, const ExportSource& source, const QString& title, const QStringList& notes,
               const TExportTxtOpts& o, qint64& rows, RowJobProgress& job, bool& direct)
{
    Dataset& ds = source.dataset();
    ExportRowWalk walk(ds);
    // Going to the first row may run a forward-only query again, which
    // makes its fields anew: the columns are taken only after that.
    ds.first();
    const QList<OutColumn> columns = visibleColumns(source);

    // A title in square brackets is always written alone, with no underline or notes. Otherwise,
    // with header and footer on, the title is followed by a line of '=' as long as the title when
    // there are notes, or by an empty line when there are none.
    if (title.startsWith(u'[') && title.endsWith(u']')) {
        out.writeLine(title);
    } else if (o.headerAndFooter) {
        out.writeLine(title);
        out.writeLine(notes.isEmpty() ? QString() : QString(title.size(), u'='));
        for (const QString& note : notes)
            out.writeLine(note);
    }

    // The rule is built even when it is not written, because writeFooter receives it.
    const QString rule(ruleWidth(columns, o), u'-');
    if (o.headerAndFooter || o.columnNames) {
        if (o.headerAndFooter)
            out.writeLine(rule);
        QString names;
        for (const OutColumn& c : columns)
            AppendTextCell(names, columnTitle(c), c.column, c.last, o);
        out.writeLine(names);
        if (o.headerAndFooter)
            out.writeLine(rule);
    }

    // The cursor path is used only when the output is neither fixed width nor UTF-8, the source
    // allows direct rows and FastRows::queryOf finds a query behind the dataset.
    if (Query* query = o.fixedWidth || out.utf8() || !source.directRows() ? nullptr : FastRows::queryOf(ds)) {
        // The quote and the delimiter as bytes, once; one the code page
        // cannot hold leaves the rows to the general way, which counts it
        // in every cell.
        qint64 unheld = 0;
        QByteArray quote, delimiter;
        CodePage::appendCp1251(quote, o.valueQuote, unheld);
        CodePage::appendCp1251(delimiter, o.delimiter, unheld);
        if (unheld == 0) {
            direct = true;
            writeRowsFast(out, *query, columns, quote, delimiter, rows, job);
            writeFooter(out, columns, rule, o);
            return;
        }
    }

    QString line;
    while (!ds.eof()) {
        if (job.cancelled(rows)) // the text only when it is needed: not per row
            throw DbError(ExportStoppedText(rows), DbError::Cancelled);
        line.resize(0);
        for (const OutColumn& c : columns)
            AppendTextCell(line, c.textual ? c.field->asString() : c.field->displayText(), c.column, c.last, o);
        out.writeLine(line);
        ++rows;
        ds.next();
    }

    writeFooter(out, columns, rule, o);
}

// The closing rule needs header and footer on. Footer values are looked up by source position, so
// a hidden column keeps its slot.
void writeFooter(ExportFile& out, const QList<OutColumn>& columns, const QString& rule, const TExportTxtOpts& o)
{
    if (o.headerAndFooter)
        out.writeLine(rule);
    if (o.footerValues) {
        QString footer;
        for (const OutColumn& c : columns)
            AppendTextCell(footer, o.footerValues->value(c.position), c.column, c.last, o);
        out.writeLine(footer);
    }
}

// A DbError gives its own message; any other exception's what() is read as UTF-8.
QString failureText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

}

// Each cell is written as quote, value, quote, then the delimiter. Fixed width applies only to a
// column with a positive width: the value is escaped first and then cut or padded, so the width
// counts the escaped characters.
void AppendTextCell(QString& line, QStringView text, const ExportColumn& column, bool lastOfSource,
                    const TExportTxtOpts& o)
{
    line += o.valueQuote;
    if (o.fixedWidth && column.width > 0) {
        QString v = Escapes::encode(text.toString());
        const qsizetype width = column.width;
        if (v.size() > width) {
            v.truncate(width);
        } else if (v.size() < width) {
            const qsizetype missing = width - v.size();
            switch (column.alignment) {
            case ExportAlignment::Left:
                v.append(QString(missing, u' '));
                break;
            case ExportAlignment::Right:
                v.prepend(QString(missing, u' '));
                break;
            case ExportAlignment::Center:
                // The extra blank goes on the right: a width of 10 and "abc" leave 7 missing,
                // giving 3 blanks before and 4 after.
                v = QString(missing / 2, u' ') + v + QString(missing - missing / 2, u' ');
                break;
            }
        }
        line += v;
    } else {
        Escapes::appendEncoded(line, text);
    }
    line += o.valueQuote;
    if (!lastOfSource && !o.delimiter.isEmpty())
        line += o.delimiter;
}

// An empty fileName means asking the user, proposing the default target or the heading. message
// starts as message 11 and stays non-empty after any failure. Failures are reported in a message
// box here and not raised to the caller.
ExportSummary ExportText(const ExportSource& source, const QStringList& notes, QString& message,
                         const QString& fileName, const QString& title)
{
    ExportSummary summary;
    message = Msg(11);
    const TExportTxtOpts o = State().ExportTxtOpts;
    Dataset& ds = source.dataset();
    if (!ds.active())
        ds.open();
    const QString heading = title.isEmpty() ? ds.objectName() : title;

    QString file = fileName;
    if (file.isEmpty()) {
        const bool hasTarget = !o.defaultTarget.isEmpty();
        file = AskExportFile(CleanProposedName(hasTarget ? o.defaultTarget : heading, hasTarget), Msg(12),
                             Msg(Msgs::FilterExportText), QStringLiteral("txt"));
        if (file.isEmpty())
            return summary;
    }

    ExportFile out(file, o.cyrillicSet);
    if (!OpenOrReport(out, message))
        return summary;

    qint64 rows = 0;
    bool direct = false;
    try {
        RowJobProgress job(FormatMsg(Msg(Msgs::ExportingTo), {file}), !out.toStandardOutput());
        writeBody(out, source, heading, notes, o, rows, job, direct);
        message.clear();
    } catch (const DbError& e) {
        // For a real failure, its text goes in parentheses after message 11. On cancellation the
        // message is replaced by the stop text and shown with an information icon.
        if (e.kind() != DbError::Cancelled)
            message += QStringLiteral("\r\n(") + e.message() + u')';
        else
            message = e.message();
        MessageBox(message, Msg(Msgs::CaptionExportError),
                   e.kind() == DbError::Cancelled ? Mb::IconInformation : Mb::IconStop);
    } catch (const std::exception& e) {
        message += QStringLiteral("\r\n(") + failureText(e) + u')';
        MessageBox(message, Msg(Msgs::CaptionExportError), Mb::IconStop);
    }
    // The file is committed only when the body finished. A commit failure takes the same reporting
    // path and then the same discard.
    if (message.isEmpty()) {
        try {
            out.commit();
        } catch (const std::exception& e) {
            message += QStringLiteral("\r\n(") + failureText(e) + u')';
            MessageBox(message, Msg(Msgs::CaptionExportError), Mb::IconStop);
        }
    }
    // On any failure the file is discarded instead of committed, and the summary keeps no file
    // name or row count.
    if (!message.isEmpty()) {
        out.discard();
        return summary;
    }

    summary.fileName = file;
    summary.rows = rows;
    summary.directRows = direct;
    summary.replacedChars = out.replacedChars();
    if (summary.replacedChars > 0)
        MessageBox(ReplacedCharsText(summary), Msg(1), Mb::IconExclamation);
    return summary;
}

// Works on a copy and keeps the quote, footer values and a given delimiter. An empty delimiter
// becomes a tab, so the columns of a data-only file stay separable.
TExportTxtOpts DataOnlyExportOptions(TExportTxtOpts o)
{
    o.headerAndFooter = false;
    o.columnNames = true;
    o.pageBreaks = false;
    o.fixedWidth = false;
    o.cyrillicSet = TExportTxtOpts::CyrWindows;
    o.beforeText.clear();
    o.afterText.clear();
    if (o.delimiter.isEmpty())
        o.delimiter = QStringLiteral("\t");
    return o;
}

// Copies the session's text-export options when constructed, and the destructor writes that copy
// back. Options changed inside the scope are therefore restored even when an exception leaves it.
ExportTxtOptsRestorer::ExportTxtOptsRestorer() : saved_(State().ExportTxtOpts) {}

ExportTxtOptsRestorer::~ExportTxtOptsRestorer() { State().ExportTxtOpts = saved_; }
