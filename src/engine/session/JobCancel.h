#pragma once
#include "ProgressSink.h"
#include "db/DbError.h"

#include <QElapsedTimer>

// A job between two rows or statements: raises DbError of kind Cancelled
// with the given text when the user asked to stop. The text says what the
// job did up to here.
inline void StopIfCancelled(const QString& text)
{
    if (Progress().cancelRequested())
        throw DbError(text, DbError::Cancelled);
}

// "1 row", "120 rows"
inline QString CountText(qint64 n, const QString& one, const QString& many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

// "120 rows moved, stopped by the user"
inline QString StoppedText(qint64 n, const QString& one, const QString& many, const QString& done)
{
    return CountText(n, one, many) + QLatin1Char(' ') + done + QStringLiteral(", ") + StoppedByUserText();
}

// The progress window over a job that walks rows and has no window of its
// own (an export, a column sum, a value repeated down a table): shown for
// the job's length unless messages are quiet, with the row count now and
// then, and Cancel asked before every row.
class RowJobProgress {
public:
    // visible false: Cancel is asked, nothing is shown (the rows go to the
    // terminal the progress would be drawn on).
    explicit RowJobProgress(const QString& label, bool visible = true);
    ~RowJobProgress();
    RowJobProgress(const RowJobProgress&) = delete;
    RowJobProgress& operator=(const RowJobProgress&) = delete;

    // Before row `done` + 1: true when the user asked to stop.
    bool cancelled(qint64 done);
    // The same, raising DbError of kind Cancelled with the text instead.
    void step(qint64 done, const QString& stoppedText)
    {
        if (cancelled(done))
            throw DbError(stoppedText, DbError::Cancelled);
    }

private:
    ProgressSink& progress_;
    bool shown_ = false;
    QElapsedTimer clock_;
    qint64 lastShown_ = -1;
    unsigned calls_ = 0;
};
