#pragma once
#include <QObject>
#include <QPointer>

class Connection;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class TDbTableForm;

// The main window's status bar: the alias and its driver, a mark while the
// connection holds uncommitted changes, and for the active table-family
// window its record position, its record count and when its last
// statement ran and for how long. Short reports of what a command did
// ("Committed", "1,000 rows exported to orders.txt") show on its left.
class TMainStatusBar : public QObject {
    Q_OBJECT
public:
    TMainStatusBar(QMainWindow* window, QMdiArea* area, Connection* database);

    QLabel* lbAlias;
    QLabel* lbPending;
    QLabel* lbRecord;
    QLabel* lbLastStatement;

    // Reads everything again now (the updates otherwise wait for the event
    // loop, so a long job pays nothing for them).
    void Refresh();
    // Shows a report of a finished command for a while.
    void ShowMessage(const QString& text);

private:
    void scheduleRefresh();
    void windowActivated(QMdiSubWindow* window);
    void refreshConnection();
    void refreshWindow();

    QMainWindow* window_;
    QMdiArea* area_;
    QPointer<Connection> database_;
    QPointer<TDbTableForm> form_;
    bool refreshPending_ = false;
};

// Shows a report in the main window's status bar; nothing without one.
void ShowStatusMessage(const QString& text);
// 1234567 as "1,234,567": counts in reports and in the status bar.
QString CountText(qint64 count);
