#include "StatementWatch.h"

#include "session/ProgressSink.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QElapsedTimer>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace {

// The window is asked at most this often while a statement runs: enough for
// a click to be answered at once, rarely enough to cost nothing.
constexpr qint64 kAskEveryMs = 25;
// SQLite calls back after this many steps of its virtual machine.
constexpr int kSqliteSteps = 2000;

struct WatchState {
    int depth = 0;
    QElapsedTimer clock;
    qint64 lastAsk = 0;
    bool shown = false;
    bool interrupted = false;
    bool asking = false;
    const QString* text = nullptr;
};

// Set for the length of one ask of the window.
class Asking {
public:
    explicit Asking(WatchState& w) : w_(w) { w_.asking = true; }
    ~Asking() { w_.asking = false; }

private:
    WatchState& w_;
};

WatchState& watch()
{
    static WatchState state;
    return state;
}

// A write of SQLite that is interrupted takes the whole open transaction
// with it (SQLite rolls it all back), so the user's pending work would be
// lost: only reads are stopped half-way; a write runs to its end and the
// job that sent it stops after it.
bool sqliteInterruptible(sqlite3* db)
{
    if (sqlite3_get_autocommit(db))
        return true;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s))
            return false;
    return true;
}

int onSqliteProgress(void* handle)
{
    WatchState& w = watch();
    if (w.depth == 0 || w.clock.elapsed() < StatementWatch::kShowAfterMs)
        return 0;
    return StatementWatch::tick(sqliteInterruptible(static_cast<sqlite3*>(handle))) ? 1 : 0;
}

}

StatementWatch::StatementWatch(const QString& text)
{
    refuseWhileAsking();
    WatchState& w = watch();
    if (w.depth++ > 0)
        return;
    w.clock.start();
    w.lastAsk = 0;
    w.shown = false;
    w.interrupted = false;
    w.text = &text;
}

StatementWatch::~StatementWatch()
{
    WatchState& w = watch();
    if (--w.depth > 0)
        return;
    w.text = nullptr;
    w.interrupted = false;
    if (w.shown) {
        w.shown = false;
        Progress().statementDone();
    }
}

bool StatementWatch::active() { return watch().depth > 0; }

bool StatementWatch::asking() { return watch().asking; }

void StatementWatch::refuseWhileAsking()
{
    if (watch().asking)
        throw DbError(QStringLiteral("The connection is busy: a statement is running."));
}

bool StatementWatch::interrupted() { return watch().depth > 0 && watch().interrupted; }

bool StatementWatch::tick(bool interruptible)
{
    WatchState& w = watch();
    if (w.depth == 0 || w.interrupted)
        return false;
    const qint64 now = w.clock.elapsed();
    if (now < kShowAfterMs || now - w.lastAsk < kAskEveryMs)
        return false;
    w.lastAsk = now;
    ProgressSink& progress = Progress();
    const Asking asking(w);
    if (!w.shown) {
        w.shown = true;
        QString label = w.text ? w.text->simplified() : QString();
        if (label.size() > 80)
            label = label.left(77) + QStringLiteral("...");
        progress.statementBusy(label.isEmpty() ? QStringLiteral("Running the statement...") : label);
    }
    if (!progress.cancelRequested() || !interruptible)
        return false;
    w.interrupted = true;
    return true;
}

DbError StatementWatch::failure(DbError driverError)
{
    if (interrupted())
        return DbError(Msg(Msgs::CancelledByUser), DbError::Cancelled);
    return driverError;
}

void StatementWatch::watchSqlite(sqlite3* handle)
{
    if (handle)
        sqlite3_progress_handler(handle, kSqliteSteps, &onSqliteProgress, handle);
}

void StatementWatch::awaitPostgres(pg_conn* conn)
{
    if (!active() || !conn)
        return;
    while (PQisBusy(conn)) {
        pollfd pfd{PQsocket(conn), POLLIN, 0};
        if (pfd.fd < 0)
            return;
        const int ready = ::poll(&pfd, 1, int(kAskEveryMs));
        if (ready < 0 && errno != EINTR)
            return;
        // A broken connection is reported by the result that follows.
        if (ready > 0 && !PQconsumeInput(conn))
            return;
        if (tick()) {
            if (PGcancel* cancel = PQgetCancel(conn)) {
                char error[256];
                PQcancel(cancel, error, int(sizeof error));
                PQfreeCancel(cancel);
            }
        }
    }
}
