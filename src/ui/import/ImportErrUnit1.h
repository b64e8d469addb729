#pragma once
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// The invalid-data dialog: shows a value that matches none of a list of
// valid values and lets the user pick one, skip the line, skip every
// further line or stop. The text import and the key field synchronization
// share it; each caller sets the labels and decides which buttons show.
class TImportErrForm1 : public QDialog {
    Q_OBJECT
public:
    // The dialog's results.
    enum Result : int { Retry = 4, SkipLine = 2, SkipAll = 9, Abort = 3 };

    explicit TImportErrForm1(QWidget* parent = nullptr);

    QLabel* lbDataLbl;
    QLabel* lbData;
    QLabel* lbListBox;
    QComboBox* edData;
    QPushButton* btRetry;
    QPushButton* btCancel;
    QPushButton* btCancelAll;
    QPushButton* btAbort;
    QPushButton* btCancel2;

    // Fills the list with the valid values, shows the offending value and
    // preselects the entry sharing the longest beginning with it.
    void SetData(const QString& value, const QStringList& validValues);
    // The chosen or typed value (after Retry).
    QString Choice() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
