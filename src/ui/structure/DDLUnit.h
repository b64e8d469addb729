#pragma once
#include "structure/DdlSource.h"

#include <QWidget>
#include <functional>
#include <memory>

class Connection;
class ConnectionReader;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEditorMenu;
class TSqlEditor;

// The DDL window: the objects of the current database as a tree and, for
// the selected one, its data definition text in an SQL editor that the
// user may edit and run on the database. On Sybase SQL Anywhere it reads
// the system catalog; elsewhere it is in generic mode (SQLite and
// PostgreSQL through their catalogs, other databases through the engine
// layer's table list) and offers a table re-index.
class TDDLForm : public QWidget {
    Q_OBJECT
public:
    // Decides the mode on the connection (the Sybase probe).
    explicit TDDLForm(Connection* database, QWidget* parent = nullptr);
    ~TDDLForm() override;

    QToolBar* ToolBar;
    QToolButton* tbSave;
    QToolButton* tbRefresh;
    QToolButton* tbReindex;
    QSplitter* Splitter;
    QTreeWidget* SysObjectsTree;
    TSqlEditor* DDLView;
    TEditorMenu* EditorMenu;

    bool SybaseMode() const { return source_ && source_->IsSybase(); }

    // Builds the tree (done at the first show).
    void BuildTree();
    // Shows the node's text unless it is the object shown already.
    void SelectNode(QTreeWidgetItem* item);
    // Runs the editor text batch by batch at its "go" lines.
    void tbSaveClick();
    // Shows the selected object again.
    void tbRefreshClick();
    void tbReindexClick();

    // How many times a text was generated (the same node twice: once).
    int Generated() const { return generated_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showObject(QTreeWidgetItem* item);
    void guarded(const std::function<void()>& action);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const DdlNode& node);

    Connection* database_;
    std::unique_ptr<ConnectionReader> reader_;
    std::unique_ptr<DdlSource> source_;
    bool built_ = false;
    qint64 shownId_ = -1;
    int shownKind_ = -1;
    int generated_ = 0;
};
