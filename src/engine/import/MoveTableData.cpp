#include "MoveTableData.h"

#include "TableAppender.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "scripts/ScriptLog.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/Formats.h"
#include "lang/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>
#include <memory>

namespace {

const QString kNullMarker = QStringLiteral("<NULL>");
// The progress window is told the record number at most this often: a
// repaint per row would cost more than the row.
constexpr qint64 kProgressMs = 50;

// The connections of one move: the open connection of a database name, or
// one opened for the move by alias (the engine layer's temporary database).
class MoveConnections {
public:
    Connection* get(const QString& databaseName)
    {
        if (databaseName.isEmpty())
            throw DbError(Msg(Msgs::DatabaseNotSelected));
        if (Connection* c = Connection::find(databaseName)) {
            if (!c->connected())
                c->open();
            return c;
        }
        auto c = std::make_unique<Connection>();
        c->setDatabaseName(databaseName);
        c->setAliasName(databaseName);
        c->setIsolation(Connection::DirtyRead);
        c->open();
        temporary_.push_back(std::move(c));
        return temporary_.back().get();
    }
    bool isTemporary(const Connection* c) const
    {
        for (const auto& t : temporary_)
            if (t.get() == c)
                return true;
        return false;
    }

private:
    std::vector<std::unique_ptr<Connection>> temporary_;
};

QString quotedTable(Connection& c, const QString& table)
{
    const Dialect& d = c.dialect();
    return d.quoteIdentifier(d.catalogName(c.db(), table));
}

// A destination field's default: the text the problem report shows and
// the value written. "<NULL>" leaves the field to the server.
struct FieldDefault {
    QString text;
    QVariant value;
};

FieldDefault defaultOf(const AppendColumn& c)
{
    if (c.generated)
        return {kNullMarker, {}};
    switch (c.kind) {
    case FieldKind::String:
        return {QString(), QString(QLatin1String(""))};
    case FieldKind::Numeric:
        return {QStringLiteral("0"), QVariant(qlonglong(0))};
    case FieldKind::DateTime: {
        const QDate today = QDate::currentDate();
        const QTime now = QTime::currentTime();
        const QTime minute(now.hour(), now.minute());
        switch (c.temporal()) {
        case AppendColumn::Date: return {Formats::date(today), today};
        case AppendColumn::Time: return {Formats::time(minute), minute};
        default: return {Formats::date(today) + QLatin1Char(' ') + Formats::time(minute), QDateTime(today, minute)};
        }
    }
    default:
        return {kNullMarker, {}};
    }
}

// Shows a failure of the steps before the copy and writes it to the log.
void reportEarly(const QString& text, const QString& caption)
{
    MessageBox(text, caption, Mb::IconStop);
    WriteLog(text);
}

}

int MoveTableData(const QString& source, const QString& destination, bool deleteFirst, int recordCount,
                  const QString& where)
{
    return MoveTable(source, destination, deleteFirst, recordCount, where).result;
}

MoveOutcome MoveTable(const QString& source, const QString& destination, bool deleteFirst, int recordCount,
                      const QString& where)
{
    MoveOutcome out;
    ProgressSink& progress = Progress();
    progress.clearCancel();
    if (State().MessageQuietCount == 0)
        progress.show();
    MoveConnections connections;
    QStringList report;
    bool failedEarly = false;
    int result = 0;
    qint64 skipped = 0;
    Connection* destConnection = nullptr;

    // Runs at every end: the progress window goes, the report reaches the log.
    auto finish = [&]() {
        if (failedEarly && skipped == 0)
            result = -1;
        progress.hide();
        for (const QString& line : report)
            WriteLog(line);
        out.result = result;
        out.skipped = skipped;
        return out;
    };

    // The destination cannot be opened or written to: the box says so, the
    // log also says why.
    auto destinationFailed = [&](const DbError& e) {
        reportEarly(QStringLiteral("Could not open \"") + destination + QStringLiteral("\". Data not moved."),
                    Msg(Msgs::CaptionSqlException));
        WriteLog(e.message());
        failedEarly = true;
        return finish();
    };

    const BdeTableName dest = ParseBDETableName(destination);
    const QString condition = where.trimmed();
    const QString whereLine = condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition;

    if (deleteFirst) {
        progress.setLabel(FormatMsg(Msg(Msgs::DeletingDataFrom), {destination}));
        QString table = dest.table;
        try {
            destConnection = connections.get(dest.alias);
            table = quotedTable(*destConnection, dest.table);
            destConnection->execute(QStringLiteral("DELETE FROM ") + table);
        } catch (const DbError& e) {
            // Shown even in a quiet run: the user asked for the table to be emptied.
            const qint16 quiet = State().MessageQuietCount;
            State().MessageQuietCount = 0;
            MessageBox(e.message(), FormatMsg(Msg(Msgs::CaptionSqlExceptionOn), {QStringLiteral("DELETE FROM ") + table}), Mb::IconStop);
            State().MessageQuietCount = quiet;
            WriteLog(e.message());
            failedEarly = true;
            return finish();
        }
    }

    const BdeTableName src = ParseBDETableName(source);
    Query sourceQuery;
    sourceQuery.setRawValues(true);
    int count = recordCount;
    try {
        Connection* sc = connections.get(src.alias);
        const QString table = quotedTable(*sc, src.table);
        sourceQuery.setConnection(sc);
        if (count == 0) {
            Query counter;
            counter.setConnection(sc);
            counter.addLine(QStringLiteral("SELECT Count(*) Cnt FROM ") + table);
            if (!whereLine.isEmpty())
                counter.addLine(whereLine);
            counter.open();
            count = int(qBound(qlonglong(0), counter.fieldByName(QStringLiteral("Cnt"))->asInteger(), qlonglong(INT_MAX)));
            counter.close();
        }
        sourceQuery.addLine(QStringLiteral("SELECT * FROM ") + table);
        if (!whereLine.isEmpty())
            sourceQuery.addLine(whereLine);
        sourceQuery.open();
        QString orderField;
        for (int i = 0; i < sourceQuery.fieldCount(); ++i) {
            const QString name = sourceQuery.field(i)->name();
            const QString upper = name.toUpper();
            if (upper == QLatin1String("N") || upper == QLatin1String("ID"))
                orderField = name;
        }
        if (!orderField.isEmpty()) {
            sourceQuery.addLine(QStringLiteral("ORDER BY ") + sc->dialect().quoteIdentifier(orderField));
            sourceQuery.close();
            sourceQuery.unprepare();
            sourceQuery.prepare();
            sourceQuery.open();
        }
    } catch (const DbError& e) {
        reportEarly(QStringLiteral("Could not (re)open \"") + source + QStringLiteral("\"\r") + e.message()
                        + QStringLiteral("\rData not moved.\r"),
                    Msg(Msgs::CaptionSqlException));
        failedEarly = true;
        return finish();
    }

    std::unique_ptr<TableAppender> appender;
    try {
        destConnection = connections.get(dest.alias);
        appender = std::make_unique<TableAppender>(*destConnection, dest.table);
    } catch (const DbError& e) {
        return destinationFailed(e);
    }
    const QList<AppendColumn>& columns = appender->columns();
    if (columns.isEmpty())
        return finish();

    // The field map: each destination field takes the first source field
    // of the same name, upper case compared.
    QStringList sourceNames;
    for (int i = 0; i < sourceQuery.fieldCount(); ++i)
        sourceNames << sourceQuery.field(i)->name().toUpper();
    QList<int> map;
    QList<FieldDefault> defaults;
    QStringList destNames;
    int matched = 0;
    for (const AppendColumn& c : columns) {
        const int s = int(sourceNames.indexOf(c.name.toUpper()));
        map << s;
        defaults << defaultOf(c);
        destNames << c.name.toUpper();
        if (s >= 0)
            ++matched;
    }
    // Every row assigns the same columns: the matched ones, the unmatched
    // ones that have a default, and the required ones (a required field
    // without a default gets the empty text). The rest are left to the server.
    QList<int> assigned;
    for (int j = 0; j < columns.size(); ++j) {
        const AppendColumn& c = columns.at(j);
        if (map.at(j) >= 0 || (!c.generated && (defaults.at(j).text != kNullMarker || c.required)))
            assigned << j;
    }

    if (count >= 0)
        progress.setMaximum(count);
    progress.setLabel(FormatMsg(Msg(Msgs::MovingDataTo), {destination}));

    if (matched == 0) {
        MessageBox(Msg(Msgs::NoMatchingFields), Msg(2), Mb::IconStop);
        result = -1;
        count = 0;
    } else {
        try {
            appender->setAssigned(assigned);
        } catch (const DbError& e) {
            return destinationFailed(e);
        }
    }

    // The problem report: a record line shows each destination field's
    // source value as text, or its default text.
    const QString separator(qMin(78, 10 * int(columns.size())), QLatin1Char('-'));
    QString lastError;
    bool firstFailure = true;
    auto recordLine = [&](const Row& row) {
        QStringList parts;
        for (int j = 0; j < columns.size(); ++j) {
            const int s = map.at(j);
            if (s >= 0 && s < row.size()) {
                const Field* f = sourceQuery.field(s);
                parts << f->render(f->normalize(row.at(s)));
            } else {
                parts << defaults.at(j).text;
            }
        }
        return parts.join(QLatin1Char('\t'));
    };
    appender->setFailureHandler([&](const QVariantList&, const Row& row, const QString& error) {
        ++skipped;
        if (report.isEmpty())
            report << QStringLiteral("Records not moved to \"") + destination + QLatin1Char('"') << separator
                   << destNames.join(QLatin1Char('\t')) << separator;
        const QString line = recordLine(row);
        const bool newError = firstFailure || error != lastError;
        firstFailure = false;
        lastError = error;
        if (newError)
            report << QStringLiteral(">>> ") + error + QStringLiteral(" :");
        report << line;
        if (!newError)
            return true;
        MessageBox(error, Msg(Msgs::CaptionSqlException), Mb::IconExclamation);
        return MessageBox(FormatMsg(Msg(Msgs::ProblemRecord), {line}), Msg(Msgs::CaptionSqlExceptionInfo), Mb::OkCancel | Mb::IconExclamation)
            != Mb::IdCancel;
    });

    const int total = count;
    int remaining = count;
    QElapsedTimer clock;
    clock.start();
    qint64 lastShown = -kProgressMs;
    QVariantList values;
    values.reserve(assigned.size());
    bool reading = false;
    bool copyFailed = false;
    // A destination connected only for this move is rolled back when the
    // copy fails: no one would see the half-moved table before it commits.
    const bool temporaryDest = destConnection && connections.isTemporary(destConnection);
    try {
        while ((remaining > 0 || remaining == -1) && !sourceQuery.eof()) {
            if (progress.cancelRequested()) {
                out.cancelled = true;
                break;
            }
            if (remaining >= 0 && clock.elapsed() - lastShown >= kProgressMs) {
                lastShown = clock.elapsed();
                const int position = total - remaining;
                progress.setInfo(QString::number(position + 1));
                progress.setProgress(position);
            }
            const Row& row = sourceQuery.currentRow();
            values.clear();
            for (int j : assigned) {
                const int s = map.at(j);
                QVariant v = s >= 0 ? row.at(s) : defaults.at(j).value;
                if (v.isNull() && columns.at(j).required)
                    v = defaults.at(j).text == kNullMarker ? QVariant(QString(QLatin1String(""))) : defaults.at(j).value;
                values << v;
            }
            if (!appender->append(values, row))
                break;
            reading = true;
            sourceQuery.next();
            reading = false;
            if (remaining != -1)
                --remaining;
        }
        appender->finish();
    } catch (const DbError& e) {
        // The source could not be read to its end, or the destination went
        // away (a lost connection): what was written stays, and the move
        // reports the failure.
        QString text;
        if (reading) {
            try {
                appender->finish();
            } catch (const DbError&) {
            }
            text = QStringLiteral("Could not read \"") + source + QStringLiteral("\"\r") + e.message();
        } else {
            text = QStringLiteral("Could not write to \"") + destination + QStringLiteral("\"\r") + e.message();
        }
        copyFailed = true;
        reportEarly(text + (temporaryDest ? QStringLiteral("\rData not moved.\r") : QStringLiteral("\rData moved only in part.\r")),
                    Msg(Msgs::CaptionSqlException));
        result = -1;
    }
    out.moved = copyFailed && temporaryDest ? 0 : appender->appended();
    if (result != -1)
        result = int(qMin<qint64>(skipped, INT_MAX));
    if (out.cancelled) {
        // The session log keeps its own words; the box speaks the user's.
        const QString text = StoppedText(out.moved, QStringLiteral("row"), QStringLiteral("rows"), QStringLiteral("moved"));
        WriteLog(text + QStringLiteral(" (\"") + source + QStringLiteral("\" to \"") + destination + QStringLiteral("\")"));
        MessageBox(FormatMsg(Msg(out.moved == 1 ? 84 : 85), {QString::number(out.moved)}), Msg(0), Mb::IconInformation);
    }

    if (!report.isEmpty())
        report << separator << QString();
    progress.setProgress(total);

    // A destination connected only for this move has no one else to commit it.
    if (temporaryDest && copyFailed) {
        try {
            destConnection->rollback();
        } catch (const DbError&) {
            // a lost server has dropped the transaction itself
        }
    } else if (temporaryDest) {
        try {
            destConnection->commit();
        } catch (const DbError& e) {
            reportEarly(e.message(), Msg(Msgs::CaptionSqlException));
            result = -1;
        }
    }
    return finish();
}
