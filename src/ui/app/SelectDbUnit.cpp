#include "SelectDbUnit.h"

#include "AliasManagerUnit.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "lang/TranslateUnit.h"
#include "session/Paths.h"
#include "session/Prompter.h"
#include "session/SessionState.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TSelectDbForm::TSelectDbForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectDbForm"));
    setWindowTitle(QStringLiteral("Select Database Alias"));
    setMinimumSize(300, 200);
    resize(340, 260);

    cbDbList = new QListWidget(this);
    cbDbList->setObjectName(QStringLiteral("cbDbList"));
    // Sorted as the command line sorts aliases: without regard to case
    // (the list sorts the names itself, see RefreshList).
    cbDbList->setSortingEnabled(false);
    cbDbList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter belongs to the dialog (OK), whichever button has the focus.
        b->setAutoDefault(false);
        return b;
    };
    btOk = button("btOk", QStringLiteral("O&k"));
    btCancel = button("btCancel", QStringLiteral(" &Cancel"));
    btnRefresh = button("btnRefresh", QStringLiteral(" &Refresh"));
    btnODBC = button("btnODBC", QStringLiteral(" &ODBC"));
    btnBDE = button("btnBDE", QStringLiteral(" &BDE"));
    btOk->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    buttons->addSpacing(12);
    buttons->addWidget(btnRefresh);
    buttons->addStretch();
    buttons->addWidget(btnODBC);
    buttons->addWidget(btnBDE);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(cbDbList, 1);
    layout->addLayout(buttons);
    PrepareWindow(this);

    connect(btOk, &QPushButton::clicked, this, &TSelectDbForm::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRefresh, &QPushButton::clicked, this, &TSelectDbForm::btnRefreshClick);
    connect(btnODBC, &QPushButton::clicked, this, &TSelectDbForm::btnODBCClick);
    connect(btnBDE, &QPushButton::clicked, this, &TSelectDbForm::btnBDEClick);
    connect(cbDbList, &QListWidget::itemDoubleClicked, this, &TSelectDbForm::cbDbListDblClick);

    RefreshList();
    cbDbList->setFocus();
}

QString TSelectDbForm::GetAliasName() const
{
    const QList<QListWidgetItem*> selected = cbDbList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TSelectDbForm::SetAliasName(const QString& name)
{
    cbDbList->clearSelection();
    cbDbList->setCurrentItem(nullptr);
    for (int i = 0; i < cbDbList->count(); ++i) {
        QListWidgetItem* item = cbDbList->item(i);
        // Alias names are the same whatever their case.
        if (item->text().compare(name, Qt::CaseInsensitive) == 0) {
            cbDbList->setCurrentItem(item);
            item->setSelected(true);
            cbDbList->scrollToItem(item);
            return;
        }
    }
}

void TSelectDbForm::RefreshList()
{
    DbSession& session = DbSession::instance();
    session.close();
    session.open();
    cbDbList->clear();
    QStringList names = session.aliasNames();
    names.sort(Qt::CaseInsensitive);
    cbDbList->addItems(names);
    Connection* first = session.firstDatabase();
    SetAliasName(first ? first->databaseName() : QString());
    // Something is always chosen when there is something to choose, so
    // the keys work from the start (Enter takes it, Up and Down move on).
    if (GetAliasName().isEmpty() && cbDbList->count() > 0) {
        cbDbList->setCurrentRow(0);
        cbDbList->item(0)->setSelected(true);
    }
}

void TSelectDbForm::btOkClick()
{
    if (GetAliasName().isEmpty())
        return;
    accept();
}

void TSelectDbForm::cbDbListDblClick() { btOkClick(); }

void TSelectDbForm::btnRefreshClick()
{
    try {
        RefreshList();
    } catch (const DbError& e) {
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
    }
}

void TSelectDbForm::btnODBCClick()
{
    // The unixODBC administrators; whichever is installed opens, else nothing.
    for (const char* program : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {});
            return;
        }
    }
}

void TSelectDbForm::btnBDEClick()
{
    // The engine layer's configuration is the alias manager here; the list
    // shows what it left, keeping the chosen entry (or taking the one the
    // manager ended on).
    QString keep = GetAliasName();
    TAliasManagerForm manager(this);
    manager.exec();
    if (keep.isEmpty())
        keep = manager.SelectedAlias();
    btnRefreshClick();
    if (!keep.isEmpty())
        SetAliasName(keep);
}
