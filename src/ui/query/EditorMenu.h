#pragma once
#include <QObject>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;
class TEdPersistent;
class TSqlEditor;
class TSqlEditorTarget;

// The pop-up menu of an SQL editor window (query and DDL windows): Find...
// (Ctrl+F), Find Again (F3), Cut, Copy, Paste with their older second
// shortcuts (Shift+Del, Ctrl+Ins, Shift+Ins) on hidden items, Select All,
// and optionally the editor's Properties... item. The window's own find
// settings ("EdData.dat" and the remembered search) live here. While the
// editor has the focus its keys come before the main window's (F3 is
// Filter there, Ctrl+X, C and V its Edit menu).
class TEditorMenu : public QObject {
    Q_OBJECT
public:
    // The menu belongs to owner; its items are named as the window's
    // language section names them.
    TEditorMenu(TSqlEditor* editor, QWidget* owner, bool withProperties);
    ~TEditorMenu() override;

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
    QAction* mnProperties = nullptr;

    TEdPersistent* Persistent() const { return persistent_.get(); }

    // Find...: the find dialog with the selected text, or with the
    // remembered one when nothing is selected.
    void Find();
    // Find Again with the remembered text and options; before any search
    // it opens the find dialog instead.
    void FindAgain();

    // The item whose shortcut the key is, when the editor has the focus.
    QAction* ActionFor(const QKeyEvent* key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSqlEditor* editor_;
    std::unique_ptr<TEdPersistent> persistent_;
    std::unique_ptr<TSqlEditorTarget> target_;
};
