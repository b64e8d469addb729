#pragma once
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class TQuarloForm;

// Edits, saves, reopens and runs named lists of script files.
class TScriptListForm : public QWidget {
    Q_OBJECT
public:
    // Opens the list folder first: raises DbError "Cannot create <folder>"
    // when it cannot, before any window exists.
    static TScriptListForm* Create(TQuarloForm* main);

    QListWidget* FileItems;
    QPushButton* btnOpen;
    QPushButton* btnRun;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPushButton* btnClear;
    QPushButton* btnSave;
    QLabel* lbListName;
    QLineEdit* edListName;
    QPushButton* btnAdd;
    QLabel* lbLists;
    QListWidget* ListsList;
    QCheckBox* cbCloseQuery;
    QMenu* PopupMenu;
    QAction* mnAddFiles;
    QAction* mnRun;
    QAction* mnUp;
    QAction* mnToTop;
    QAction* mnDown;
    QAction* mnToBottom;
    QAction* mnClear;
    QAction* mnSaveTo;

    bool MoveToEnd = false;
    QString ScriptListFolder;
    QString LastFolder; // the window's own; empty until a file is chosen

    void btnOpenClick();
    void btnRunClick();
    void btnUpClick();
    void btnDownClick();
    void MoveToTop();
    void MoveToBottom();
    void btnClearClick();
    void btnAddClick();
    void btnSaveClick();
    void LoadList(const QString& name);
    void RunOne(int row);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TScriptListForm(TQuarloForm* main, const QString& folder);
    void guarded(const std::function<void()>& action);
    void runFiles(const QStringList& files);
    TQuarloForm* main_;
};
