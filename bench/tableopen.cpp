// Opens a table of 1,000,000 rows x 8 columns in the table window,
// offscreen, and prints how long the first rows take to show, how long a
// jump to the last row takes and the peak memory, next to the time
// sqlite3 needs to read the whole table.
//
//   build/bin/bench_tableopen
//
// The table is the Sales table that bench/run uses, generated once into
// $QUARLO_BENCH_CACHE (default /tmp/quarlo-bench)/sales-v1.db and reused.
// The program never fails because something is slow; it exits 1 only
// when the window shows wrong rows or a step fails.
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Table.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "table/DbGrid.h"
#include "table/DbGridModel.h"
#include "table/DbTableUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Rows = 1000000;
// Bump together with bench/run when the generated data changes.
constexpr int DataVersion = 1;
constexpr double MemoryLimitMb = 300.0;

QTextStream out(stdout);
QTextStream err(stderr);

// The same rows bench/run generates: integers, reals, dates, Latin and
// Cyrillic text, every tenth note NULL.
const char* const GenerateSql[] = {
    "PRAGMA journal_mode = OFF",
    "PRAGMA synchronous = OFF",
    "CREATE TABLE Sales (Id INTEGER PRIMARY KEY, Qty INTEGER NOT NULL, Price REAL NOT NULL, Amount REAL NOT NULL, "
    "Sold DATE NOT NULL, Customer VARCHAR(40) NOT NULL, City VARCHAR(40) NOT NULL, Note VARCHAR(80))",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
    "INSERT INTO Sales SELECT i, i % 97 + 1, ((i * 7919) % 100000) / 100.0, "
    "(i % 97 + 1) * (((i * 7919) % 100000) / 100.0), date('2015-01-01', '+' || (i % 3650) || ' days'), "
    "'Customer ' || (i % 5000), "
    "CASE i % 5 WHEN 0 THEN 'София' WHEN 1 THEN 'Пловдив' WHEN 2 THEN 'Варна' WHEN 3 THEN 'Бургас' ELSE 'Русе' END, "
    "CASE WHEN i % 10 = 0 THEN NULL ELSE 'Поръчка № ' || i || ' / order ' || hex(i) END FROM n",
};

int countRows(const QString& file)
{
    int rows = -1;
    // Opening a missing file would create an empty database in its place.
    if (!QFileInfo(file).isFile())
        return rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM Sales")) && q.next())
                rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-check"));
    return rows;
}

bool generate(const QString& file)
{
    err << "Generating " << Rows << " rows into " << file << " (once) ...\n";
    err.flush();
    const QString temporary = file + QStringLiteral(".tmp");
    QFile::remove(temporary);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-generate"));
        db.setDatabaseName(temporary);
        ok = db.open();
        QSqlQuery q(db);
        for (const char* sql : GenerateSql) {
            if (!ok)
                break;
            ok = q.exec(QString::fromUtf8(sql));
            if (!ok)
                err << "bench_tableopen: " << q.lastError().text() << '\n';
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-generate"));
    QFile::remove(file); // an unreadable or incomplete one
    return ok && QFile::rename(temporary, file);
}

double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// From here on the peak counts only what the window uses.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The time the standard tool needs to read every row and column.
double sqlite3FullRead(const QString& file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        return -1;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(tool, {file, QStringLiteral("SELECT * FROM Sales")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

void paint(TDbTableForm& form)
{
    form.dbgData->viewport()->repaint();
    QCoreApplication::processEvents();
}

}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString cache = qEnvironmentVariable("QUARLO_BENCH_CACHE", QStringLiteral("/tmp/quarlo-bench"));
    QDir().mkpath(cache);
    const QString file = QStringLiteral("%1/sales-v%2.db").arg(cache).arg(DataVersion);
    if (countRows(file) != Rows && !generate(file)) {
        err << "bench_tableopen: cannot generate " << file << '\n';
        return 1;
    }

    // The program's own folders, so the user's files are never touched.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config"));
    qputenv("QUARLO_HOME", home.path().toLocal8Bit());
    qputenv("QUARLO_ROOT", home.path().toLocal8Bit());
    qputenv("QUARLO_CONFIG", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    {
        QFile aliases(home.path() + QStringLiteral("/config/aliases.ini"));
        aliases.open(QIODevice::WriteOnly);
        aliases.write(QStringLiteral("[BENCH]\nDriver=SQLITE\nDatabase=%1\n").arg(QFileInfo(file).absoluteFilePath()).toUtf8());
    }
    ResetState();
    DbSession::instance().close();
    DbSession::instance().open();
    resetPeakMemory();

    Connection db;
    db.setDatabaseName(QStringLiteral("BENCH"));
    db.setAliasName(QStringLiteral("BENCH"));
    double firstRows = 0, toLast = 0;
    int shownRows = 0;
    bool right = true;
    try {
        db.open();
        TDbTableForm form(&db);
        form.resize(900, 600);
        form.show();
        QCoreApplication::processEvents();

        // Time to first rows: from choosing the table to a painted grid.
        QElapsedTimer t;
        t.start();
        form.cbTableName->setCurrentIndex(form.cbTableName->findText(QStringLiteral("Sales")));
        form.Execute();
        paint(form);
        firstRows = t.nsecsElapsed() / 1e9;
        shownRows = form.dsData->rowCount();
        right = right && shownRows == Rows
            && form.dsData->data(form.dsData->index(0, 0), Qt::DisplayRole).toString() == QLatin1String("1");

        // Ctrl+End: to the last row, painted.
        form.dbgData->setFocus();
        t.restart();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(form.dbgData, &end);
        paint(form);
        toLast = t.nsecsElapsed() / 1e9;
        right = right && form.dbgData->currentIndex().row() == Rows - 1
            && form.tblData->fieldByName(QStringLiteral("Id"))->asInteger() == Rows;
    } catch (const DbError& e) {
        err << "bench_tableopen: " << e.message() << '\n';
        return 1;
    }
    const double peak = peakMemoryMb();
    const double fullRead = sqlite3FullRead(file);

    out << QStringLiteral("table                    Sales, %1 rows x 8 columns (%2)\n").arg(shownRows).arg(file);
    out << QStringLiteral("first rows shown         %1 s\n").arg(firstRows, 0, 'f', 3);
    out << QStringLiteral("jump to the last row     %1 s\n").arg(toLast, 0, 'f', 3);
    out << QStringLiteral("peak memory              %1 MB (%2 %3 MB)\n")
               .arg(peak, 0, 'f', 1)
               .arg(peak < MemoryLimitMb ? QStringLiteral("under") : QStringLiteral("OVER"))
               .arg(MemoryLimitMb, 0, 'f', 0);
    if (fullRead > 0) {
        out << QStringLiteral("sqlite3 full read        %1 s\n").arg(fullRead, 0, 'f', 3);
        out << QStringLiteral("first rows / full read   %1 %\n").arg(100.0 * firstRows / fullRead, 0, 'f', 1);
    } else {
        out << "sqlite3 full read        (sqlite3 not found)\n";
    }
    if (!right) {
        err << "bench_tableopen: the window showed other rows than the table holds\n";
        return 1;
    }
    return 0;
}
