/*
 * Imports a tab-separated or grouped text file into a table of the current database, with one
 * record per line or per group. TextImport::run drives fixed steps. prepare opens the file, asks
 * the server for filter and procedure names, and reads the directive and header lines.
 * openDestination reads the table's fields and mapHeader matches them to header columns.
 * importLines writes the records through a TableAppender and, after a complete run, calls the
 * procedure and commits. Failures before writing are ImportFailure values and failures during
 * writing are DbError; a ValueError rejects only its own record.
 */
#include "ImportTextFile.h"

#include "TableAppender.h"
#include "TextValues.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RowCursor.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/ConnectionSetup.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/Escapes.h"
#include "text/LineReader.h"
#include "text/Matching.h"
#include "text/Numbers.h"

#include <QDateTime>
#include <climits>
#include <limits>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <optional>

namespace {

const QString kImportData = QStringLiteral("ImportData");
const QString kSession = QStringLiteral("Session");
// The progress window is told the line number at most this often.
constexpr qint64 kProgressMs = 50;

// A failure that ends the import: its text and the caption of its box.
struct ImportFailure {
    QString text;
    QString caption;
};

// A value the before-post check refuses: the record fails with this text.
struct ValueError {
    QString text;
};

// How one destination field is filled.
struct ColumnState {
    int field = -1;      // index into the appender's columns
    QString name;
    char kind = 'T';     // '0' integer, '1' number, 'D' date, 'H' time, 'M' date-time, 'T' text
    bool exact = false;  // an exact decimal: written as its digits
    bool fill = true;    // a field without value gets its kind's default
    bool required = false;
    int column = -1;     // the header column (group: the pair) it maps to
};

// A numeric field is exact (kind '1', kept as its digits) when it is flagged decimal, declared
// NUMERIC, DECIMAL or MONEY, or carried as a string. Otherwise doubles and floats are '1' and all
// other numeric types '0'. Date-time fields split by their temporal part, and every other field is
// text.
char kindOf(const AppendColumn& c, bool* exact)
{
    *exact = false;
    switch (c.kind) {
    case FieldKind::Numeric: {
        const QString& d = c.declared;
        if (c.decimal || d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL"))
            || d.contains(QLatin1String("MONEY")) || c.type.id() == QMetaType::QString) {
            *exact = true;
            return '1';
        }
        switch (c.type.id()) {
        case QMetaType::Double: case QMetaType::Float: return '1';
        default: return '0';
        }
    }
    case FieldKind::DateTime:
        switch (c.temporal()) {
        case AppendColumn::Date: return 'D';
        case AppendColumn::Time: return 'H';
        default: return 'M';
        }
    default:
        return 'T';
    }
}

// The first value of a statement's first row as text, with bound values.
QString valueOf(Connection& c, const QString& sql, const QVariantList& binds = {})
{
    // Only the first row is read; a statement that yields no row gives an empty string.
    auto cursor = c.openCursor(sql, binds);
    QString value;
    if (cursor->next())
        value = cursor->value(0).toString();
    return value;
}

// The name a server function gives for the file; a database without the
// function imports without it.
QString askServerName(Connection& c, const QString& function, const QString& fileName)
{
    // Any DbError, such as from a database that lacks the function, gives an empty name, which the
    // rest of the import treats as "none".
    QuietMessages quiet;
    try {
        return valueOf(c, QStringLiteral("SELECT ") + function + QStringLiteral("(?)"), {fileName}).trimmed();
    } catch (const DbError&) {
        return QString();
    }
}

class TextImport {
public:
    // The table given here can still be replaced by the first item of a directive line in
    // readHead.
    TextImport(const QString& caption, const QString& fileName, const QString& table, const TextImportSettings& s)
        : caption_(caption), fileName_(fileName), settings_(s)
    {
        result_.table = table;
    }

    TextImportResult run();

private:
    void prepare();
    void readHead();
    void openDestination();
    void mapHeader();
    void importLines();
    void importTable();
    void importGroups();
    void finishImport();

    QString filtered(const QString& line, qint64 lineNo);
    bool nextLine(QString& line);
    void showPosition();
    void writeRecord(const QList<QStringView>& values, qint64 lineNo, const QString& shownLine);
    QVariant convert(const ColumnState& s, QStringView text, qint64 lineNo) const;
    QList<QStringView> columns_; // the current line cut at its tabs
    bool recordFailed(const QString& error, const QString& line);
    int drawSessionNumber();

    QString caption_;
    QString fileName_;
    TextImportSettings settings_;
    TextImportResult result_;

    Connection* conn_ = nullptr;
    // A reference to the process-wide progress sink; its Cancel button is read by cancelled().
    ProgressSink& progress_ = Progress();
    LineReader reader_;
    // Counts every line read, blank ones and the directive and header included, so reported line
    // numbers match the file.
    qint64 lineNo_ = 0;
    // An estimate of the bytes read, compared with the file size that set the gauge maximum.
    qint64 position_ = 0;
    // The gauge maximum is the file size shifted right by this amount, so that it fits an int.
    int gaugeShift_ = 0;
    QElapsedTimer clock_;
    // Starting at minus the interval makes the first showPosition call update at once.
    qint64 lastShown_ = -kProgressMs;

    QString filter_;
    QString header_;
    bool importData_ = false;
    bool useSession_ = false;
    int sessionField_ = -1;
    std::unique_ptr<TableAppender> appender_;
    QList<ColumnState> states_;
    QList<int> assigned_;  // appender columns written, in order
    QList<int> stateOf_;   // for each assigned column: its state, or -1 for Session
    bool stopped_ = false;
    QString stopError_;
    bool cancelled_ = false;
    // Asked before every line: true once the user pressed Cancel.
    bool cancelled()
    {
        // Once seen, Cancel stays latched, so a later clear of the sink does not resume the
        // import.
        if (!cancelled_ && progress_.cancelRequested())
            cancelled_ = true;
        return cancelled_;
    }
};

bool TextImport::nextLine(QString& line)
{
    // A read error is told apart from the end of the file and thrown, so a broken file never looks
    // like a short one.
    if (!reader_.next(line)) {
        if (!reader_.error().isEmpty())
            throw DbError(reader_.error());
        return false;
    }
    ++lineNo_;
    // Each line counts its characters plus two for the line break.
    position_ += line.size() + 2;
    return true;
}

void TextImport::showPosition()
{
    // The window is updated at most once per kProgressMs milliseconds, however many lines go by.
    if (clock_.elapsed() - lastShown_ < kProgressMs)
        return;
    lastShown_ = clock_.elapsed();
    progress_.setInfo(QString::number(lineNo_));
    progress_.setProgress(int(position_ >> gaugeShift_));
}

QString TextImport::filtered(const QString& line, qint64 lineNo)
{
    // Without a server filter the line is used as it is. With one, every line, the header
    // included, goes to the server as filter(lineNo, line), and the result replaces it.
    if (filter_.isEmpty())
        return line;
    return valueOf(*conn_, QStringLiteral("SELECT ") + filter_ + QStringLiteral("(?, ?)"),
                   {QVariant(qlonglong(lineNo)), line});
}

// Steps 2 to 4: the file, the server's names, the directive and header lines.
void TextImport::prepare()
{
    // A negative size means the file cannot be read, and message 22 names it.
    const qint64 size = FileSizeOf(fileName_);
    if (size < 0)
        throw ImportFailure{FormatMsg(Msg(22), {fileName_}), Msg(0)};
    // Example: a 5 GiB file (5368709120 bytes) is above INT_MAX when shifted by 1 and fits when
    // shifted by 2, so the shift is 2.
    while ((size >> gaugeShift_) > INT_MAX)
        ++gaugeShift_;
    progress_.setMaximum(int(size >> gaugeShift_));
    progress_.setCaption(caption_);
    progress_.setLabel(Msg(23) + QStringLiteral(" \"") + fileName_ + QLatin1Char('"'));
    // Both names are asked before the file is read; a procedure named in the directive replaces
    // the server's one in readHead.
    filter_ = askServerName(*conn_, QStringLiteral("GetTxtImportFilter"), fileName_);
    result_.procedure = askServerName(*conn_, QStringLiteral("GetTxtImportProc"), fileName_);
    if (!reader_.open(fileName_))
        throw ImportFailure{FormatMsg(Msg(22), {fileName_}), Msg(0)};
    readHead();
}

// The first non-blank line is either the header or a directive. When DirectiveItems finds no
// items, the line is the header. Item 0 of a directive names the table and item 1 the procedure. A
// "$USE FIRST" item makes the directive line itself the header; otherwise the next non-blank line
// is.
void TextImport::readHead()
{
    QString line;
    QString first;
    try {
        while (nextLine(line)) {
            if (!line.trimmed().isEmpty()) {
                first = line.trimmed();
                break;
            }
        }
    } catch (const DbError& e) {
        // A read failure is turned into an ImportFailure, so it is shown before any writing with
        // its own caption.
        throw ImportFailure{e.message(), Msg(0)};
    }
    if (first.isEmpty()) {
        // noData lets ImportTextFile pass over an empty file without throwing.
        result_.noData = true;
        throw ImportFailure{Msg(24), Msg(0)};
    }
    const QStringList items = DirectiveItems(first);
    if (items.isEmpty()) {
        header_ = first;
        return;
    }
    if (!items.value(0).trimmed().isEmpty())
        result_.table = items.value(0).trimmed();
    if (!items.value(1).trimmed().isEmpty())
        result_.procedure = items.value(1).trimmed();
    for (const QString& item : items) {
        if (item.compare(QLatin1String("$USE FIRST"), Qt::CaseInsensitive) == 0) {
            header_ = first;
            return;
        }
    }
    try {
        while (nextLine(line)) {
            if (!line.trimmed().isEmpty()) {
                header_ = line.trimmed();
                return;
            }
        }
    } catch (const DbError& e) {
        throw ImportFailure{e.message(), Msg(0)};
    }
    // A directive and nothing after it.
    result_.noData = true;
    throw ImportFailure{Msg(24), Msg(0)};
}

// Step 5: the destination's fields and their kinds.
void TextImport::openDestination()
{
    const QString table = result_.table.trimmed();
    if (table.isEmpty())
        throw ImportFailure{Msg(25), Msg(2)};
    // The "ImportData" staging table, in any case, maps its columns by position and always draws a
    // session number.
    importData_ = table.compare(kImportData, Qt::CaseInsensitive) == 0;
    try {
        appender_ = std::make_unique<TableAppender>(*conn_, table);
    } catch (const DbError& e) {
        throw ImportFailure{e.message(), Msg(2)};
    }
    const QList<AppendColumn>& columns = appender_->columns();
    for (int i = 0; i < columns.size(); ++i) {
        const AppendColumn& c = columns.at(i);
        // Only the first field named Session, in any case, becomes the session field; it is never
        // filled from the file.
        if (c.name.compare(kSession, Qt::CaseInsensitive) == 0 && sessionField_ < 0) {
            sessionField_ = i;
            continue;
        }
        ColumnState s;
        s.field = i;
        s.name = c.name;
        s.kind = kindOf(c, &s.exact);
        s.required = c.required;
        states_ << s;
    }
    // The staging table uses a session even without a Session field, but the number is written
    // only when such a field exists.
    useSession_ = importData_ || sessionField_ >= 0;
}

// Step 6: each field finds its header column, or the user says how to fill it.
void TextImport::mapHeader()
{
    QString header;
    try {
        // The header goes through the server filter too, with its own line number.
        header = filtered(header_, lineNo_);
    } catch (const DbError& e) {
        throw ImportFailure{e.message(), Msg(0)};
    }
    if (header.trimmed().isEmpty())
        throw ImportFailure{Msg(27) + QLatin1Char('"') + fileName_ + QStringLiteral("\"."), Msg(0)};
    // The header is cut at its tabs, and each field looks up its column by name in the resulting
    // list.
    const TolerantList names(UniqueHeaderNames(header.split(QLatin1Char('\t'))));
    int matched = 0;
    for (ColumnState& s : states_) {
        s.column = names.indexOf(s.name);
        if (s.column >= 0) {
            ++matched;
            continue;
        }
        // A column the server numbers itself is left to it.
        if (appender_->columns().at(s.field).generated) {
            // An unmatched generated field is left for the server to fill and is never asked
            // about.
            s.fill = false;
            continue;
        }
        // Two questions follow: first whether to go on without the column, then Yes to fill the
        // field with defaults or No to leave it empty (No is the default button). Cancel in either
        // ends the import with message 30.
        if (MessageBox(FormatMsg(Msg(28), {fileName_, s.name}) + QLatin1Char('\r') + Msg(29), Msg(4),
                       Mb::OkCancel | Mb::IconQuestion)
            == Mb::IdCancel)
            throw ImportFailure{Msg(30), Msg(0)};
        const int answer =
            MessageBox(FormatMsg(Msg(31), {s.name}), Msg(32), Mb::YesNoCancel | Mb::IconQuestion | Mb::DefButton2);
        if (answer == Mb::IdCancel)
            throw ImportFailure{Msg(30), Msg(0)};
        s.fill = answer == Mb::IdYes;
    }
    // At least one field must find its column; otherwise nothing in the file could be imported.
    if (matched == 0)
        throw ImportFailure{Msg(33), Msg(0)};
}

int TextImport::drawSessionNumber()
{
    const QString table = appender_->quotedTable();
    for (;;) {
        // The number is drawn from 1 to 10000000 inclusive and drawn again until no row of the
        // table holds it; the loop has no bound.
        const int n = int(QRandomGenerator::global()->bounded(1, 10000001));
        auto cursor = conn_->openCursor(QStringLiteral("SELECT \"Session\" FROM ") + table
                                            + QStringLiteral(" WHERE \"Session\" = ?"),
                                        {n});
        if (!cursor->next())
            return n;
    }
}

// The before-post check: the value of one field as the record gets it.
QVariant TextImport::convert(const ColumnState& s, QStringView value, qint64 lineNo) const
{
    // The everyday values of a file are read from the line itself, without
    // a copy: plain integers and decimals, ISO and day-first dates, texts.
    if (!value.isEmpty()) {
        // Kinds 'H' and 'M' and exact decimals always take the full parse below. A fast-path miss
        // also falls through to it with the same text.
        switch (s.kind) {
        case '0':
            if (const auto n = TextValues::plainIntegerOf(value))
                return *n;
            break;
        case '1':
            if (!s.exact)
                if (const auto d = TextValues::plainDoubleOf(value))
                    return *d;
            break;
        case 'D':
            if (const auto d = TextValues::plainDateOf(value))
                return *d;
            break;
        case 'H':
        case 'M':
            break;
        default:
            // Text kinds return at once; nothing below changes them.
            return value.toString();
        }
    }
    QString text = value.toString();
    auto label = [&]() {
        return QStringLiteral(" ") + Msg(40) + QStringLiteral(" \"") + s.name + QStringLiteral("\" ") + Msg(41)
            + QLatin1Char(' ') + QString::number(lineNo);
    };
    auto refuse = [&](int message) {
        return ValueError{QLatin1Char('"') + text + QLatin1Char('"') + label() + QLatin1Char(' ') + Msg(message)};
    };
    // Empty values of mapped columns also reach the defaults, because `fill` stays true for them.
    // An empty date, for example, becomes ServerDate() and is then parsed by dateOf.
    if (text.isEmpty()) {
        // A field left unfilled gets an empty string when it is text and a null otherwise, unless
        // it is required, in which case the record is refused with message 42.
        if (!s.fill) {
            if (s.kind == 'T')
                return QString(QLatin1String(""));
            if (s.required)
                throw refuse(42);
            return QVariant();
        }
        switch (s.kind) {
        case '0': text = QStringLiteral("0"); break;
        case '1': text = QStringLiteral("0.0"); break;
        case 'D': text = ServerDate(); break;
        case 'H': text = QStringLiteral("00:00"); break;
        case 'M': text = ServerDate() + QStringLiteral(" 0:0"); break;
        default: return QString(QLatin1String(""));
        }
    }
    switch (s.kind) {
    case '0': {
        const auto n = TextValues::integerOf(text);
        if (!n)
            throw refuse(43);
        return *n;
    }
    case '1': {
        // Exact decimals are parsed by ParseNumberText; its DbError becomes a refusal with message
        // 43, the same message as a bad integer.
        if (s.exact) {
            try {
                return ParseNumberText(text);
            } catch (const DbError&) {
                throw refuse(43);
            }
        }
        const auto d = TextValues::doubleOf(text);
        if (!d)
            throw refuse(43);
        return *d;
    }
    case 'D': {
        const auto d = TextValues::dateOf(text);
        if (!d)
            throw refuse(44);
        return *d;
    }
    case 'H': {
        const auto t = TextValues::timeOf(text);
        if (!t)
            throw refuse(45);
        return *t;
    }
    case 'M': {
        const auto dt = TextValues::dateTimeOf(text);
        if (!dt)
            throw refuse(46);
        return *dt;
    }
    default:
        return text;
    }
}

// A record that could not be written: the user lets the line go or stops.
bool TextImport::recordFailed(const QString& error, const QString& line)
{
    // The default button is Cancel, so Enter stops the import instead of skipping the line.
    if (MessageBox(Msg(34) + QLatin1Char('\r') + error, Msg(0), Mb::OkCancel | Mb::IconExclamation | Mb::DefButton2)
        == Mb::IdCancel) {
        // `stopped_` ends the read loops, and importLines then throws a DbError with this text.
        stopped_ = true;
        stopError_ = error;
        return false;
    }
    // Skipped lines are listed at the end, but only when the whole import succeeds.
    ++result_.rejected;
    result_.rejectedLines << line;
    return true;
}

void TextImport::writeRecord(const QList<QStringView>& values, qint64 lineNo, const QString& shownLine)
{
    QVariantList row;
    row.reserve(assigned_.size());
    try {
        for (int k = 0; k < assigned_.size(); ++k) {
            const int si = stateOf_.at(k);
            if (si < 0) {
                // The Session column gets the number drawn in importLines, the same one for every
                // record of the file.
                row << result_.sessionNumber;
                continue;
            }
            const ColumnState& s = states_.at(si);
            // An unmapped field, or a column beyond the cells of a short line, gets an empty
            // value, and convert turns that into a default, an empty text or a null.
            const QStringView raw = s.column >= 0 && s.column < values.size() ? values.at(s.column) : QStringView();
            // Most values hold no escape: they are taken as they are.
            if (raw.contains(u'\\'))
                row << convert(s, Escapes::decode(raw.toString()), lineNo);
            else
                row << convert(s, raw, lineNo);
        }
    } catch (const ValueError& e) {
        // Its answer is not needed here: a Cancel answer has already set `stopped_`, which ends
        // the loop.
        recordFailed(e.text, shownLine);
        return;
    }
    // The shown line travels as the row's context, so an append that fails later can report the
    // same text.
    appender_->append(row, Row{shownLine});
}

void TextImport::importTable()
{
    QString line;
    // The stop and Cancel checks come before the read, so no line is consumed after either.
    while (!stopped_ && !cancelled() && nextLine(line)) {
        showPosition();
        if (line.trimmed().isEmpty())
            continue;
        // A filter that returns blank text drops the line without rejecting it.
        const QString text = filtered(line, lineNo_);
        if (text.trimmed().isEmpty())
            continue;
        columns_.clear();
        // Empty cells between tabs are kept, so every value stays at its header column's index.
        for (const QStringView column : QStringView(text).tokenize(u'\t'))
            columns_ << column;
        writeRecord(columns_, lineNo_, text);
    }
}

void TextImport::importGroups()
{
    const QString delimiter = settings_.groupDelimiter.trimmed();
    QStringList names;
    TextValues::UniqueNames uniqueNames;
    QStringList values;
    QStringList lines;
    qint64 groupLine = 0;
    // Each group maps the fields afresh from its own names, so groups can differ in field order
    // and field set. A field its group does not name gets an empty value.
    auto endGroup = [&]() {
        if (names.isEmpty())
            return;
        const TolerantList list(names);
        for (ColumnState& s : states_)
            s.column = list.indexOf(s.name);
        columns_.clear();
        for (const QString& value : values)
            columns_ << QStringView(value);
        writeRecord(columns_, groupLine, lines.join(QStringLiteral("\r\n")));
        names.clear();
        uniqueNames.clear();
        values.clear();
        lines.clear();
    };
    QString line;
    while (!stopped_ && !cancelled() && nextLine(line)) {
        showPosition();
        const QString trimmed = line.trimmed();
        // Without a delimiter setting a blank line ends the group; with one, a line equal to it
        // after trimming ends the group.
        if (delimiter.isEmpty() ? trimmed.isEmpty() : trimmed == delimiter) {
            endGroup();
            continue;
        }
        // The filter is applied only after the delimiter test, so delimiter lines are never sent
        // to the server.
        const QString text = filtered(line, lineNo_);
        QString name, value;
        // Lines that splitGroupLine cannot split into a name and a value are skipped silently.
        if (!TextValues::splitGroupLine(text, name, value))
            continue;
        // A name met again in the group gets the next number.
        const QString unique = uniqueNames.add(name);
        // The group's record is reported under the line number of its first name line.
        if (names.isEmpty())
            groupLine = lineNo_;
        names << unique;
        values << value;
        lines << text;
    }
    // A group cut short by Cancel is not written: it may lack its last lines.
    if (!stopped_ && !cancelled_)
        endGroup();
}

// Steps 7 to 11.
void TextImport::importLines()
{
    const QList<AppendColumn>& columns = appender_->columns();
    // Example: with fields A, Session, B, C, K1 and K2, Session has no state, so A gets column 0,
    // B column 1 and C column 2, and the loop stops at K1.
    if (importData_ && !settings_.groupLayout) {
        // The staging table: field i takes column i, the last two fields
        // (the table's own keys) excepted.
        int column = 0;
        QList<ColumnState> positional;
        for (const ColumnState& s : std::as_const(states_)) {
            if (s.field >= columns.size() - 2)
                break;
            ColumnState p = s;
            p.column = column++;
            positional << p;
        }
        states_ = positional;
    }
    for (int i = 0; i < states_.size(); ++i) {
        const ColumnState& s = states_.at(i);
        const AppendColumn& c = columns.at(s.field);
        // Left alone: a field that gets no column and keeps its value, and
        // a numbered key that no column names.
        if (s.column < 0 && (!s.fill || c.generated) && !settings_.groupLayout)
            continue;
        if (settings_.groupLayout && c.generated)
            continue;
        // In group layout every non-generated field is assigned, because each group maps its
        // columns only when it ends.
        assigned_ << s.field;
        stateOf_ << i;
    }
    // The Session field is assigned last, which is why stateOf_ holds -1 for it.
    if (useSession_ && sessionField_ >= 0) {
        assigned_ << sessionField_;
        stateOf_ << -1;
    }
    appender_->setAssigned(assigned_);
    // The handler answers true to skip the row and go on, and false to stop, exactly as
    // recordFailed does for values refused before the append.
    appender_->setFailureHandler([this](const QVariantList&, const Row& context, const QString& error) {
        return recordFailed(error, context.value(0).toString());
    });

    // The progress window is shown only when messages are not quieted.
    if (State().MessageQuietCount == 0)
        progress_.show();
    // From here on a failure rolls back the transaction and the count box is shown.
    result_.started = true;
    if (settings_.inTransaction)
        BeginWork(kImportData);
    // The session number is drawn after BeginWork, inside the import's transaction.
    if (useSession_)
        result_.sessionNumber = drawSessionNumber();

    if (settings_.groupLayout)
        importGroups();
    else
        importTable();
    // Rows held back for a batch are written also when the user stopped:
    // without a transaction every record before the stop stays.
    if (!appender_->stopped())
        appender_->finish();
    // `stopError_` stays empty when only the appender stopped; run then falls back to the server's
    // last error text or to message 30.
    if (stopped_ || appender_->stopped())
        throw DbError(stopError_);
    result_.imported = appender_->appended();
    if (cancelled_) {
        // What was imported stays pending in the transaction for the user
        // to commit or roll back; the procedure is for a whole file only.
        result_.cancelled = true;
        if (settings_.inTransaction && State().TransactionDepth > 0)
            --State().TransactionDepth;
        return;
    }
    finishImport();
}

void TextImport::finishImport()
{
    const QString procedure = result_.procedure;
    if (!procedure.isEmpty()) {
        // The user sees the call with the values written inline; the call that actually runs binds
        // them.
        const QString call = procedure + QLatin1Char('(') + QString::number(result_.sessionNumber)
            + QStringLiteral(", ") + QuotedSql(fileName_) + QLatin1Char(')');
        if (MessageBox(Msg(36) + QStringLiteral("\r   ") + call, Msg(4), Mb::YesNo | Mb::IconQuestion | Mb::DefButton2)
            == Mb::IdYes) {
            // The session number and the file name travel as bound values.
            const QString bound = procedure + QStringLiteral("(?, ?)");
            // With the INTRBASE driver the procedure is selected from and its ErrMsg column read;
            // other drivers call it as a function. A non-empty text is an error that rolls the
            // import back.
            const QString sql = Aliases::driverText(conn_->driver()).compare(QLatin1String("INTRBASE"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("SELECT ErrMsg FROM ") + bound
                : QStringLiteral("SELECT ") + bound;
            const QString error = valueOf(*conn_, sql, {result_.sessionNumber, fileName_}).trimmed();
            if (!error.isEmpty())
                throw DbError(error);
        }
    }
    // The commit comes only after the procedure has returned no error or was declined.
    if (settings_.inTransaction)
        CommitWork(kImportData);
}

TextImportResult TextImport::run()
{
    clock_.start();
    progress_.clearCancel();
    // The text is cleared so that a server error found later belongs to this import.
    State().LastErrorText.clear();
    conn_ = CurrentConnection();
    QString failure;
    try {
        if (!conn_ || !conn_->connected())
            throw ImportFailure{Msg(Msgs::DatabaseNotSelected), Msg(0)};
        prepare();
        openDestination();
        // Group layout maps its names per group, and the staging table maps by position, so
        // neither uses the header.
        if (!settings_.groupLayout && !importData_)
            mapHeader();
        try {
            importLines();
        } catch (const DbError& e) {
            // Only a begun import is rolled back. A failing rollback is swallowed, so the first
            // error is the one reported.
            if (settings_.inTransaction && result_.started) {
                QuietMessages quiet;
                try {
                    RollbackWork(kImportData);
                } catch (const DbError&) {
                }
            }
            const QString server = State().LastErrorText.trimmed();
            // The server's own text is preferred to the exception's; message 30 is used when both
            // are empty, as after a stop with no error text.
            failure = server.isEmpty() ? e.message() : server;
            if (failure.isEmpty())
                failure = Msg(30);
            MessageBox(failure, Msg(2), Mb::IconExclamation);
        }
    } catch (const ImportFailure& f) {
        failure = f.text;
        MessageBox(f.text, f.caption, Mb::IconExclamation);
    } catch (const DbError& e) {
        failure = e.message();
        MessageBox(failure, Msg(0), Mb::IconExclamation);
    }

    const bool ok = failure.isEmpty();
    if (ok)
        progress_.setProgress(int(position_ >> gaugeShift_));
    progress_.hide();
    // A failure or a stop reports no imported records, whatever the appender had already written.
    if (!ok || stopped_)
        result_.imported = 0;
    if (!ok) {
        // The rejected lines are shown only after a successful run, and a failure clears them.
        result_.rejectedLines.clear();
    } else if (!result_.rejectedLines.isEmpty()) {
        ShowMessageList(Msg(35), FormatMsg(Msg(37), {QString::number(result_.rejected)}),
                        result_.rejectedLines.join(QStringLiteral("\r\n")), false, nullptr);
    }
    // The appender is released before the closing boxes are shown.
    appender_.reset();
    // Messages 80 and 81 are the singular and plural forms of the cancelled import's count.
    if (result_.started && result_.cancelled)
        MessageBox(FormatMsg(Msg(result_.imported == 1 ? 80 : 81), {QString::number(result_.imported)}), Msg(0),
                   Mb::IconInformation);
    else if (result_.started)
        MessageBox(FormatMsg(Msg(38), {QString::number(result_.imported)}), Msg(0), Mb::IconInformation);
    result_.failure = failure;
    return result_;
}

}

TextImportResult ImportText(const QString& caption, const QString& fileName, const QString& table,
                            const TextImportSettings& settings)
{
    // Each call builds a fresh TextImport, so no state carries over from one file to the next.
    return TextImport(caption, fileName, table, settings).run();
}

void ImportTextFile(const QString& caption, const QString& fileName, const QString& table,
                    const TextImportSettings& settings)
{
    const TextImportResult r = ImportText(caption, fileName, table, settings);
    // An empty file is not an error here. Any other failure comes back as a DbError headed by
    // message 39, after run has already shown it in a box.
    if (!r.failure.isEmpty() && !r.noData)
        throw DbError(Msg(39) + QLatin1Char('\r') + r.failure);
}
