#pragma once
#include "import/DravikScript.h"
#include "session/Prompter.h"

#include <QWidget>
#include <memory>

class Connection;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The Import Data window: moves a table from another alias into the current
// database, imports a delimited text file ("<Text File>"), or runs the
// Dravik script of its text box. The Execute commands of the main window
// start it; there is at most one such window.
class TTableMoveForm : public QWidget, private DravikHost {
    Q_OBJECT
public:
    explicit TTableMoveForm(Connection* target, QWidget* parent = nullptr);
    ~TTableMoveForm() override;

    static const QString TextFileEntry; // "<Text File>"

    QGroupBox* gbSource;
    QLabel* lbSourceAlias;
    QComboBox* cmbxSourceAlias;
    QLabel* lbSourceTable;
    QComboBox* cmbxSourceTable;
    QLabel* lbWhere;
    QLineEdit* edWhere;
    QGroupBox* gbDestination;
    QLabel* lbDestTable;
    QComboBox* cmbxDestTable;
    QTabWidget* pcOptions;
    QLabel* lbMode;
    QComboBox* cmbxMode;
    QLabel* lbRecCount;
    QLineEdit* edtRecCount;
    QCheckBox* cbDelTblFirst;
    QLabel* lbTxtDelimiter;
    QComboBox* cmbxTxtDelimiter;
    QGroupBox* gbFileLayout;
    QRadioButton* rbTableLayout;
    QRadioButton* rbGroupLayout;
    QLabel* lbGrpDelimiter;
    QComboBox* cmbxGrpDelimiter;
    QLabel* lbTableList;
    QLabel* lbFileName;
    QPushButton* btLoadList;
    QPushButton* btSaveList;
    QPushButton* btClearList;
    QPushButton* btExecute;
    QPlainTextEdit* edList;
    QCheckBox* cbShowMessages;
    QCheckBox* cbInTransaction;

    // The source alias's connection (empty name for "<Text File>").
    Connection& SourceDatabase() { return *sourceDatabase_; }
    // The script file dialog: file name "TblMove.dvk", four filters.
    FileDialogRequest dlgOpenScript;

    // The lists, as on show: aliases + "<Text File>", the current
    // database's tables, "Append".
    void FillLists();
    // Leaving the alias box and the table box.
    void cmbxSourceAliasExit();
    void cmbxSourceTableExit();
    // Double click or Ctrl+F in the table box: a text file to import.
    void ChooseTextFile();
    void LayoutChanged();

    void btLoadListClick();
    void btSaveListClick();
    void btClearListClick();
    void DeleteCaretLine();
    void btExecuteClick();
    // One move with the window's record count, condition and delete switch.
    int ExecMove(const QString& sourceAlias, const QString& sourceTable, const QString& destTable,
                 const QString& destDatabase);

    QString ScriptFileName() const { return scriptFileName_; }
    int RunMode() const { return runMode_; }
    bool ScriptModified() const;
    // The close question; true when the window may close.
    bool FormCloseQuery();

    // The script lines as the text box holds them.
    QStringList ScriptLines() const;
    void SetScriptLines(const QStringList& lines);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildShortcuts();
    void runTextImport();
    void selectDestination(const QString& table);
    // DravikHost: the run of the script in the text box.
    void setCaretLine(int line) override;
    QStringList destinationTables() override;
    int moveTable(const QString& table) override;

    Connection* target_;
    std::unique_ptr<Connection> sourceDatabase_;
    QString rememberedAlias_;
    QString scriptFileName_;
    int runMode_ = 0;
    bool listsFilled_ = false;
};
