#include "StatementWatch.h"

#include "session/ProgressSink.h"
#include "lang/Messages.h"
#include "session/SessionState.h"
#include "lang/LangUnit.h"

#include <QElapsedTimer>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <sqlite3.h>
#include <thread>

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
    QString text;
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

// The thread that runs a blocking ODBC call while the caller's thread
// keeps the window painted. It lives as long as the process, so handing a
// statement over costs a wake-up, not a thread; it runs one call at a time
// and the caller waits for its end, so the connection is never used by two
// threads at once.
class StatementThread {
public:
    static StatementThread& instance()
    {
        static StatementThread thread;
        return thread;
    }

    // False when a call is already running (a nested wait): the caller
    // then makes its call in place.
    bool start(const std::function<bool()>& run)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (busy_)
            return false;
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
        run_ = &run;
        busy_ = true;
        done_ = false;
        wake_.notify_all();
        return true;
    }

    // Waits up to ms for the call's end; true with its answer once over.
    bool waitFor(qint64 ms, bool* answer)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!finished_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; }))
            return false;
        *answer = answer_;
        busy_ = false;
        return true;
    }

    ~StatementThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    StatementThread() = default;

    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || (busy_ && !done_ && run_); });
            if (quit_)
                return;
            const std::function<bool()>* run = run_;
            run_ = nullptr;
            lock.unlock();
            bool answer = false;
            try {
                answer = (*run)();
            } catch (...) {
                answer = false;
            }
            lock.lock();
            answer_ = answer;
            done_ = true;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::thread thread_;
    const std::function<bool()>* run_ = nullptr;
    bool busy_ = false;
    bool done_ = false;
    bool answer_ = false;
    bool quit_ = false;
};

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
    w.text = text;
}

StatementWatch::~StatementWatch()
{
    WatchState& w = watch();
    if (--w.depth > 0)
        return;
    w.text.clear();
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
        throw DbError(Msg(Msgs::ConnectionBusy));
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
        QString label = w.text.simplified();
        if (label.size() > 80)
            label = label.left(77) + QStringLiteral("...");
        progress.statementBusy(label.isEmpty() ? Msg(Msgs::RunningStatement) : label);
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

bool StatementWatch::awaitCall(const std::function<bool()>& run, const std::function<void()>& stop)
{
    if (!active())
        return run();
    StatementThread& thread = StatementThread::instance();
    if (!thread.start(run))
        return run();
    bool answer = false;
    while (!thread.waitFor(kAskEveryMs, &answer)) {
        bool stopNow = false;
        try {
            stopNow = tick(bool(stop));
        } catch (...) {
            // The call holds the connection and refers to the caller's
            // objects: it is waited out before anything unwinds.
            while (!thread.waitFor(kAskEveryMs, &answer)) {
            }
            throw;
        }
        if (stopNow)
            stop();
    }
    return answer;
}
