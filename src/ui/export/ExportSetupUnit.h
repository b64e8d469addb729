#pragma once
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Настройка Експорт": edits the process-wide text export settings
// (State().ExportTxtOpts). Shows them when it opens; OK copies the controls
// back and checks the before and after texts, staying open while one of
// them is not a valid Pascal string; Cancel copies nothing. Created for one
// use: Execute() opens it modally and destroys it.
class TExportSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TExportSetupForm(QWidget* parent = nullptr);

    // Opens the dialog modally; true when it was closed with OK.
    static bool Execute(QWidget* parent);

    // The Cyrillic set chosen in the radio group (0 "Windows", 1 "ДОС (БГ)", 2 "Руска").
    int TxtCyrSetIndex() const;
    void SetTxtCyrSetIndex(int index);

    QGroupBox* gbTextExport;
    QGroupBox* gbInclude;
    QCheckBox* cbExportHeader;
    QCheckBox* cbExportClmNames;
    QCheckBox* cbExportPageBreaks;
    QGroupBox* rgTxtCyrSet;
    QButtonGroup* rgTxtCyrSetItems;
    QGroupBox* gbColumns;
    QLabel* lbClmDelimiter;
    QComboBox* cbTxtClmDelimiter;
    QCheckBox* cbFixedClmWidth;
    QLabel* lbDftTarget;
    QLineEdit* edDftTarget;
    QLabel* lbBeforePrint;
    QLineEdit* edBeforePrint;
    QLabel* lbAfterPrint;
    QLineEdit* edAfterPrint;
    QLabel* lbOpenWith;
    QLineEdit* edOpenWith;
    QPushButton* btOk;
    QPushButton* btCancel;

public slots:
    void FormShow();
    void btOkClick();

protected:
    void showEvent(QShowEvent* event) override;
};
