/*
 * Keeps the main window's status bar in step with the connection and with the active MDI window.
 * The constructor adds four permanent labels and reacts to connection changes, to window switches
 * and to the active table form's StatusChanged signal. Each of these only schedules a refresh.
 * Refresh then reads the connection (name, driver, uncommitted changes) and the active form (row
 * position, count, last statement timing) in one pass once the event loop runs again. ShowMessage
 * and ShowStatusMessage put temporary reports into the bar's left-hand message area.
 */
#include "StatusBarUnit.h"

#include "QuarloUnit.h"
#include "table/DbTableUnit.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "table/RowSource.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"

#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

namespace {

// Ten seconds, in milliseconds, before a report vanishes from the bar.
constexpr int MessageMs = 10000;

// Driver caption shown after the database name; an empty result leaves the name alone.
QString driverName(const Connection& c)
{
    switch (c.driver()) {
    case DriverKind::SQLite: return QStringLiteral("SQLite");
    case DriverKind::PostgreSQL: return QStringLiteral("PostgreSQL");
    case DriverKind::ODBC:
        // An alias read from the ODBC sources shows its description, e.g. "ODBC: Sales"; any other
        // ODBC alias, or one without a description, shows only "ODBC".
        return c.alias().fromOdbc && !c.alias().description.isEmpty()
            ? QStringLiteral("ODBC: ") + c.alias().description
            : QStringLiteral("ODBC");
    case DriverKind::Unknown: break;
    }
    return {};
}

// Creates one named, padded label and adds it as a permanent widget, so it sits on the right and
// is never covered by temporary messages; the calls' order sets the labels' order from left to
// right.
QLabel* panel(QStatusBar* bar, const char* name)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(4, 0, 4, 0);
    bar->addPermanentWidget(label);
    return label;
}

}

// The locale is fixed to English, so the grouping sign is the comma whatever the system locale is.
QString CountText(qint64 count) { return QLocale(QLocale::English).toString(count); }

// Parented to the window, so it is deleted with it.
TMainStatusBar::TMainStatusBar(QMainWindow* window, QMdiArea* area, Connection* database)
    : QObject(window), window_(window), area_(area), database_(database)
{
    QStatusBar* bar = window->statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    lbRecord = panel(bar, "lbRecord");
    lbLastStatement = panel(bar, "lbLastStatement");
    lbPending = panel(bar, "lbPending");
    lbPending->setText(QStringLiteral("uncommitted changes"));
    lbPending->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    lbPending->setToolTip(QStringLiteral("The connection holds changes that are not committed (F12 commits them)"));
    // Hidden until refreshConnection finds pending changes.
    lbPending->hide();
    lbAlias = panel(bar, "lbAlias");

    connect(database, &Connection::connectedChanged, this, &TMainStatusBar::scheduleRefresh);
    connect(database, &Connection::workChanged, this, &TMainStatusBar::scheduleRefresh);
    connect(area, &QMdiArea::subWindowActivated, this, &TMainStatusBar::windowActivated);
    // Fills the labels at once instead of waiting for the first signal.
    Refresh();
}

void TMainStatusBar::scheduleRefresh()
{
    // A script of ten thousand statements asks ten thousand times; the bar
    // is read once, when the event loop runs again.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, &TMainStatusBar::Refresh);
}

void TMainStatusBar::Refresh()
{
    // Cleared first, so a signal raised while the labels are being read schedules one more pass
    // rather than being lost.
    refreshPending_ = false;
    refreshConnection();
    refreshWindow();
}

void TMainStatusBar::refreshConnection()
{
    if (!database_ || !database_->connected()) {
        lbAlias->setText(Msg(Msgs::NotConnected));
        lbPending->hide();
        return;
    }
    const QString driver = driverName(*database_);
    // For example "orders.db (SQLite)", or just the name when the driver kind is unknown.
    lbAlias->setText(driver.isEmpty() ? database_->databaseName()
                                      : database_->databaseName() + QStringLiteral(" (") + driver + u')');
    // The same test the quit question makes.
    bool pending = false;
    try {
        pending = database_->hasPendingChanges();
    } catch (const DbError&) {
        // A connection that cannot tell shows no mark; the quit question
        // will ask it again.
    }
    lbPending->setVisible(pending);
}

void TMainStatusBar::windowActivated(QMdiSubWindow* window)
{
    // Drops the signals of the previous form, so a window in the background no longer schedules
    // refreshes.
    if (form_)
        disconnect(form_, nullptr, this, nullptr);
    // Null when no sub-window is active or when the active one is not a table form; the record
    // labels then hide.
    form_ = window ? qobject_cast<TDbTableForm*>(window->widget()) : nullptr;
    if (form_)
        connect(form_, &TDbTableForm::StatusChanged, this, &TMainStatusBar::scheduleRefresh);
    refreshWindow();
}

void TMainStatusBar::refreshWindow()
{
    // The window may have been closed meanwhile.
    if (form_ && area_->currentSubWindow() && area_->currentSubWindow()->widget() != form_)
        form_ = nullptr;
    // The record label shows only for a live row source with an active dataset.
    RowSource* rows = form_ ? form_->Rows() : nullptr;
    if (!rows || !rows->alive() || !rows->dataset().active()) {
        lbRecord->clear();
        lbRecord->hide();
    } else {
        // Counts the window knows already: a table counts its rows when it
        // opens, a query only the rows read so far ("+": more follow).
        const int count = rows->rowCount();
        const QString total = CountText(count) + (rows->canFetchMore() ? QStringLiteral("+") : QString());
        const int current = rows->currentRow();
        // Row numbers are shown from 1: currentRow 4 of 120 rows with more to fetch gives the
        // arguments "5" and "120+"; without a current row, only the count is shown.
        lbRecord->setText(current >= 0 ? FormatMsg(Msg(Msgs::RecordOf), {CountText(current + 1), total})
                                       : FormatMsg(Msg(Msgs::RecordsCount), {total}));
        lbRecord->show();
    }
    // A negative LastExecuteMs means nothing has run yet; 1234 ms shows as "1.234" with the time
    // it ran, e.g. "14:05:09".
    if (form_ && form_->LastExecuteMs >= 0) {
        lbLastStatement->setText(FormatMsg(Msg(Msgs::LastStatement),
                                           {QString::number(form_->LastExecuteMs / 1000.0, 'f', 3),
                                            form_->LastExecuteAt.toString(QStringLiteral("HH:mm:ss"))}));
        lbLastStatement->show();
    } else {
        lbLastStatement->clear();
        lbLastStatement->hide();
    }
}

void TMainStatusBar::ShowMessage(const QString& text) { window_->statusBar()->showMessage(text, MessageMs); }

void ShowStatusMessage(const QString& text)
{
    // Does nothing when there is no main window or when it has no status bar.
    if (TQuarloForm* main = TQuarloForm::Instance())
        if (TMainStatusBar* bar = main->StatusBar())
            bar->ShowMessage(text);
}
