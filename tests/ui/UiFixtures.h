#pragma once
// Small helpers the window tests share: a child window that records the
// commands it receives, a main window that records its connection set-up,
// and direct reads of SQLite files.
#include "app/Commands.h"
#include "app/QuarloUnit.h"
#include "db/DbError.h"
#include "session/SessionState.h"
#include "TestEnv.h"

#include <QCloseEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <QtTest>
#include <memory>

class RecorderChild : public QWidget {
public:
    explicit RecorderChild(const QString& name, QStringList* log = nullptr) : log_(log)
    {
        setObjectName(name);
        setWindowTitle(name);
        resize(300, 200);
    }
    QList<int> codes;
    QList<bool> selectFlags; // ExecuteSelectAsStatement while each command ran
    bool throwOnExecute = false;
    bool refuseClose = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CommandEvent::eventType()) {
            auto* c = static_cast<CommandEvent*>(e);
            codes << c->code();
            selectFlags << State().ExecuteSelectAsStatement;
            if (throwOnExecute && c->code() == cmExecute)
                throw DbError(QStringLiteral("statement failed"));
            c->accept();
            return true;
        }
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (refuseClose) {
            e->ignore();
            return;
        }
        if (log_)
            *log_ << "close " + objectName();
        QWidget::closeEvent(e);
    }

private:
    QStringList* log_;
};

// The main window with its connection set-up recorded.
class TestForm : public TQuarloForm {
public:
    QStringList log;
    int setups = 0;

protected:
    void AfterAliasSwitch() override
    {
        ++setups;
        log << "setup " + TargetDatabase.databaseName();
    }
};

// A main window of the given class shown for the first time on the alias,
// as the command line names it.
template <class Form = TestForm>
std::unique_ptr<Form> StartMainWindow(const QString& alias)
{
    auto form = std::make_unique<Form>();
    form->CommandLineAlias = alias;
    form->FormShow();
    return form;
}

inline void execSqlite(const QString& file, const QStringList& statements)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// Rows of a table as a second connection sees them (-1: unreadable).
inline int rowsSeenElsewhere(const QString& file, const QString& table)
{
    const QString name = QUuid::createUuid().toString();
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
                rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// An alias on a new SQLite database holding one empty table t (x INTEGER);
// returns the database file.
inline QString sqliteAlias(const TestEnv& env, const QString& alias)
{
    const QString file = env.addSqliteAlias(alias);
    execSqlite(file, {QStringLiteral("CREATE TABLE t (x INTEGER)")});
    return file;
}
