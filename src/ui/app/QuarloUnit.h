#pragma once
#include "db/Connection.h"
#include "session/Prompter.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class TMainStatusBar;
class TSelectDbForm;

// Closes a window the way its close box does: a child window of the frame
// closes with its frame, so no empty frame stays behind.
void CloseChildWindow(QWidget* form);

// The main window: a multiple-document frame that owns the connection every
// child window uses, the main menu and the toolbar. Menu items either open
// child windows or send a numbered command to the window the user works in.
class TQuarloForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TQuarloForm(QWidget* parent = nullptr);
    ~TQuarloForm() override;

    // The one main window of the process (none before it is created).
    static TQuarloForm* Instance();

    // The connection of the main window; its alias and database name are
    // always the same.
    Connection TargetDatabase;
    // The main window's script file dialog; each user sets its title, filter
    // index and file name. OpenScriptFiles holds the files last chosen in it.
    FileDialogRequest dlgOpenScript;
    QStringList OpenScriptFiles;
    // The alias given on the command line (taken at the first selection).
    QString CommandLineAlias;
    // The single-instance windows; the pointers clear themselves when the
    // window is destroyed.
    QPointer<QWidget> ImportForm;
    QPointer<QWidget> StructureForm;
    // Runs the alias dialog and says whether it ended with OK. Empty: the
    // dialog is shown modally. Tests put a function here that picks an entry.
    std::function<bool(TSelectDbForm&)> SelectDbHook;

    bool Starting() const { return starting_; }
    TMainStatusBar* StatusBar() const { return statusBar_; }
    QMdiArea* MdiArea() const { return mdiArea_; }

    // The window the user works in: the focused control of the main window
    // itself, else the active child window, else none.
    QWidget* CommandTarget() const;
    // Delivers the command synchronously to the command target and returns
    // the target (none when there is none).
    QWidget* SendCommand(int code);
    // Puts a window among the child windows and shows it.
    QMdiSubWindow* AddChild(QWidget* form);
    // The open child windows, in creation order.
    QList<QWidget*> ChildForms() const;

    // Switches TargetDatabase to an alias the user picks (or the command
    // line names, the first time), falling back to the old alias.
    void SelectDatabase();
    // First show: connects or ends the program, then maximizes the window.
    void FormShow();
    void SendCommit();

    // Menu and toolbar.
    QMenu* mnService;
    QAction* mnPrintPreview;
    QAction* mnPrint;
    QAction* mnExportText;
    QAction* mnExportTextData;
    QAction* mnExportSql;
    QAction* mnOpenTable;
    QAction* mnSQLQuery;
    QAction* mnSelectDb;
    QAction* mnReconnect;
    QAction* mnAliasManager;
    QAction* mnImportData;
    QAction* mnSynchronize;
    QAction* mnExit;
    QMenu* mnEdit;
    QAction* mnCut;
    QAction* mnCopy;
    QAction* mnPaste;
    QAction* mnDeleteAllRecords;
    QAction* mnRepeatField;
    QAction* mnRepeatRecord;
    QMenu* mnAction;
    QAction* mnCommit;
    QAction* mnExecute;
    QAction* mnExecuteHidden;
    QAction* mnExecuteOne;
    QAction* mnExecuteFrom;
    QAction* mnExecuteSelect;
    QAction* mnFilter;
    QAction* mnApplyFilter;
    QAction* mnFilterByField;
    QAction* mnClearFilter;
    QAction* mnRelateTables;
    QAction* mnBreakLink;
    QAction* mnSortByField;
    QAction* mnSortByFields;
    QMenu* mnTools;
    QAction* mnColumnSum;
    QAction* mnRunScripts;
    QAction* mnRerunScripts;
    QAction* mnScriptLists;
    QAction* mnOpenScript;
    QAction* mnConvertSybase;
    QAction* mnExportStructure;
    QAction* mnImportStructure;
    QAction* mnOpenStructure;
    QMenu* mnOptions;
    QAction* mnSybase5;
    QAction* mnExportSetup;
    QMenu* mnWindow;
    QAction* mnClose;
    QAction* mnCascade;
    QAction* mnTile;
    QMenu* mnHelp;
    QAction* mnAbout;

    QToolBar* MainToolBar;
    QToolButton* btSelectDb;
    QToolButton* btOpenTable;
    QToolButton* btSQLQuery;
    QToolButton* btDBStructure;
    QToolButton* btDataPump;
    QToolButton* btExecute;
    QToolButton* btDDL;

public slots:
    // Windows that come with their own subsystems; the items exist already.
    virtual void mnOpenTableClick();
    virtual void mnSQLQueryClick();
    virtual void mnImportDataClick();
    virtual void mnSynchronizeClick();
    virtual void mnRunScriptsClick();
    virtual void mnRerunScriptsClick();
    virtual void mnScriptListsClick();
    virtual void mnOpenScriptClick();
    virtual void mnExportStructureClick();
    virtual void mnImportStructureClick();
    virtual void mnExportSetupClick();
    virtual void btDDLClick();

    void mnSelectDbClick();
    void mnReconnectClick();
    void mnAliasManagerClick();
    void mnCommitClick();
    void mnExecuteSelectClick();
    void mnConvertSybaseClick();
    void mnOpenStructureClick();
    void mnSybase5Click();
    void mnCloseClick();
    void mnAboutClick();

protected:
    // Connection set-up after a switch to another alias.
    virtual void AfterAliasSwitch();
    // The session log is started afresh at the first show.
    virtual void OpenSessionLog();
    // Shows the database structure window for a chosen file.
    virtual void OpenStructureWindow(const QString& fileName);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    void fillWindowMenu();
    QAction* item(QMenu* menu, const char* name, const QString& text,
                  const QKeySequence& shortcut = {});
    void routed(QAction* action, int code);
    // Runs a menu handler; a failure it lets through is shown under "Error".
    void guarded(const std::function<void()>& handler);
    bool runSelectDbForm(TSelectDbForm& form);
    // With no alias at all, offers the sample alias DEMO or the alias
    // manager before the alias dialog shows.
    void offerFirstAlias(TSelectDbForm& form);
    // Posts the typed, unposted edits of the table-family windows; false
    // when one was refused (shown, and the window keeps the text).
    bool PostChildEdits();
    // Closes the child windows from the last to the first; false when one
    // of them refused.
    bool closeAllChildren();

    QMdiArea* mdiArea_;
    TMainStatusBar* statusBar_ = nullptr;
    QList<QAction*> windowListActions_;
    bool starting_ = false;
    bool firstShowDone_ = false;
};
