#pragma once
#include "DbError.h"

#include <QString>
#include <functional>

struct sqlite3;
struct pg_conn;

// A statement being run on a server, watched so that the user can stop it.
// The command that runs it still makes one synchronous call; the layer's
// waits (SQLite's progress callback, the wait for PostgreSQL's answer) call
// tick() meanwhile. After half a second the progress window comes up with
// Cancel (it paints, and takes its own input, whenever tick() asks it);
// Cancel interrupts the statement on the server, and its failure is raised
// as "Cancelled by the user" (kind Cancelled). Watches nest: the outermost
// one times the run.
class StatementWatch {
public:
    // text: what the window says while the statement runs (a copy is kept:
    // callers pass temporaries such as a query's lastQuery()).
    explicit StatementWatch(const QString& text = QString());
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // How long a statement runs before the window shows and Cancel is asked.
    static constexpr qint64 kShowAfterMs = 500;

    static bool active();
    // True while the window is being asked in the middle of a statement:
    // the windows paint then, and a grid that reads rows for its paint
    // must not start a statement of its own on a connection that is busy
    // (SQLite forbids it from its progress callback, libpq has one
    // statement at a time). Such a statement is refused with DbError.
    static bool asking();
    static void refuseWhileAsking();
    // Called while the statement runs. True once, when the user has just
    // asked to stop it; interruptible false: the window is kept painted but
    // the statement cannot be stopped now (the request waits for the job).
    static bool tick(bool interruptible = true);
    // The statement of the outermost watch was stopped at the user's request.
    static bool interrupted();

    // The failure of a watched statement: "Cancelled by the user" when it
    // was interrupted, else the driver's own.
    static DbError failure(DbError driverError);

    // Lets the progress callback of a SQLite connection watch its statements.
    static void watchSqlite(sqlite3* handle);
    // Waits until PostgreSQL's next result can be read without blocking,
    // ticking meanwhile; a stop sends the server a cancel request. Returns
    // at once when no watch is active.
    static void awaitPostgres(pg_conn* conn);
    // A call of Qt's driver that blocks until its statement is over goes to
    // the statement thread while the caller ticks: the windows paint
    // meanwhile, and a stop calls stop (on the caller's thread, which must
    // interrupt the server). Without stop the statement runs to its end and
    // the request waits for the job. Returns run's answer. Runs in place
    // when no watch is active.
    static bool awaitCall(const std::function<bool()>& run, const std::function<void()>& stop);
};
