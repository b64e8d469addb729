#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;

// The alias selection dialog: a sorted list of the session's aliases. Enter
// or a double click ends it with OK (refused while nothing is selected),
// Esc with Cancel.
class TSelectDbForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDbForm(QWidget* parent = nullptr);

    QString GetAliasName() const;
    void SetAliasName(const QString& name);
    // Restarts the engine session and fills the list with its aliases,
    // selecting the database of the session's first connection.
    void RefreshList();

    QListWidget* cbDbList;
    QPushButton* btOk;
    QPushButton* btCancel;
    QPushButton* btnRefresh;
    QPushButton* btnODBC;
    QPushButton* btnBDE;

public slots:
    void btOkClick();
    void btnRefreshClick();
    void btnODBCClick();
    void btnBDEClick();
    void cbDbListDblClick();
};
