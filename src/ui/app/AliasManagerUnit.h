#pragma once
#include "db/Alias.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// One alias being defined: its name, driver and what the driver needs (a
// SQLite file; a PostgreSQL host, port, database, user and optional
// password; an ODBC data source). OK is refused while the definition has a
// problem (the problem is shown).
class TAliasEditForm : public QDialog {
    Q_OBJECT
public:
    // oldName: the alias this definition replaces (empty for a new one).
    TAliasEditForm(const AliasDef& alias, const QString& oldName, QWidget* parent = nullptr);

    AliasDef Alias() const;
    void SetAlias(const AliasDef& alias);

    QLabel* lbName;
    QLineEdit* edName;
    QLabel* lbDriver;
    QComboBox* cbDriver;
    // One of the three names the database field's row: a file, a
    // database, a data source.
    QLabel* lbFile;
    QLabel* lbDatabase;
    QLabel* lbDataSource;
    QLineEdit* edDatabase;
    QPushButton* btBrowse;
    QComboBox* cbDataSource;
    QLabel* lbHost;
    QLineEdit* edHost;
    QLabel* lbPort;
    QSpinBox* edPort;
    QLabel* lbUser;
    QLineEdit* edUser;
    QLabel* lbPassword;
    QLineEdit* edPassword;
    QCheckBox* chkbxSavePassword;
    QLabel* lbOptions;
    QLineEdit* edOptions;
    QPushButton* btTest;
    QPushButton* btOk;
    QPushButton* btCancel;

public slots:
    void cbDriverChange();
    void btBrowseClick();
    void btTestClick();
    void btOkClick();

private:
    QString oldName_;
};

// The alias manager: lists the aliases of aliases.ini and adds, edits,
// copies, tests and removes them. Every change is written at once.
class TAliasManagerForm : public QDialog {
    Q_OBJECT
public:
    explicit TAliasManagerForm(QWidget* parent = nullptr);

    // Runs the definition dialog; empty: it is shown modally. Tests put a
    // function here that fills it in and says whether it ended with OK.
    std::function<bool(TAliasEditForm&)> EditHook;

    QString SelectedAlias() const;
    void SelectAlias(const QString& name);
    void FillList();

    QListWidget* lbAliases;
    QLabel* lbDetails;
    QPushButton* btAdd;
    QPushButton* btEdit;
    QPushButton* btCopy;
    QPushButton* btTest;
    QPushButton* btRemove;
    QPushButton* btClose;

public slots:
    void btAddClick();
    void btEditClick();
    void btCopyClick();
    void btTestClick();
    void btRemoveClick();

private:
    // Shows the definition dialog and writes what it ended with.
    void editAlias(const AliasDef& alias, const QString& oldName, const QString& title);
    // Writes a change to aliases.ini (a failure is shown) and shows the
    // list as it is now; false when it failed.
    bool applyChange(const std::function<void()>& change);
    bool selectedDefinition(AliasDef& out) const;
    void showDetails();
    QList<AliasDef> aliases_;
};

// Tests a definition and shows the outcome in a message box: "Connected to
// PostgreSQL 15.5", or the driver's message under "Error".
void TestAliasWithMessage(const AliasDef& alias);
