#pragma once
#include "table/DbTableUnit.h"

#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class QSpinBox;
class QSplitter;
class QToolButton;
class TEdPersistent;
class TEditorMenu;
class TSqlEditor;

// The SQL query window: the user types SQL into the editor, runs it (F9;
// Ctrl+F9 runs a SELECT as a plain statement) and sees a result set in the
// grid inherited from the table window. The query history is shared by all
// query windows; the find dialog searches the editor.
class TSqlQueryForm : public TDbTableForm {
    Q_OBJECT
public:
    explicit TSqlQueryForm(QWidget* parent = nullptr);
    ~TSqlQueryForm() override;

    // Controls.
    QWidget* pnUpper;
    TSqlEditor* edSQL;
    QToolButton* btPrevQuery;
    QToolButton* btNextQuery;
    QSpinBox* RxSpinEdit1;
    QSplitter* Splitter1;
    Query* qrData;

    // The editor's context menu; the items ending in 1 are hidden and only
    // give their actions the older second shortcuts.
    QMenu* mnEditorPopup;
    QAction* mnFind;
    QAction* mnFindAgain;
    QAction* mnCut;
    QAction* mnCut1;
    QAction* mnCopy;
    QAction* mnCopy1;
    QAction* mnPaste;
    QAction* mnPaste1;
    QAction* mnSelectAll;
    QAction* mnProperties;

    // The window's copy of "EdData.dat" and its remembered search.
    TEdPersistent* Persistent() const;

    // Runs the editor's text as one statement.
    void Execute() override;

    void btPrevQueryClick();
    void btNextQueryClick();
    void mnFindClick();
    void mnFindAgainClick();
    void RxSpinEdit1Change();

protected:
    bool HandleCommand(int code) override;
    void SetDataSetFilter(const QString& condition, bool on) override;
    void ClearDataSetFilter() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createQueryControls();
    void createEditorMenu();
    void runStatement(const QString& firstLine);

    TEditorMenu* menu_ = nullptr;
    bool shown_ = false;
};
