// The message box helper as the windows show it: quiet answers, the cut to
// 640 characters, the buttons and icons the style flags ask for; the file
// dialog and login question of the widget prompter.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "session/LoginUnit.h"
#include "session/SessionState.h"
#include "session/WidgetPrompter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs `inspect` on the modal window as soon as it is up.
void whenModal(QObject* context, std::function<void(QWidget*)> inspect)
{
    // The timer is bound to context, so it is dropped if context is destroyed. When no modal
    // widget is up yet, it re-arms itself and polls on each event loop pass until one appears.
    QTimer::singleShot(0, context, [context, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(context, inspect);
            return;
        }
        inspect(modal);
    });
}

// Each button is mapped to the answer code it returns, and the list is sorted, so the comparison
// ignores button order in the box's layout.
QList<int> buttonsShown(QMessageBox* box)
{
    QList<int> answers;
    for (QAbstractButton* b : box->buttons())
        answers << WidgetPrompter::answerFor(box->standardButton(b));
    std::sort(answers.begin(), answers.end());
    return answers;
}

}

// init() installs the scripted prompter for every test; tests that need real dialogs switch to
// `widgets` themselves.
class MessagesTest : public QObject {
    Q_OBJECT
    ScriptedPrompter scripted;
    WidgetPrompter widgets;

private slots:
    void init()
    {
        // Resetting state clears the quiet count and LastFolder left by an earlier test.
        ResetState();
        scripted.clear();
        InstallPrompter(&scripted);
    }

    // Each row pairs style flags with the answer a quiet box returns without showing anything,
    // e.g. 291 returns 7 and 305 returns 2, the default answers that boxesFollowTheStyleFlags
    // lists for the same flags.
    void quietAnswers_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("answer");
        QTest::newRow("0 OK") << 0 << 1;
        QTest::newRow("16 OK stop") << 16 << 1;
        QTest::newRow("33 OK/Cancel") << 33 << 1;
        QTest::newRow("35 Yes/No/Cancel") << 35 << 6;
        QTest::newRow("36 Yes/No") << 36 << 6;
        QTest::newRow("48 OK exclamation") << 48 << 1;
        QTest::newRow("49 OK/Cancel exclamation") << 49 << 1;
        QTest::newRow("64 OK information") << 64 << 1;
        QTest::newRow("291 Yes/No/Cancel default No") << 291 << 7;
        QTest::newRow("292 Yes/No default No") << 292 << 7;
        QTest::newRow("305 OK/Cancel default Cancel") << 305 << 2;
        QTest::newRow("308 Yes/No default No") << 308 << 7;
        QTest::newRow("547 Yes/No/Cancel default Cancel") << 547 << 2;
        QTest::newRow("5 Retry/Cancel") << 5 << 1;
    }
    void quietAnswers()
    {
        QFETCH(int, flags);
        QFETCH(int, answer);
        // A quiet count above zero makes MessageBox return at once without showing a box.
        State().MessageQuietCount = 1;
        QCOMPARE(MessageBox("Quit program ?", "Confirmation", flags), answer);
        QVERIFY(scripted.boxes.isEmpty());
        // Stretches nest: still quiet after an inner one ends.
        {
            // QuietMessages raises the count for its lifetime, from 1 to 2; leaving the scope
            // brings it back to 1, which still keeps boxes quiet.
            QuietMessages inner;
            QCOMPARE(State().MessageQuietCount, qint16(2));
        }
        QCOMPARE(MessageBox("again", "Confirmation", flags), answer);
        QVERIFY(scripted.boxes.isEmpty());
    }

    void longTextShowsItsFirst640Characters()
    {
        QString text;
        // 2000 characters cycling through a to z, with no blanks to break at.
        for (int i = 0; i < 2000; ++i)
            text += QChar('a' + i % 26);
        InstallPrompter(&widgets);
        QString shown;
        whenModal(this, [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                w->close();
                return;
            }
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // Flags 16 give a single OK button, and clicking it returns 1.
        QCOMPARE(MessageBox(text, "SQL Exception", 16), 1);
        // Places to wrap are shown as nothing.
        QCOMPARE(shown.remove(QChar(0x200B)), text.left(640));
    }

    // A text without blanks (a file path) wraps where it must instead of
    // being cut at the box's edge; a short caption is not cut either.
    void boxesShowAllOfTextAndCaption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        // Appending stops once the path reaches at least 300 characters, so the text has a long
        // run with no blanks.
        QString path = "/home/loader/exports/";
        while (path.size() < 300)
            path += "customers_of_the_second_region_";
        QTest::newRow("long path") << "Cannot create the file \"" + path + ".txt\"." << "Error";
        QTest::newRow("quit") << "Quit program ?" << "Confirmation";
        // Short text with a long caption: the box must widen for the caption, not for the text.
        QTest::newRow("long caption") << "Done." << "The data were exported to the text file of the region";
    }
    void boxesShowAllOfTextAndCaption()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        InstallPrompter(&widgets);
        QRect box, label, screen;
        QSize labelNeeds;
        QString shown;
        int captionWidth = 0;
        whenModal(this, [&](QWidget* w) {
            auto* m = qobject_cast<QMessageBox*>(w);
            // The label is found by Qt's object name for a message box label. When the modal
            // widget is something else, it is closed so the test cannot hang.
            auto* l = w->findChild<QLabel*>("qt_msgbox_label");
            if (!m || !l) {
                w->close();
                return;
            }
            box = m->frameGeometry();
            label = l->contentsRect();
            // The widest line the label's text gives when laid out at the
            // label's width: wider means cut off.
            QTextLayout layout(l->text(), l->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            // Each line is laid out at the label's width. A run that cannot break yields a line
            // whose natural width exceeds that width, and labelNeeds records the widest line.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(label.width());
                labelNeeds.setWidth(qMax(labelNeeds.width(), qCeil(line.naturalTextWidth())));
            }
            layout.endLayout();
            shown = m->text();
            screen = m->screen()->availableGeometry();
            // The caption is measured in the MDI title bar font; the box must be at least 100
            // pixels wider than that.
            captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption);
            // Escape closes the box; this test ignores the answer.
            QTest::keyClick(m, Qt::Key_Escape);
        });
        MessageBox(text, caption, 36);
        QVERIFY(!box.isEmpty());
        // Zero-width spaces inserted as break points are removed first, so the remaining text must
        // equal the full input.
        QCOMPARE(shown.remove(QChar(0x200B)), text);
        QVERIFY2(labelNeeds.width() <= label.width(),
                 qPrintable(QString("label needs %1, has %2").arg(labelNeeds.width()).arg(label.width())));
        // However long the text, the box stays no wider than the screen's available area.
        QVERIFY2(box.width() <= screen.width(), qPrintable(QString::number(box.width())));
        QVERIFY2(box.width() >= captionWidth + 100, qPrintable(QString("%1 < %2").arg(box.width()).arg(captionWidth)));
    }

    // A server error that points into the statement keeps its caret under
    // the right character: fixed pitch, no wrapping.
    void caretLinesShowInFixedPitch()
    {
        InstallPrompter(&widgets);
        bool fixed = false, wraps = true;
        QString shown;
        whenModal(this, [&](QWidget* w) {
            auto* l = w->findChild<QLabel*>("qt_msgbox_label");
            // QFontInfo reports the font actually resolved for the label, not the one requested,
            // so a fallback to a proportional font would fail here.
            fixed = l && QFontInfo(l->font()).fixedPitch();
            wraps = l && l->wordWrap();
            shown = static_cast<QMessageBox*>(w)->text();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // A server error whose last line puts "^" under a column of the statement line above it.
        const QString error = "ERROR:  syntax error at or near \"FORM\"\nLINE 1: select * FORM customers\n"
                              "                 ^";
        MessageBox(error, "SQL Exception", 48);
        QVERIFY(fixed);
        QVERIFY(!wraps);
        // The text is shown unchanged, with no break points inserted into it.
        QCOMPARE(shown, error);

        whenModal(this, [&](QWidget* w) {
            auto* l = w->findChild<QLabel*>("qt_msgbox_label");
            fixed = l && QFontInfo(l->font()).fixedPitch();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // A "^" in ordinary single-line text does not switch the box to fixed pitch.
        MessageBox("The total ^ is 3", "Message", 0);
        QVERIFY(!fixed);
    }

    // Per flags: the sorted answer codes of the buttons, the answer Enter gives, the icon, and the
    // answer Escape gives; an Escape answer of 0 skips the Escape check.
    void boxesFollowTheStyleFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<int>("defaultAnswer");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("escapeAnswer");
        using L = QList<int>;
        QTest::newRow("0") << 0 << L{1} << 1 << int(QMessageBox::NoIcon) << 1;
        QTest::newRow("16") << 16 << L{1} << 1 << int(QMessageBox::Critical) << 1;
        QTest::newRow("33") << 33 << L{1, 2} << 1 << int(QMessageBox::Question) << 2;
        QTest::newRow("35") << 35 << L{2, 6, 7} << 6 << int(QMessageBox::Question) << 2;
        QTest::newRow("36") << 36 << L{6, 7} << 6 << int(QMessageBox::Question) << 7;
        QTest::newRow("48") << 48 << L{1} << 1 << int(QMessageBox::Warning) << 1;
        QTest::newRow("49") << 49 << L{1, 2} << 1 << int(QMessageBox::Warning) << 2;
        QTest::newRow("64") << 64 << L{1} << 1 << int(QMessageBox::Information) << 1;
        QTest::newRow("291") << 291 << L{2, 6, 7} << 7 << int(QMessageBox::Question) << 2;
        QTest::newRow("292") << 292 << L{6, 7} << 7 << int(QMessageBox::Question) << 7;
        QTest::newRow("305") << 305 << L{1, 2} << 2 << int(QMessageBox::Warning) << 2;
        QTest::newRow("308") << 308 << L{6, 7} << 7 << int(QMessageBox::Warning) << 7;
        QTest::newRow("547") << 547 << L{2, 6, 7} << 2 << int(QMessageBox::Question) << 2;
        QTest::newRow("abort/retry/ignore") << 2 << L{3, 4, 5} << 3 << int(QMessageBox::NoIcon) << 0;
        // A default that points past the box's only button leaves OK as the default (answer 1).
        QTest::newRow("default beyond the buttons") << 256 << L{1} << 1 << int(QMessageBox::NoIcon) << 1;
    }
    void boxesFollowTheStyleFlags()
    {
        QFETCH(int, flags);
        QFETCH(QList<int>, buttons);
        QFETCH(int, defaultAnswer);
        QFETCH(int, icon);
        QFETCH(int, escapeAnswer);
        InstallPrompter(&widgets);

        // Enter takes the default button.
        QList<int> shown;
        QString caption;
        int iconShown = -1;
        whenModal(this, [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                w->close();
                return;
            }
            shown = buttonsShown(box);
            caption = box->windowTitle();
            iconShown = int(box->icon());
            // Return presses the default button, so MessageBox must return defaultAnswer.
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(MessageBox("Text", "Caption", flags), defaultAnswer);
        QCOMPARE(shown, buttons);
        QCOMPARE(caption, QString("Caption"));
        QCOMPARE(iconShown, icon);

        // Every button answers with its own code.
        for (int answer : buttons) {
            // buttonFor maps each expected code back to its standard button, and clicking that
            // button must return exactly that code.
            whenModal(this, [&](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                box->button(WidgetPrompter::buttonFor(answer))->click();
            });
            QCOMPARE(MessageBox("Text", "Caption", flags), answer);
        }

        if (escapeAnswer) {
            whenModal(this, [&](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
            QCOMPARE(MessageBox("Text", "Caption", flags), escapeAnswer);
        }
    }

    void lineEndsOfMessagesShowAsLines()
    {
        InstallPrompter(&widgets);
        QString shown;
        whenModal(this, [&](QWidget* w) {
            shown = static_cast<QMessageBox*>(w)->text();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // "\r\r" becomes two line ends and "\r\n" becomes one, giving "one\n\ntwo\nthree".
        MessageBox("one\r\rtwo\r\nthree", "Confirmation", 35);
        QCOMPARE(shown, QString("one\n\ntwo\nthree"));
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Pipe-separated description/pattern pairs become Qt name filters, with "*.*" turned into
        // "*".
        QTest::newRow("script dialog")
            << "Dravik Script Files (*.dvk)|*.dvk|SQL Script Files (*.sql)|*.sql|Text Files (*.txt)|*.txt|"
               "Database Definition Files (*.ddf)|*.ddf|All Files (*.*)|*.*"
            << QStringList{"Dravik Script Files (*.dvk)", "SQL Script Files (*.sql)", "Text Files (*.txt)",
                           "Database Definition Files (*.ddf)", "All Files (*)"};
        // A description without parentheses gets its patterns appended, with ";" turned into
        // spaces.
        QTest::newRow("description without pattern, several patterns")
            << "Scripts|*.sql;*.dvk|Everything|*.*"
            << QStringList{"Scripts (*.sql *.dvk)", "Everything (*)"};
        QTest::newRow("empty") << "" << QStringList{};
        // A description with no pattern after it yields no filter at all.
        QTest::newRow("pattern missing") << "Lonely" << QStringList{};
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(WidgetPrompter::nameFilters(filter), expected);
    }

    void fileDialogOpensAndReportsTheChoice()
    {
        TestEnv env;
        InstallPrompter(&widgets);
        // The scripts folder gets three empty files: two .sql and one .txt.
        QDir().mkpath(env.root() + "scripts");
        for (const char* name : {"a.sql", "b.sql", "c.txt"}) {
            QFile f(env.root() + "scripts/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        FileDialogRequest request;
        request.filter = "Dravik Script Files (*.dvk)|*.dvk|SQL Script Files (*.sql)|*.sql|All Files (*.*)|*.*";
        // The index is 1-based: 2 selects "SQL Script Files (*.sql)", which the dialog must show
        // first.
        request.filterIndex = 2;
        request.multiSelect = true;
        request.initialDir = env.root() + "scripts";

        QString filterShown, dirShown;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        whenModal(this, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            filterShown = dialog->selectedNameFilter();
            dirShown = dialog->directory().absolutePath();
            mode = dialog->fileMode();
            // Switching to the third filter must come back as result.filterIndex 3.
            dialog->selectNameFilter("All Files (*)");
            // Two quoted names select both files at once, which multi-select mode allows.
            dialog->selectFile("\"a.sql\" \"c.txt\"");
            static_cast<QDialog*>(dialog)->accept();
        });
        const FileDialogResult result = ChooseFiles(request);
        // multiSelect maps to ExistingFiles mode, so only files that already exist can be chosen.
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(filterShown, QString("SQL Script Files (*.sql)"));
        QCOMPARE(dirShown, QDir(env.root() + "scripts").absolutePath());
        QVERIFY(result.accepted);
        QCOMPARE(result.files.size(), 2);
        QCOMPARE(QFileInfo(result.files.value(0)).fileName(), QString("a.sql"));
        QCOMPARE(QFileInfo(result.files.value(1)).fileName(), QString("c.txt"));
        QCOMPARE(result.filterIndex, 3);
        // The folder of the choice is remembered in State().LastFolder.
        QCOMPARE(State().LastFolder, QDir(env.root() + "scripts").absolutePath());
    }

    void saveDialogLeavesTheOverwriteQuestionToTheCaller()
    {
        TestEnv env;
        InstallPrompter(&widgets);
        QFile existing(env.root() + "out.sql");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        FileDialogRequest request;
        request.save = true;
        request.filter = "SQL Files (*.sql)|*.sql";
        request.defaultExt = "sql";
        request.initialDir = env.root();

        bool confirms = true, saves = false;
        whenModal(this, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            // DontConfirmOverwrite is set, so the dialog does not ask about the existing out.sql;
            // that question is left to the caller.
            confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            saves = dialog->acceptMode() == QFileDialog::AcceptSave;
            // "out" has no extension, so defaultExt adds one and the result is out.sql.
            dialog->selectFile("out");
            static_cast<QDialog*>(dialog)->accept();
        });
        const FileDialogResult result = ChooseFiles(request);
        QVERIFY(!confirms);
        QVERIFY(saves);
        QVERIFY(result.accepted);
        QCOMPARE(result.files, QStringList{QDir(env.root()).absoluteFilePath("out.sql")});
        // No modal window is left over, so no overwrite question was raised after the dialog
        // closed.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void loginAsksNameAndPassword()
    {
        InstallPrompter(&widgets);
        // user is both input and output: "loader" prefills the name field, and the accepted name
        // is written back into it.
        QString user = "loader", password;
        QString shownUser, database;
        bool hidden = false;
        whenModal(this, [&](QWidget* w) {
            auto* form = qobject_cast<TLoginForm*>(w);
            if (!form) {
                w->close();
                return;
            }
            shownUser = form->edUserName->text();
            database = form->lbDatabase->text();
            // The password field's echo mode hides what is typed.
            hidden = form->edPassword->echoMode() == QLineEdit::Password;
            form->edUserName->setText("admin");
            form->edPassword->setText("secret");
            form->accept();
        });
        // askLogin returns true on accept and writes the entered name and password into its
        // reference arguments.
        QVERIFY(ThePrompter().askLogin("SALES", user, password));
        QCOMPARE(shownUser, QString("loader"));
        QVERIFY(database.contains("SALES"));
        QVERIFY(hidden);
        QCOMPARE(user, QString("admin"));
        QCOMPARE(password, QString("secret"));

        // Escape cancels the form, so askLogin returns false.
        whenModal(this, [&](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QVERIFY(!ThePrompter().askLogin("SALES", user, password));
    }
};

QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
