/*
 * Keeps the lines of a loaded structure script and opens viewers of their Cyrillic lines. LoadFile
 * replaces the stored lines and the file name, and the button hands those lines to a new
 * TShowCyrTextForm. The execute commands are caught in event and only answered with a message.
 */
#include "SQLScriptUnit.h"

#include "ShowCyrTextUnit.h"

#include "app/Commands.h"
#include "app/QuarloUnit.h"
#include "lang/TranslateUnit.h"
#include "scripts/ScriptRunner.h"
#include "session/Prompter.h"
#include "structure/StructureScript.h"
#include "session/SessionState.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSQLScriptForm::TSQLScriptForm(Connection* database, QWidget* parent) : QWidget(parent), database_(database)
{
    setObjectName(QStringLiteral("SQLScriptForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Database Structure"));
    resize(486, 274);
    setFont(QFont(QStringLiteral("Tahoma"), 9));

    cbSQLParts = new QListWidget(this);
    cbSQLParts->setObjectName(QStringLiteral("cbSQLParts"));
    // Three checkable entries that start unchecked.
    for (const char* part : {"-", "--", "---"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(part), cbSQLParts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    btShowCyr = new QPushButton(QStringLiteral("Show &Cyrillic Text"), this);
    btShowCyr->setObjectName(QStringLiteral("btShowCyr"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbSQLParts, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btShowCyr);
    layout->addLayout(row);
    PrepareWindow(this);

    connect(btShowCyr, &QPushButton::clicked, this, [this] { btShowCyrClick(); });
}

void TSQLScriptForm::LoadFile(const QString& fileName)
{
    fileName_ = fileName;
    setWindowTitle(QStringLiteral("Database Structure: ") + fileName);
    lines_ = LoadScriptFile(fileName);
}

QWidget* TSQLScriptForm::btShowCyrClick()
{
    // A new viewer on every click; the viewer deletes itself when closed.
    auto* viewer = new TShowCyrTextForm;
    viewer->Fill(lines_);
    // With a main window the viewer becomes one of its child windows; otherwise it opens as a
    // window of its own.
    if (TQuarloForm* main = TQuarloForm::Instance())
        main->AddChild(viewer);
    else
        viewer->show();
    return viewer;
}

bool TSQLScriptForm::event(QEvent* event)
{
    if (event->type() == CommandEvent::eventType()) {
        auto* command = static_cast<CommandEvent*>(event);
        // Both execute commands are accepted and consumed; the message appears only when lines are
        // loaded, so with none the command does nothing.
        if (command->code() == cmExecute || command->code() == cmExecuteOne) {
            command->accept();
            if (!lines_.isEmpty())
                MessageBox(QString::fromLatin1(kStructureNotOperational), Msg(0),
                           Mb::IconExclamation);
            return true;
        }
    }
    return QWidget::event(event);
}
