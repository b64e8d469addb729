#include "JobCancel.h"

#include "SessionState.h"

namespace {
// The row count is shown at most this often: a repaint per row would cost
// more than the row.
constexpr qint64 kShowMs = 50;
// The clock is read every this many rows only: reading it costs as much
// as a short row.
constexpr unsigned kRowsPerLook = 64;
}

RowJobProgress::RowJobProgress(const QString& label, bool visible) : progress_(Progress())
{
    progress_.clearCancel();
    if (visible && State().MessageQuietCount == 0) {
        progress_.setLabel(label);
        progress_.setMaximum(0); // the length is not known
        progress_.show();
        shown_ = true;
    }
    clock_.start();
}

RowJobProgress::~RowJobProgress()
{
    if (shown_)
        progress_.hide();
}

bool RowJobProgress::cancelled(qint64 done)
{
    if (shown_ && (lastShown_ < 0 || (++calls_ % kRowsPerLook == 0 && clock_.elapsed() - lastShown_ >= kShowMs))) {
        lastShown_ = clock_.elapsed();
        progress_.setInfo(QString::number(done));
        progress_.setProgress(int(qMin<qint64>(done, INT_MAX)));
    }
    return progress_.cancelRequested();
}
