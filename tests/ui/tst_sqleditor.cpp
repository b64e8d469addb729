// The SQL editor control: lines, selection and caret in characters,
// search with its option bits, font size, the look switches and the
// properties dialog.
#include "editor/EditorPropertiesDlg.h"
#include "editor/SqlEditor.h"

#include <Qsci/qscilexersql.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

// Tests TSqlEditor and its properties dialog; each test builds its own editor and needs no state
// from the others.
class SqlEditorTest : public QObject {
    Q_OBJECT
private slots:
    void linesAreReadAndChangedWithoutTheirLineEnds()
    {
        TSqlEditor ed;
        ed.setText("select *\r\nfrom t\r\nwhere x = 1");
        QCOMPARE(ed.LineCount(), 3);
        // Lines are split on CRLF, and Line and Lines return them without their line ends.
        QCOMPARE(ed.Line(1), QString("from t"));
        QCOMPARE(ed.Lines(), (QStringList{"select *", "from t", "where x = 1"}));
        ed.SetLine(1, "from Клиенти k");
        QCOMPARE(ed.text(), QString("select *\r\nfrom Клиенти k\r\nwhere x = 1"));
        ed.DeleteLine(0);
        QCOMPARE(ed.text(), QString("from Клиенти k\r\nwhere x = 1"));
        ed.DeleteLine(1); // the last line takes the line end before it along
        QCOMPARE(ed.text(), QString("from Клиенти k"));
        ed.DeleteLine(0);
        QCOMPARE(ed.text(), QString());
        // An empty document still counts one line, and an index past the end returns an empty
        // string.
        QCOMPARE(ed.LineCount(), 1);
        QCOMPARE(ed.Line(5), QString());
        ed.setText("a\nb");
        // JoinedText joins with CRLF even when the document uses LF.
        QCOMPARE(ed.JoinedText(), QString("a\r\nb"));
    }

    // Positions count characters, whatever bytes the document holds.
    void selectionAndCaretCountCharacters()
    {
        TSqlEditor ed;
        ed.setText("Име = 'Жоро'\r\nx");
        // In "Име = 'Жоро'", Ж is character 7 and the closing quote character 11, so range 7 to 11
        // selects four letters and leaves the caret at 11.
        ed.SelectRange(7, 11);
        QCOMPARE(ed.SelText(), QString("Жоро"));
        QCOMPARE(ed.SelStart(), 7);
        QCOMPARE(ed.SelLength(), 4);
        QCOMPARE(ed.CaretPos(), 11);
        // The text has 12 characters, CRLF (2) and x, so 14 is just before x, and 99 is clamped to
        // the end at 15.
        ed.SetCaretPos(14);
        QCOMPARE(ed.CaretPos(), 14);
        QCOMPARE(ed.SelLength(), 0);
        ed.SetCaretPos(99);
        QCOMPARE(ed.CaretPos(), 15);

        ed.SelectRange(0, 3);
        QApplication::clipboard()->clear();
        ed.copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("Име"));
        ed.cut();
        QCOMPARE(ed.text(), QString(" = 'Жоро'\r\nx"));
        ed.SetCaretPos(int(ed.text().size()));
        ed.paste();
        QCOMPARE(ed.text(), QString(" = 'Жоро'\r\nxИме"));
        ed.SetCaretPos(0);
        // Ctrl+A selects everything; the selection length equals the character count.
        QTest::keyClick(&ed, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(ed.SelLength(), int(ed.text().size()));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("caret");
        // Option bits as the rows show them: 0x08 from the caret, 0x10 case sensitive, 0x20
        // regular expression, 0x40 whole words, 0x80 backwards; without 0x08 the search starts at
        // the start, or at the end when backwards.
        QTest::addColumn<int>("start"); // -1: not found
        QTest::addColumn<int>("length");
        // Positions in t: abc at 7, Abc at 12, abcd at 21, ABC at 32.
        const QString t = "select abc, Abc from abcd where ABC = 1";
        // Without 0x08 the caret at 20 is ignored and the first match, at 7, is found.
        QTest::newRow("ignoring case, from the start") << t << "ABC" << 0 << 20 << 7 << 3;
        QTest::newRow("case sensitive") << t << "Abc" << 0x10 << 0 << 12 << 3;
        QTest::newRow("from the caret") << t << "abc" << 0x08 << 8 << 12 << 3;
        QTest::newRow("from the caret at a match") << t << "abc" << 0x08 << 7 << 7 << 3;
        // From 13, abcd at 21 is skipped as part of a word and ABC at 32 is found, case ignored.
        QTest::newRow("whole words skip abcd") << t << "abc" << 0x48 << 13 << 32 << 3;
        QTest::newRow("part of a word without whole words") << t << "abc" << 0x08 << 13 << 21 << 3;
        QTest::newRow("backwards from the end") << t << "abc" << 0x80 << 0 << 32 << 3;
        // Backwards from 14, Abc at 12 is passed over because it ends at 15, after the caret, so
        // abc at 7 is found.
        QTest::newRow("backwards from the caret") << t << "abc" << 0x88 << 14 << 7 << 3;
        QTest::newRow("backwards, whole words, case") << t << "Abc" << 0xD8 << 40 << 12 << 3;
        // The length is the matched text, "abcd" at 21, not the pattern length.
        QTest::newRow("regular expression: the matched range") << t << "a[bc]+d?" << 0x28 << 13 << 21 << 4;
        QTest::newRow("regular expression, case") << t << "A.c" << 0x30 << 0 << 12 << 3;
        QTest::newRow("regular expression, whole words") << t << "a\\w+" << 0x60 << 0 << 7 << 3;
        QTest::newRow("regular expression backwards") << t << "[aA]bc" << 0xA8 << 30 << 21 << 3;
        QTest::newRow("invalid regular expression") << t << "(abc" << 0x20 << 0 << -1 << 0;
        // "from" starts at 16, before the caret at 20.
        QTest::newRow("nothing further") << t << "from" << 0x08 << 20 << -1 << 0;
        QTest::newRow("nothing before") << t << "where" << 0x88 << 10 << -1 << 0;
        QTest::newRow("empty text") << t << "" << 0 << 0 << -1 << 0;
        // From caret 1 the match at 0 is skipped and ИВАН at 7 is found without regard to case.
        QTest::newRow("Cyrillic ignoring case") << "Иван и ИВАН" << "иван" << 0x08 << 1 << 7 << 4;
        QTest::newRow("Cyrillic whole word") << "ивановци иван" << "иван" << 0x40 << 0 << 9 << 4;
        // Each CRLF counts as two characters: a is 0, select spans 3 to 8, b is 11.
        QTest::newRow("across lines") << "a\r\nselect\r\nb" << "b" << 0 << 0 << 11 << 1;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, options);
        QFETCH(int, caret);
        QFETCH(int, start);
        QFETCH(int, length);
        TSqlEditor ed;
        ed.setText(text);
        ed.SetCaretPos(caret);
        const TSearchResult found = ed.Search(what, options);
        QCOMPARE(found.found, start >= 0);
        if (start >= 0) {
            QCOMPARE(found.start, start);
            QCOMPARE(found.length, length);
            // SelectFound must select exactly the range Search reported.
            ed.SelectFound(found);
            QCOMPARE(ed.SelStart(), start);
            QCOMPARE(ed.SelLength(), length);
        }
    }

    void fontSizeAndLook()
    {
        TSqlEditor ed;
        QCOMPARE(ed.FontSize(), 10);
        ed.SetFontSize(12);
        QCOMPARE(ed.FontSize(), 12);
        // The size is applied to each lexer style, not only the default one.
        QCOMPARE(ed.Lexer()->font(QsciLexerSQL::Keyword).pointSize(), 12);
        QCOMPARE(ed.Lexer()->font(QsciLexerSQL::Comment).pointSize(), 12);
        ed.SetFontSize(0); // no size: unchanged
        QCOMPARE(ed.FontSize(), 12);

        // Margin 0 is hidden until line numbers are switched on.
        QCOMPARE(ed.marginWidth(0), 0);
        ed.SetLineNumbers(true);
        QVERIFY(ed.marginWidth(0) > 0);
        QVERIFY(ed.marginLineNumbers(0));
        ed.SetRightMargin(80);
        QCOMPARE(ed.edgeColumn(), 80);
        QCOMPARE(ed.edgeMode(), QsciScintilla::EdgeLine);
        // A right margin of 0 switches the edge line off.
        ed.SetRightMargin(0);
        QCOMPARE(ed.edgeMode(), QsciScintilla::EdgeNone);
        QCOMPARE(ed.tabWidth(), 4);
        ed.setReadOnly(true);
        ed.setText("fixed");
        // Typed keys are ignored while read-only, so the text stays.
        QTest::keyClicks(&ed, "typed");
        QCOMPARE(ed.text(), QString("fixed"));
        QVERIFY(!ed.KeepSelection());
        ed.SetKeepSelection(true);
        QVERIFY(ed.KeepSelection());
    }

    void propertiesDialogAppliesOnlyOnOk()
    {
        TSqlEditor ed;
        const QColor keywords = ed.Lexer()->color(QsciLexerSQL::Keyword);
        {
            TEditorPropertiesDlg dialog(&ed);
            dialog.SetColour(2, Qt::red);
            // Rejecting the dialog leaves the lexer colours as they were.
            dialog.reject();
        }
        QCOMPARE(ed.Lexer()->color(QsciLexerSQL::Keyword), keywords);

        TEditorPropertiesDlg dialog(&ed);
        // Colour entry 2 carries the caption "Keywords".
        QCOMPARE(dialog.Colours().at(2).caption, QString("Keywords"));
        dialog.SetColour(0, QColor(0x10, 0x20, 0x30));
        dialog.SetColour(2, Qt::red);
        QFont f = dialog.ChosenFont();
        f.setPointSize(14);
        dialog.SetChosenFont(f);
        // On accept, colour 0 becomes the paper of the Default and Keyword styles, colour 2 the
        // foreground of Keyword and KeywordSet5, and the chosen font gives size 14.
        dialog.accept();
        QCOMPARE(ed.Lexer()->color(QsciLexerSQL::Keyword), QColor(Qt::red));
        QCOMPARE(ed.Lexer()->color(QsciLexerSQL::KeywordSet5), QColor(Qt::red));
        QCOMPARE(ed.Lexer()->paper(QsciLexerSQL::Default), QColor(0x10, 0x20, 0x30));
        QCOMPARE(ed.Lexer()->paper(QsciLexerSQL::Keyword), QColor(0x10, 0x20, 0x30));
        QCOMPARE(ed.FontSize(), 14);
    }
};

QTEST_MAIN(SqlEditorTest)
#include "tst_sqleditor.moc"
