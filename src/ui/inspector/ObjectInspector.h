#pragma once
#include "PropertyText.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QWidget>
#include <functional>

class QComboBox;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;

// What a node of the inspector's tree stands for.
struct TNodeInfo {
    QString Role;              // "Instance", "Components", "Properties" or "Property"
    QString Path;              // dotted path from the root: Form.btOk
    QPointer<QObject> Object;  // for "Instance", "Components" and "Properties"
    int PropCount = 0;
    QList<TPropInfo> Props;
    bool Filled = false;       // children built (they are built on expansion)
};

class TNodeItem : public QTreeWidgetItem {
public:
    TNodeItem() : QTreeWidgetItem(UserType) {}
    TNodeInfo Info;
};

// The object inspector: the component tree of one live window, the
// properties and events of the selected component, values changed on the
// fly and an update list of what was changed.
class TObjectInspectorForm : public QWidget {
    Q_OBJECT
public:
    explicit TObjectInspectorForm(QWidget* parent = nullptr);

    QToolButton* btnNewUpdateList;
    QToolButton* btnLoadUpdateList;
    QToolButton* btnSaveUpdateList;
    QComboBox* cb;
    QTreeWidget* Tree;
    QTabWidget* PageControl;
    QTableWidget* PropsGrid;
    QTableWidget* EventsGrid;

    // The changed properties, "path.property=1", each at most once.
    QStringList UpdateList;

    // The dialogs; tests put their own answers here. An invalid colour, or
    // false from the font choice, means cancelled.
    std::function<QColor(const QColor&)> ChooseColour;
    std::function<bool(QFont&)> ChooseFont;

    // Inspects another object; the same one keeps the tree as it is.
    void Open(QObject* root);
    QObject* Root() const { return root_; }
    // The object whose properties the grids show (none for other nodes).
    QObject* Shown() const { return shown_; }
    // Builds the tree from the root again (F5).
    void RebuildTree();

    // A node by its path from the root, expanding on the way; role picks
    // the child "Components" or "Properties" of that instance (empty: the
    // instance). Nullptr when there is none.
    TNodeItem* FindNode(const QString& path, const QString& role = {});
    // The row of a property in PropsGrid (-1: none).
    int PropertyRow(const QString& name) const;
    // Applies the text of the value cell of a row (Enter in the grid).
    bool ApplyRow(int row);
    // A double click on a row: the colour or font dialog for those kinds.
    void EditRowWithDialog(int row);

public slots:
    void btnNewUpdateListClick();
    void btnLoadUpdateListClick();
    void btnSaveUpdateListClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TNodeItem* addInstance(QTreeWidgetItem* parent, QObject* object, const QString& name, const QString& path);
    void fill(TNodeItem* node);
    void nodeSelected(QTreeWidgetItem* item);
    void fillGrids(QObject* object, const QString& path, const QList<TPropInfo>& props);
    void resetGrids();
    void refreshValues();
    void addToUpdateList(const QString& entry);
    void showUpdateList();

    QPointer<QObject> root_;
    QPointer<QObject> shown_;
    QString shownPath_;
    QList<TPropInfo> shownProps_;
    bool filling_ = false;
};

// The named components a component owns: its named children and, through
// children without a name, their named ones. Other windows are not among
// them, popup menus are.
QList<QObject*> OwnedComponents(QObject* object);
