#include "ConnectionSetup.h"

#include "Paths.h"
#include "Prompter.h"
#include "SessionState.h"
#include "ZelUtil.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "scripts/ScriptSplitter.h"
#include "text/LineReader.h"
#include "text/Formats.h"
#include "lang/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

namespace {

// The per-alias initialization script: the alias (or database) name, ".SQL"
// added when the name has no dot, in the program folder when it names none.
// File names differ in case on this platform, so a file whose name matches
// without regard to case is taken when the exact one is missing.
QString initScriptName(const Connection& c)
{
    QString name = c.aliasName().isEmpty() ? c.databaseName() : c.aliasName();
    if (!name.contains('.'))
        name += QStringLiteral(".SQL");
    if (!name.contains('/') && !name.contains('\\'))
        name = Paths::programFolder() + name;
    name = Paths::mapWindowsPath(name);
    if (QFileInfo::exists(name))
        return name;
    const QFileInfo info(name);
    const QStringList entries = info.dir().entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(e);
    return name;
}

bool skippedInitLine(const QString& line)
{
    const QString head = line.left(2).toUpper();
    return head == QLatin1String("GO") || head == QLatin1String(";;") || line == QLatin1String(";");
}

// Each line is a statement, but a quoted literal that runs over the line
// end takes the following lines with it, verbatim: data is never cut into
// statements.
void runInitScript(const Connection& c)
{
    LineReader reader;
    if (!reader.open(initScriptName(c)))
        return; // no script, or one that cannot be read: nothing to run
    SqlLexState lex;
    QString statement;
    QString line;
    int literalLine = 0;
    int lineNo = 0;
    while (reader.next(line)) {
        ++lineNo;
        const bool continuing = lex.inLiteral();
        if (!continuing) {
            if (skippedInitLine(line))
                continue;
            statement.clear();
        }
        statement += line;
        lex.scan(line);
        if (lex.inLiteral()) {
            if (!continuing || lex.openedLiteral())
                literalLine = lineNo;
            statement += reader.lineEnd();
            continue;
        }
        lex.reset();
        ExecuteForValue(statement);
    }
    if (lex.inLiteral())
        MessageBox(QStringLiteral("%1: the quoted text that begins on line %2 is never closed: the statement was not run.")
                       .arg(reader.displayName())
                       .arg(literalLine),
                   Msg(Msgs::CaptionSqlException), Mb::IconStop);
}

void setConnectionVariables()
{
    QuietMessages quiet;
    const QVariant number = ExecuteForValue(QStringLiteral("SELECT Connection_property('Number')"));
    qint32 id = State().LastSqlFailed ? 0 : number.toInt();
    if (id == 0) {
        QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
        id = qint32(random.bounded(10000000));
    }
    State().ConnectionNumber = id;
    State().LastSqlFailed = 0;
    ExecuteForValue(QStringLiteral("SET bvrConnectID = %1").arg(id));
    if (State().LastSqlFailed)
        ExecuteForValue(QStringLiteral("SET @bvrConnectID = %1").arg(id));
    ExecuteForValue(QStringLiteral("SET bvrExecDir = ") + QuotedSql(Paths::programFolder()));
}

QString localDate() { return Formats::date(QDate::currentDate()); }
QString localTime() { return Formats::time(QTime::currentTime()); }

// Turns a server's date text into the fixed form: trailing non-digits
// removed, ",", "/" and "-" become the date separator.
QString normalizeDateText(QString text)
{
    while (!text.isEmpty() && !text.back().isDigit())
        text.chop(1);
    for (QChar& ch : text)
        if (ch == ',' || ch == '/' || ch == '-')
            ch = '.';
    return text;
}

QString askServer(const QString& sql)
{
    QuietMessages quiet;
    const bool saved = State().ContinueOnSqlError;
    State().ContinueOnSqlError = true;
    const QVariant v = ExecuteForValue(sql);
    const bool failed = State().LastSqlFailed != 0;
    State().ContinueOnSqlError = saved;
    return failed ? QString() : v.toString();
}

}

void ConnectionSetup(Connection& connection, const QString& secondDatabaseName)
{
    const QString temp = Paths::tempFolder();
    Paths::ensureFolder(temp);
    QDir::setCurrent(temp);

    State().CurrentConnection = &connection;
    State().WorkQuery.reset();
    State().WorkQuery2.reset();
    State().WorkQuery = std::make_shared<TZelWorkQuery>(connection.databaseName());
    State().WorkQuery2 = std::make_shared<TZelWorkQuery>(secondDatabaseName);

    // Numbers and dates are shown in the fixed formats whatever the regional
    // settings; the C locale keeps Qt's own number texts the same.
    QLocale::setDefault(QLocale::c());

    const bool savedContinue = State().ContinueOnSqlError;
    State().ContinueOnSqlError = true;
    runInitScript(connection);
    setConnectionVariables();
    State().ContinueOnSqlError = savedContinue;

    // What the set-up wrote is committed here: left in the open transaction
    // it would keep a SQLite file locked for every other program, and
    // quitting would ask about changes the user never made.
    try {
        if (connection.connected())
            connection.commit();
    } catch (const DbError&) {
        // The set-up never fails its caller for a database failure.
    }
}

Connection* CurrentConnection() { return State().CurrentConnection.data(); }

QString ServerDate()
{
    if (!State().ServerClock)
        return localDate();
    QString text = askServer(QStringLiteral("SELECT String(current date)"));
    if (text.isEmpty())
        text = askServer(QStringLiteral("SELECT Now()")).left(10);
    return text.isEmpty() ? localDate() : normalizeDateText(text);
}

QString ServerTime()
{
    if (!State().ServerClock)
        return localTime();
    QString text = askServer(QStringLiteral("SELECT String(CURRENT TIME)"));
    if (text.isEmpty()) {
        const QString now = askServer(QStringLiteral("SELECT NOW()"));
        text = now.size() >= 16 ? now.mid(11, 5) : QString();
    }
    return text.isEmpty() ? localTime() : text.left(5);
}
