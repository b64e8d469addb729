// Makes docs/main-window.png: the main window on a fresh DEMO alias with a
// table window and a query window, drawn without a screen. Run it with
//   cmake --build build --target main-window-png
// The folders are temporary ones: the user's aliases and data stay as they are.
#include "app/QuarloUnit.h"
#include "editor/SqlEditor.h"
#include "query/SqlQueryUnit.h"
#include "session/SessionState.h"
#include "session/WidgetPrompter.h"
#include "table/DbGrid.h"
#include "table/DbTableUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Writes a picture of the main window to the PNG file named by the first argument. It points
// QUARLO_ROOT and QUARLO_CONFIG at a temporary folder, then opens the main form on the DEMO alias.
// It opens a table window on Customer and a query window that runs a join with F9, and sets them
// side by side before grabbing the whole form. It exits with 2 when no file is named, and with 1
// when DEMO does not connect or the picture cannot be saved.
int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    qputenv("QUARLO_ROOT", folder.filePath("root").toLocal8Bit() + '/');
    qputenv("QUARLO_CONFIG", folder.filePath("config").toLocal8Bit() + '/');
    // A platform set by the caller is kept; this must come before QApplication is built, since the
    // platform is chosen there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WidgetPrompter prompter;
    InstallPrompter(&prompter);

    TQuarloForm form;
    form.CommandLineAlias = QStringLiteral("DEMO");
    form.FormShow();
    if (!form.TargetDatabase.connected()) {
        std::fprintf(stderr, "DEMO did not connect\n");
        return 1;
    }
    form.showNormal();
    form.resize(1280, 800);
    QApplication::processEvents();

    form.mnOpenTableClick();
    // The last child form is taken as the window the menu command just opened.
    auto* table = qobject_cast<TDbTableForm*>(form.ChildForms().last());
    table->cbTableName->setCurrentIndex(table->cbTableName->findText(QStringLiteral("Customer")));
    QTest::keyClick(table->cbTableName, Qt::Key_Return);
    auto* tableFrame = qobject_cast<QMdiSubWindow*>(table->parentWidget());
    // The table takes x 0 to 640 and the query takes x 640 to 1270, both 560 high inside the 1280
    // by 800 form.
    tableFrame->setGeometry(0, 0, 640, 560);

    form.mnSQLQueryClick();
    auto* query = qobject_cast<TSqlQueryForm*>(form.ChildForms().last());
    query->edSQL->setText(QStringLiteral(
        "select o.OrderNo, o.SaleDate, c.Company, o.Total\n"
        "from Orders o join Customer c on c.CustNo = o.CustNo\n"
        "where o.Status = 'Open'\n"
        "order by o.SaleDate desc"));
    query->edSQL->setFocus();
    QTest::keyClick(query->edSQL, Qt::Key_F9);
    auto* queryFrame = qobject_cast<QMdiSubWindow*>(query->parentWidget());
    queryFrame->setGeometry(640, 0, 630, 560);
    query->Splitter1->setSizes({110, 400});
    // Lets layout and painting finish so that grab() sees the final sizes and the query results.
    QApplication::processEvents();

    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    form.TargetDatabase.close();
    return 0;
}
