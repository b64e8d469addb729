/*
 * Dialogs that list, add, edit, copy, test and remove connection aliases. The manager loads the
 * aliases into aliases_ and sorts them by name, ignoring case, in the same order as the list rows,
 * so a row index selects its definition. Add, Edit and Copy open TAliasEditForm. Its Alias()
 * builds an AliasDef from the fields that apply to the chosen driver, and OK runs
 * Aliases::checkAlias before the dialog closes. Each save or removal goes through applyChange,
 * which reopens the session and refills the list. TestAliasWithMessage shows the outcome of a
 * test, either its result text or the DbError message.
 */
#include "AliasManagerUnit.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "lang/TranslateUnit.h"
#include "session/Prompter.h"
#include "lang/Messages.h"
#include "session/SessionState.h"
#include "lang/LangUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Auto-default is turned off so that a focused button does not take over Enter. Only a button set
// with setDefault, OK in the edit form, reacts to it.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// One line saying where an alias leads, without its password.
QString describe(const AliasDef& a)
{
    // For PostgreSQL, an empty host reads as the local server, and a port above zero is appended.
    // Host "db1" with port 5432 gives "db1:5432", while port 0 or -1 adds nothing. A user name,
    // when present, selects the longer message. Unknown drivers fall through to a generic text.
    switch (a.driver) {
    case DriverKind::SQLite: return FormatMsg(Msg(Msgs::AliasSqliteFile), {a.database});
    case DriverKind::PostgreSQL: {
        QString where = a.host.isEmpty() ? Msg(Msgs::AliasLocalServer) : a.host;
        if (a.port > 0)
            where += u':' + QString::number(a.port);
        if (a.user.isEmpty())
            return FormatMsg(Msg(Msgs::AliasPgDatabase), {a.database, where});
        return FormatMsg(Msg(Msgs::AliasPgDatabaseAs), {a.database, where, a.user});
    }
    case DriverKind::ODBC: return FormatMsg(Msg(Msgs::AliasOdbcSource), {a.database});
    case DriverKind::Unknown: break;
    }
    return Msg(Msgs::AliasUnknownDriver);
}

}

void TestAliasWithMessage(const AliasDef& alias)
{
    // testAlias returns the text shown with an information icon. A DbError is shown instead with a
    // stop icon, so a failed test never escapes this function.
    try {
        MessageBox(Aliases::testAlias(alias), Msg(Msgs::CaptionTestConnection), Mb::Ok | Mb::IconInformation);
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

// ------------------------------------------------------------ definition

TAliasEditForm::TAliasEditForm(const AliasDef& alias, const QString& oldName, QWidget* parent)
    : QDialog(parent), oldName_(oldName)
{
    setObjectName(QStringLiteral("AliasEditForm"));
    setWindowTitle(QStringLiteral("Database Alias"));
    setMinimumWidth(460);

    lbName = makeLabel(this, "lbName", QStringLiteral("&Name:"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    lbDriver = makeLabel(this, "lbDriver", QStringLiteral("&Driver:"));
    cbDriver = new QComboBox(this);
    cbDriver->setObjectName(QStringLiteral("cbDriver"));
    cbDriver->addItem(QStringLiteral("SQLite"), int(DriverKind::SQLite));
    cbDriver->addItem(QStringLiteral("PostgreSQL"), int(DriverKind::PostgreSQL));
    cbDriver->addItem(QStringLiteral("ODBC"), int(DriverKind::ODBC));
    // The three database labels share one form row, and cbDriverChange shows only one of them.
    // SQLite shows lbFile, PostgreSQL shows lbDatabase and ODBC shows lbDataSource.
    auto* databaseLabels = new QWidget(this);
    lbFile = makeLabel(databaseLabels, "lbFile", QStringLiteral("&File:"));
    lbDatabase = makeLabel(databaseLabels, "lbDatabase", QStringLiteral("Data&base:"));
    lbDataSource = makeLabel(databaseLabels, "lbDataSource", QStringLiteral("&Data source:"));
    auto* labelBox = new QHBoxLayout(databaseLabels);
    labelBox->setContentsMargins(0, 0, 0, 0);
    labelBox->addWidget(lbFile);
    labelBox->addWidget(lbDatabase);
    labelBox->addWidget(lbDataSource);
    edDatabase = new QLineEdit(this);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    btBrowse = makeButton(this, "btBrowse", QStringLiteral("..."));
    btBrowse->setToolTip(QStringLiteral("Choose the database file"));
    cbDataSource = new QComboBox(this);
    cbDataSource->setObjectName(QStringLiteral("cbDataSource"));
    cbDataSource->setEditable(true);
    // The data source list is filled once from the names of Aliases::odbcDataSources. The combo is
    // editable, so a name that is not listed can still be typed.
    for (const AliasDef& dsn : Aliases::odbcDataSources())
        cbDataSource->addItem(dsn.name);
    lbHost = makeLabel(this, "lbHost", QStringLiteral("&Host:"));
    edHost = new QLineEdit(this);
    edHost->setObjectName(QStringLiteral("edHost"));
    edHost->setPlaceholderText(QStringLiteral("local server"));
    lbPort = makeLabel(this, "lbPort", QStringLiteral("&Port:"));
    edPort = new QSpinBox(this);
    edPort->setObjectName(QStringLiteral("edPort"));
    // 0 is shown as "default" through the special value text. Alias() stores it as -1.
    edPort->setRange(0, 65535);
    edPort->setSpecialValueText(QStringLiteral("default"));
    lbUser = makeLabel(this, "lbUser", QStringLiteral("&User:"));
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    lbPassword = makeLabel(this, "lbPassword", QStringLiteral("Pass&word:"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    chkbxSavePassword = new QCheckBox(QStringLiteral("&Save the password in aliases.ini"), this);
    chkbxSavePassword->setObjectName(QStringLiteral("chkbxSavePassword"));
    chkbxSavePassword->setToolTip(QStringLiteral("Without it the password is asked at each connect"));
    lbOptions = makeLabel(this, "lbOptions", QStringLiteral("&Options:"));
    edOptions = new QLineEdit(this);
    edOptions->setObjectName(QStringLiteral("edOptions"));
    edOptions->setToolTip(QStringLiteral("Connect options of the driver, separated by \";\""));

    lbName->setBuddy(edName);
    lbDriver->setBuddy(cbDriver);
    lbFile->setBuddy(edDatabase);
    lbDatabase->setBuddy(edDatabase);
    lbDataSource->setBuddy(cbDataSource);
    lbHost->setBuddy(edHost);
    lbPort->setBuddy(edPort);
    lbUser->setBuddy(edUser);
    lbPassword->setBuddy(edPassword);
    lbOptions->setBuddy(edOptions);

    // The database file field and the data source combo share this row. Only one of them is
    // visible at a time.
    auto* databaseRow = new QHBoxLayout;
    databaseRow->addWidget(edDatabase, 1);
    databaseRow->addWidget(cbDataSource, 1);
    databaseRow->addWidget(btBrowse);
    auto* form = new QFormLayout;
    // cbDriverChange finds this layout by this object name.
    form->setObjectName(QStringLiteral("Fields"));
    form->addRow(lbName, edName);
    form->addRow(lbDriver, cbDriver);
    form->addRow(lbHost, edHost);
    form->addRow(lbPort, edPort);
    form->addRow(databaseLabels, databaseRow);
    form->addRow(lbUser, edUser);
    form->addRow(lbPassword, edPassword);
    form->addRow(QString(), chkbxSavePassword);
    form->addRow(lbOptions, edOptions);

    btTest = makeButton(this, "btTest", QStringLiteral("&Test"));
    btOk = makeButton(this, "btOk", QStringLiteral("O&k"));
    btCancel = makeButton(this, "btCancel", QStringLiteral(" &Cancel"));
    btOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btTest);
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(cbDriver, &QComboBox::currentIndexChanged, this, &TAliasEditForm::cbDriverChange);
    connect(btBrowse, &QPushButton::clicked, this, &TAliasEditForm::btBrowseClick);
    connect(btTest, &QPushButton::clicked, this, &TAliasEditForm::btTestClick);
    connect(btOk, &QPushButton::clicked, this, &TAliasEditForm::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // SetAlias runs after the connections are made, so the fields and the visible rows match the
    // alias from the start.
    SetAlias(alias);
    PrepareWindow(this);
}

void TAliasEditForm::SetAlias(const AliasDef& alias)
{
    edName->setText(alias.name);
    // An alias whose driver is Unknown is shown as SQLite. Saving it then stores SQLite.
    const int index = cbDriver->findData(int(alias.driver == DriverKind::Unknown ? DriverKind::SQLite : alias.driver));
    cbDriver->setCurrentIndex(index);
    // For ODBC, the database is the data source name, so it goes into the combo. For the other
    // drivers it goes into the text field.
    if (alias.driver == DriverKind::ODBC)
        cbDataSource->setCurrentText(alias.database);
    else
        edDatabase->setText(alias.database);
    edHost->setText(alias.host);
    // A port of zero or below is shown as 0, which the spin box displays as "default".
    edPort->setValue(alias.port > 0 ? alias.port : 0);
    edUser->setText(alias.user);
    edPassword->setText(alias.password);
    chkbxSavePassword->setChecked(alias.hasPassword);
    edOptions->setText(alias.options);
    // When the alias is SQLite, the combo stays at index 0 and emits no change signal. This
    // explicit call still sets the visible rows.
    cbDriverChange();
}

// Fields that are hidden for the chosen driver keep their AliasDef defaults. Host and port are
// read only for PostgreSQL, and user and password only for drivers other than SQLite. Name,
// database and options are trimmed, but user and password are kept exactly as typed.
AliasDef TAliasEditForm::Alias() const
{
    AliasDef a;
    a.name = edName->text().trimmed();
    a.driver = DriverKind(cbDriver->currentData().toInt());
    a.database = a.driver == DriverKind::ODBC ? cbDataSource->currentText().trimmed() : edDatabase->text().trimmed();
    if (a.driver == DriverKind::PostgreSQL) {
        a.host = edHost->text().trimmed();
        // A spin value of 0 becomes -1, and 5432 stays 5432.
        a.port = edPort->value() > 0 ? edPort->value() : -1;
    }
    if (a.driver != DriverKind::SQLite) {
        a.user = edUser->text();
        a.hasPassword = chkbxSavePassword->isChecked();
        // When saving is unchecked, the stored password is empty even if one was typed.
        a.password = a.hasPassword ? edPassword->text() : QString();
    }
    a.options = edOptions->text().trimmed();
    a.description = Aliases::driverText(a.driver);
    return a;
}

void TAliasEditForm::cbDriverChange()
{
    const auto driver = DriverKind(cbDriver->currentData().toInt());
    const bool sqlite = driver == DriverKind::SQLite;
    const bool postgres = driver == DriverKind::PostgreSQL;
    const bool odbc = driver == DriverKind::ODBC;
    auto* form = findChild<QFormLayout*>(QStringLiteral("Fields"));
    // setRowVisible hides the whole form row, label included, so the form does not leave gaps.
    form->setRowVisible(edHost, postgres);
    form->setRowVisible(edPort, postgres);
    form->setRowVisible(edUser, !sqlite);
    form->setRowVisible(edPassword, !sqlite);
    form->setRowVisible(chkbxSavePassword, !sqlite);
    // The shared database row always stays visible. Only its widgets are switched: the file field
    // for SQLite and PostgreSQL, Browse for SQLite alone, and the combo for ODBC.
    edDatabase->setVisible(!odbc);
    btBrowse->setVisible(sqlite);
    cbDataSource->setVisible(odbc);
    lbFile->setVisible(sqlite);
    lbDatabase->setVisible(postgres);
    lbDataSource->setVisible(odbc);
}

void TAliasEditForm::btBrowseClick()
{
    FileDialogRequest request;
    request.title = Msg(Msgs::DialogSqliteFile);
    request.filter = Msg(Msgs::FilterSqlite);
    request.fileName = edDatabase->text();
    // The file dialog starts from the current file name. Only the first chosen file is used.
    // Cancelling, or choosing nothing, leaves the field unchanged.
    const FileDialogResult result = ChooseFiles(request);
    if (result.accepted && !result.files.isEmpty())
        edDatabase->setText(result.files.first());
}

void TAliasEditForm::btTestClick()
{
    AliasDef a = Alias();
    // An empty name is replaced only for this test, so testAlias gets a named alias. The field
    // itself is not changed.
    if (a.name.isEmpty())
        a.name = Msg(Msgs::AliasNewName);
    // A password typed but not to be saved is used for the test all the same.
    if (a.driver != DriverKind::SQLite && !a.hasPassword && !edPassword->text().isEmpty()) {
        a.hasPassword = true;
        a.password = edPassword->text();
    }
    TestAliasWithMessage(a);
}

void TAliasEditForm::btOkClick()
{
    // checkAlias gets the alias and the name it had before, which is empty for a new alias or a
    // copy. Any problem text keeps the dialog open.
    const QString problem = Aliases::checkAlias(Alias(), oldName_);
    if (!problem.isEmpty()) {
        MessageBox(problem, Msg(1), Mb::Ok | Mb::IconExclamation);
        return;
    }
    accept();
}

// --------------------------------------------------------------- manager

TAliasManagerForm::TAliasManagerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AliasManagerForm"));
    setWindowTitle(QStringLiteral("Alias Manager"));
    setMinimumSize(480, 300);

    lbAliases = new QListWidget(this);
    lbAliases->setObjectName(QStringLiteral("lbAliases"));
    lbAliases->setSelectionMode(QAbstractItemView::SingleSelection);
    lbDetails = new QLabel(this);
    lbDetails->setObjectName(QStringLiteral("lbDetails"));
    lbDetails->setWordWrap(true);
    lbDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btAdd = makeButton(this, "btAdd", QStringLiteral("&Add..."));
    btEdit = makeButton(this, "btEdit", QStringLiteral("&Edit..."));
    btCopy = makeButton(this, "btCopy", QStringLiteral("C&opy..."));
    btTest = makeButton(this, "btTest", QStringLiteral("&Test"));
    btRemove = makeButton(this, "btRemove", QStringLiteral("&Remove"));
    btClose = makeButton(this, "btClose", QStringLiteral("&Close"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btAdd);
    buttons->addWidget(btEdit);
    buttons->addWidget(btCopy);
    buttons->addWidget(btTest);
    buttons->addSpacing(12);
    buttons->addWidget(btRemove);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto* left = new QVBoxLayout;
    left->addWidget(lbAliases, 1);
    left->addWidget(lbDetails);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(btAdd, &QPushButton::clicked, this, &TAliasManagerForm::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TAliasManagerForm::btEditClick);
    connect(btCopy, &QPushButton::clicked, this, &TAliasManagerForm::btCopyClick);
    connect(btTest, &QPushButton::clicked, this, &TAliasManagerForm::btTestClick);
    connect(btRemove, &QPushButton::clicked, this, &TAliasManagerForm::btRemoveClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lbAliases, &QListWidget::itemDoubleClicked, this, &TAliasManagerForm::btEditClick);
    // Every change of the current row refreshes the details line and the enabled state of the
    // buttons.
    connect(lbAliases, &QListWidget::currentRowChanged, this, &TAliasManagerForm::showDetails);

    FillList();
    PrepareWindow(this);
}

void TAliasManagerForm::FillList()
{
    // The selected name is kept before the reload and selected again afterwards. If that alias is
    // gone, the first row is selected. An empty list leaves nothing selected, and showDetails then
    // disables every button that needs a selection.
    const QString keep = SelectedAlias();
    try {
        aliases_ = Aliases::fileAliases();
    } catch (const DbError& e) {
        // If reading fails, the list is left empty after the error message. The dialog stays
        // usable, so an alias can still be added.
        aliases_.clear();
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
    // The rows are added in this sorted order. selectedDefinition depends on row i and aliases_[i]
    // being the same alias.
    std::sort(aliases_.begin(), aliases_.end(), [](const AliasDef& a, const AliasDef& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    lbAliases->clear();
    for (const AliasDef& a : aliases_)
        lbAliases->addItem(a.name);
    SelectAlias(keep);
    if (lbAliases->currentRow() < 0 && lbAliases->count() > 0)
        lbAliases->setCurrentRow(0);
    showDetails();
}

QString TAliasManagerForm::SelectedAlias() const
{
    const QListWidgetItem* item = lbAliases->currentItem();
    return item ? item->text() : QString();
}

void TAliasManagerForm::SelectAlias(const QString& name)
{
    // The match is case-sensitive and the loop does not stop at the first hit, so if names repeat,
    // the last matching row is selected.
    for (int i = 0; i < lbAliases->count(); ++i)
        if (lbAliases->item(i)->text() == name)
            lbAliases->setCurrentRow(i);
}

bool TAliasManagerForm::selectedDefinition(AliasDef& out) const
{
    const int row = lbAliases->currentRow();
    // currentRow is -1 when nothing is selected. The upper bound also guards against a list and
    // aliases_ that no longer match.
    if (row < 0 || row >= aliases_.size())
        return false;
    out = aliases_.at(row);
    return true;
}

void TAliasManagerForm::showDetails()
{
    AliasDef a;
    const bool any = selectedDefinition(a);
    lbDetails->setText(any ? describe(a) : QString());
    btEdit->setEnabled(any);
    btCopy->setEnabled(any);
    btTest->setEnabled(any);
    btRemove->setEnabled(any);
}

void TAliasManagerForm::editAlias(const AliasDef& alias, const QString& oldName, const QString& title)
{
    TAliasEditForm form(alias, oldName, this);
    form.setWindowTitle(title);
    // When EditHook is set, it is called instead of exec, and its return value counts as
    // acceptance.
    const bool ok = EditHook ? EditHook(form) : form.exec() == QDialog::Accepted;
    if (!ok)
        return;
    const AliasDef result = form.Alias();
    // saveAlias gets the old name, which is empty for Add and Copy. applyChange has already
    // refilled the list, so the saved alias can be selected by its new name.
    if (applyChange([&] { Aliases::saveAlias(result, oldName); }))
        SelectAlias(result.name);
}

bool TAliasManagerForm::applyChange(const std::function<void()>& change)
{
    // A DbError shows its message and leaves both the session and the list as they were.
    try {
        change();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
        return false;
    }
    // The session reads the aliases again, so the alias dialog and the
    // next connect see the change.
    DbSession::instance().close();
    DbSession::instance().open();
    // FillList runs after the session is reopened. It reads the aliases again and keeps the
    // current selection.
    FillList();
    return true;
}

void TAliasManagerForm::btAddClick()
{
    AliasDef a;
    // A new alias starts as SQLite with its other fields empty.
    a.driver = DriverKind::SQLite;
    editAlias(a, QString(), Msg(Msgs::CaptionNewAlias));
}

void TAliasManagerForm::btEditClick()
{
    AliasDef a;
    if (selectedDefinition(a))
        editAlias(a, a.name, Msg(Msgs::CaptionEditAlias));
}

void TAliasManagerForm::btCopyClick()
{
    AliasDef a;
    if (!selectedDefinition(a))
        return;
    // The copy takes a free name: "SALES copy", "SALES copy 2", ...
    const auto taken = [this](const QString& name) {
        for (const AliasDef& other : aliases_)
            if (other.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Names are checked against the loaded list, ignoring case. If "SALES copy" is taken, the loop
    // tries "SALES copy 2", then "SALES copy 3", and so on until one is free.
    const QString base = a.name + QStringLiteral(" copy");
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + u' ' + QString::number(n);
    a.name = name;
    // An empty old name makes the copy save as a new alias under whatever name the user confirms.
    editAlias(a, QString(), Msg(Msgs::CaptionCopyAlias));
}

void TAliasManagerForm::btTestClick()
{
    AliasDef a;
    if (selectedDefinition(a))
        TestAliasWithMessage(a);
}

void TAliasManagerForm::btRemoveClick()
{
    AliasDef a;
    if (!selectedDefinition(a))
        return;
    // Any answer other than Yes leaves the alias in place.
    if (MessageBox(FormatMsg(Msg(Msgs::RemoveAlias), {a.name}), Msg(Msgs::CaptionConfirmation),
                   Mb::YesNo | Mb::IconQuestion)
        != Mb::IdYes)
        return;
    // The lambda captures a by reference. That works because applyChange calls it right away,
    // before this function returns.
    applyChange([&] { Aliases::removeAlias(a.name); });
}
