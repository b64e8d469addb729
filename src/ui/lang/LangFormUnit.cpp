/*
 * Builds and runs the translation editor dialog for one section of the language file. The
 * constructor lays out the menus, the two choice boxes, the editor and two read-only panes, then
 * restores the saved bounds and source language before filling the language box. Each
 * non-spontaneous show calls BuildView, which takes the section's originals (collected anew, or
 * cached in Lang().Originals), merges them with the section's lines from the file and fills the
 * editor and statistics. Save turns the editor lines back into section lines, writes them, applies
 * them as the section's kind allows and rebuilds the view. Caret moves refresh the original-text
 * pane through the event filter, and leaving or switching a section with unsaved edits asks first.
 */
#include "LangFormUnit.h"

#include "TranslateUnit.h"

#include "db/DbError.h"
#include "lang/LangEdit.h"
#include "lang/LangUnit.h"
#include "session/Paths.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "lang/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Global and Strings are offered in the section box even when the file lacks them, and both get
// their own handling in BuildView and Save.
const QString Global = QStringLiteral("Global");
const QString Strings = QStringLiteral("Strings");

// Section names, file names and keys are all compared through this, so "global" matches "Global".
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives each action an object name as well as its text; an empty shortcut leaves the action
// without one.
QAction* addItem(QMenu* menu, const char* name, const QString& text, const QKeySequence& shortcut = {})
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// left, top, width, height; an empty or unreadable field keeps the value.
void applyBounds(QWidget* w, const QString& view)
{
    // A blank or whitespace-only view string leaves the window where it is.
    if (view.trimmed().isEmpty())
        return;
    const QStringList f = view.split(',');
    // Starts from the current geometry so a missing or unreadable field keeps its value:
    // "10,20,,300" splits into four parts, the empty third fails toInt, so the window moves to
    // (10,20), keeps its width and gets height 300.
    int v[4] = {w->x(), w->y(), w->width(), w->height()};
    for (int i = 0; i < 4 && i < f.size(); ++i) {
        bool ok = false;
        const int n = f.at(i).trimmed().toInt(&ok);
        if (ok)
            v[i] = n;
    }
    w->move(v[0], v[1]);
    // The size never drops below the minimum: a stored width of 100 becomes 380 here, the minimum
    // set in the constructor.
    w->resize(qMax(v[2], w->minimumWidth()), qMax(v[3], w->minimumHeight()));
}

}

// The target is held in a QPointer, so a window destroyed while the dialog is open reads as null
// and is then treated as no window.
TLangForm::TLangForm(QWidget* target, const QString& section, QWidget* parent)
    : QDialog(parent), target_(target), section_(section)
{
    setObjectName(QStringLiteral("LangForm"));
    setModal(true);
    setMinimumSize(380, 270);
    resize(540, 360);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnFile"));
    mnFile = file->menuAction();
    mnSave = addItem(file, "mnSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnExit = addItem(file, "mnExit", QStringLiteral("E&xit"), QKeySequence(Qt::Key_F4));
    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnEdit"));
    mnEdit = edit->menuAction();
    mnUndo = addItem(edit, "mnUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    mnCut = addItem(edit, "mnCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    mnCopy = addItem(edit, "mnCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    mnPaste = addItem(edit, "mnPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    edit->addSeparator();
    mnFind = addItem(edit, "mnFind", QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnFindNext = addItem(edit, "mnFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    mnReplace = addItem(edit, "mnReplace", QStringLiteral("&Replace"), QKeySequence(Qt::CTRL | Qt::Key_H));
    QMenu* help = MainMenu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnHelp"));
    mnHelp = help->menuAction();
    mnOpen = addItem(help, "mnOpen", QStringLiteral("&Open"));
    mnAbout = addItem(help, "mnAbout", QStringLiteral("&About"));

    lbSourceLang = new QLabel(QStringLiteral("Source &Language"), this);
    lbSourceLang->setObjectName(QStringLiteral("lbSourceLang"));
    cbSourceLang = new QComboBox(this);
    cbSourceLang->setObjectName(QStringLiteral("cbSourceLang"));
    lbSourceLang->setBuddy(cbSourceLang);
    lbSection = new QLabel(QStringLiteral("&Component"), this);
    lbSection->setObjectName(QStringLiteral("lbSection"));
    cbSection = new QComboBox(this);
    cbSection->setObjectName(QStringLiteral("cbSection"));
    cbSection->setMaxVisibleItems(20);
    lbSection->setBuddy(cbSection);

    mmEditor = new QPlainTextEdit(this);
    mmEditor->setObjectName(QStringLiteral("mmEditor"));
    mmEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmOrigText = new QPlainTextEdit(this);
    mmOrigText->setObjectName(QStringLiteral("mmOrigText"));
    mmOrigText->setReadOnly(true);
    mmOrigText->setToolTip(QStringLiteral("Original text"));
    mmOrigText->setMaximumHeight(60);
    mmInfoBox = new QPlainTextEdit(this);
    mmInfoBox->setObjectName(QStringLiteral("mmInfoBox"));
    mmInfoBox->setReadOnly(true);
    mmInfoBox->setMaximumHeight(60);
    cbShowAllHints = new QCheckBox(QStringLiteral("Show &All Hints"), this);
    cbShowAllHints->setObjectName(QStringLiteral("cbShowAllHints"));
    cbShowAllHints->setToolTip(QStringLiteral("Show all hints or hide missing hints"));
    btSave = new QPushButton(QStringLiteral("&Save"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(lbSourceLang, 0, 0);
    top->addWidget(cbSourceLang, 0, 1);
    top->addWidget(lbSection, 1, 0);
    top->addWidget(cbSection, 1, 1);
    top->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(mmInfoBox, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cbShowAllHints);
    buttons->addWidget(btSave);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    auto* main = new QVBoxLayout(this);
    main->setMenuBar(MainMenu);
    main->addLayout(top);
    main->addWidget(mmEditor, 1);
    main->addWidget(mmOrigText);
    main->addLayout(bottom);

    connect(mnSave, &QAction::triggered, this, &TLangForm::btSaveClick);
    connect(btSave, &QPushButton::clicked, this, &TLangForm::btSaveClick);
    connect(mnExit, &QAction::triggered, this, &QWidget::close);
    connect(mnUndo, &QAction::triggered, mmEditor, &QPlainTextEdit::undo);
    connect(mnCut, &QAction::triggered, mmEditor, &QPlainTextEdit::cut);
    connect(mnCopy, &QAction::triggered, mmEditor, &QPlainTextEdit::copy);
    connect(mnPaste, &QAction::triggered, mmEditor, &QPlainTextEdit::paste);
    connect(mnOpen, &QAction::triggered, this, &TLangForm::mnOpenClick);
    connect(mnAbout, &QAction::triggered, this, &TLangForm::mnAboutClick);
    // Both are filtered because key releases arrive at the editor while mouse releases arrive at
    // its viewport.
    mmEditor->installEventFilter(this);
    mmEditor->viewport()->installEventFilter(this);

    PrepareWindow(this);

    // Runs before fillSourceLanguages so that a source file reopened from the settings is already
    // the selected entry of the box.
    restoreSettings();
    fillSourceLanguages();

    // activated fires only on a user's choice, not on the setCurrentIndex calls made while the
    // boxes are refilled, so refilling never switches sections by itself.
    connect(cbSection, &QComboBox::activated, this, [this](int i) { SelectSection(cbSection->itemText(i)); });
    connect(cbSourceLang, &QComboBox::activated, this, &TLangForm::SelectSourceLanguage);
    // Toggling the hint box saves the section; Save ends in BuildView, which merges again using
    // the new state of the box.
    connect(cbShowAllHints, &QCheckBox::clicked, this, [this] { Save(); });
}

void TLangForm::restoreSettings()
{
    // The saved source language is reopened only when none is open, so a source already loaded is
    // kept.
    const LangEditorSettings s = ReadLangEditorSettings();
    LangData& lang = Lang();
    if (lang.SourceFileName.isEmpty() && !s.LangSourceFile.isEmpty())
        OpenSourceLanguage(s.LangSourceFile);
    applyBounds(this, s.View);
    cbShowAllHints->setChecked(s.ShowAllHints);
}

void TLangForm::storeSettings()
{
    // The stored settings are read first and only three fields are changed, so the others are
    // written back as they were.
    LangEditorSettings s = ReadLangEditorSettings();
    s.LangSourceFile = Lang().SourceFileName;
    // Written as "x,y,width,height", the form applyBounds reads back.
    s.View = QStringLiteral("%1,%2,%3,%4").arg(x()).arg(y()).arg(width()).arg(height());
    s.ShowAllHints = cbShowAllHints->isChecked();
    WriteLangEditorSettings(s);
}

void TLangForm::fillSourceLanguages()
{
    cbSourceLang->clear();
    // Entry 0 is empty and stands for no source language; the search starts at 1 and keeps the
    // last entry matching the open file, else stays at 0.
    cbSourceLang->addItem(QString());
    cbSourceLang->addItems(OtherLanguageFiles());
    const QString open = Lang().SourceFileName;
    int at = 0;
    for (int i = 1; i < cbSourceLang->count(); ++i)
        if (!open.isEmpty() && sameName(cbSourceLang->itemText(i), open))
            at = i;
    cbSourceLang->setCurrentIndex(at);
}

void TLangForm::fillSections()
{
    QStringList names = Lang().File.sections();
    // The current section, Global and Strings are added so they can be chosen even before the file
    // holds them.
    names << section_ << Global << Strings;
    // After a case-insensitive sort, names equal apart from case sit next to each other, and the
    // loop keeps only one of each run: file sections "Main" and "global" plus "Main", "Global",
    // "Strings" give three entries.
    names.sort(Qt::CaseInsensitive);
    QStringList unique;
    for (const QString& n : names)
        if (unique.isEmpty() || !sameName(unique.last(), n))
            unique << n;
    // Signals stay off while the box is cleared, refilled and pointed at the current section
    // again.
    const QSignalBlocker block(cbSection);
    cbSection->clear();
    cbSection->addItems(unique);
    for (int i = 0; i < unique.size(); ++i)
        if (sameName(unique.at(i), section_))
            cbSection->setCurrentIndex(i);
}

void TLangForm::showAdvice()
{
    MessageBox(Msg(Msgs::SourceLanguageAdvice),
               Msg(1), Mb::IconExclamation);
}

void TLangForm::BuildView()
{
    LangData& lang = Lang();
    // Without capture mode, a missing source language is pointed out on every build.
    if (!lang.CaptureMode && lang.SourceFileName.isEmpty())
        showAdvice();

    // Originals are collected again for Global, whenever Ctrl is held while the view is built, or
    // when the section has no cached set; otherwise the cached set is reused.
    const bool ctrl = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    if (sameName(section_, Global) || ctrl || !lang.Originals.contains(section_)) {
        // With a window, its present texts go through OverlaySource for the section; without one,
        // SectionOriginals supplies them. Either way the result replaces the cache entry.
        originals_ = target_ ? OverlaySource(CollectWindowTexts(target_), section_) : SectionOriginals(section_);
        lang.Originals.insert(section_, originals_);
    } else {
        originals_ = lang.Originals.value(section_);
    }

    setWindowTitle(section_ + QStringLiteral(" - ") + QFileInfo(lang.FileName).fileName());
    fillSections();

    const bool showAll = cbShowAllHints->isChecked();
    LangMerge merge = MergeSection(originals_, lang.File.sectionLines(section_), showAll);
    // An empty Global section starts with two keys that have empty values, ready to be filled in.
    if (sameName(section_, Global) && merge.Lines.isEmpty())
        merge.Lines = QStringList{QStringLiteral("Font.Charset="), QStringLiteral("Font.Name=")};
    mmEditor->setPlainText(merge.Lines.join('\n'));
    // Cleared after filling so askToSave reacts only to edits the user makes.
    mmEditor->document()->setModified(false);
    mmInfoBox->setPlainText(MergeStatistics(merge, showAll));
    mmInfoBox->verticalScrollBar()->setValue(0);
    mmEditor->setFocus();
}

void TLangForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, for example restoring a minimised window, and
    // must not overwrite edits in progress.
    if (!e->spontaneous())
        BuildView();
}

bool TLangForm::Save()
{
    // Disabled so a second save cannot start while this one runs; every path out enables it again.
    btSave->setEnabled(false);
    bool warn = false;
    const QStringList lines = EditorLinesToSection(mmEditor->toPlainText().split('\n'), &warn);
    // The warning is only shown; the lines are still saved.
    if (warn)
        MessageBox(HintPrefixWarning(), Msg(1), Mb::IconExclamation);
    try {
        SaveLanguageSection(section_, lines);
    } catch (const DbError& e) {
        // On a failed write the editor keeps its text and modified flag, so askToSave returns
        // false and closing or switching is stopped.
        MessageBox(e.message(), Msg(2), Mb::IconStop);
        btSave->setEnabled(true);
        return false;
    }
    // How a saved section takes effect: a window is retranslated, Global reloads the font and
    // empties the whole originals cache so every section is collected again, Strings reloads the
    // message table, and any other section is only reported as saved.
    if (target_) {
        TranslateWindow(target_);
    } else if (sameName(section_, Global)) {
        LoadGlobalFont();
        Lang().Originals.clear();
    } else if (sameName(section_, Strings)) {
        LoadMessageTable();
    } else {
        MessageBox(Msg(Msgs::SavedNotApplied),
                   Msg(0), Mb::IconInformation);
    }
    // Rebuilding from the file clears the modified flag and shows the merged result of what was
    // saved.
    BuildView();
    ShowOriginalText();
    btSave->setEnabled(true);
    return true;
}

void TLangForm::btSaveClick()
{
    Save();
}

bool TLangForm::askToSave()
{
    // Returns true when there is nothing to save or the answer is No, false on Cancel, and Save's
    // result on Yes.
    if (!mmEditor->document()->isModified())
        return true;
    const int answer = MessageBox(Msg(Msgs::SaveChanges), Msg(4),
                                  Mb::YesNoCancel | Mb::IconExclamation);
    if (answer == Mb::IdCancel)
        return false;
    if (answer == Mb::IdYes)
        return Save();
    return true;
}

void TLangForm::SelectSection(const QString& section)
{
    if (sameName(section, section_)) {
        // The box may already show the other name, so it is refilled to point at the section still
        // open.
        fillSections();
        return;
    }
    // Switching would drop the edits made to this section.
    if (!askToSave()) {
        fillSections();
        return;
    }
    // The new section belongs to no window, so ShowOriginalText adds no View line and Save no
    // longer retranslates a window.
    target_ = nullptr;
    section_ = section;
    BuildView();
    ShowOriginalText();
}

void TLangForm::SelectSourceLanguage(int index)
{
    LangData& lang = Lang();
    // Index 0, or -1 when nothing is chosen, gives an empty name, which closes the source
    // language.
    const QString chosen = index > 0 ? cbSourceLang->itemText(index) : QString();
    // Picking the source already open, including none when none is open, changes nothing and only
    // shows the advice.
    if (sameName(chosen, lang.SourceFileName)) {
        showAdvice();
        return;
    }
    if (chosen.isEmpty())
        CloseSourceLanguage();
    else
        OpenSourceLanguage(chosen);
    LangEditorSettings s = ReadLangEditorSettings();
    s.LangSourceFile = lang.SourceFileName;
    WriteLangEditorSettings(s);
    // Cached originals depend on the source language, so all of them are dropped and collected
    // again.
    lang.Originals.clear();
    // Without a source the originals are the window's present texts, which
    // may be translated already.
    if (lang.CaptureMode && lang.SourceFileName.isEmpty())
        showAdvice();
    BuildView();
    ShowOriginalText();
}

void TLangForm::ShowOriginalText()
{
    // The line's leading '>' and one following space are stripped before the key is read: ">
    // btOk.Caption=OK" gives the key "btOk.Caption".
    QString line = mmEditor->textCursor().block().text();
    if (line.startsWith('>'))
        line.remove(0, 1);
    if (line.startsWith(' '))
        line.remove(0, 1);
    const QString key = line.section('=', 0, 0).trimmed();
    QString text;
    for (const QString& o : originals_) {
        if (sameName(o.section('=', 0, 0).trimmed(), key)) {
            // The first original whose key matches ignoring case supplies everything after its
            // first '='.
            text = o.mid(o.indexOf('=') + 1);
            break;
        }
    }
    if (target_ && !key.isEmpty()) {
        // The component is the key's part before the first dot, "btOk" in the example above.
        const QString component = key.section('.', 0, 0);
        auto* control = qobject_cast<QWidget*>(FindComponent(target_, component));
        if (control) {
            // The target itself reports its frame geometry, frame included; any other control
            // reports geometry relative to its parent.
            const QRect g = control == target_.data() ? control->frameGeometry() : control->geometry();
            text += '\n' + component + QStringLiteral(".View=%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                + QStringLiteral("     // ,<Color>,<Font_Name>,<Font_Size>,<Font_Style>,<Font_Color>");
        }
    }
    mmOrigText->setPlainText(text);
}

bool TLangForm::eventFilter(QObject* watched, QEvent* e)
{
    // Release events are used so the caret has already moved when the line under it is read.
    if ((watched == mmEditor || watched == mmEditor->viewport())
        && (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease))
        ShowOriginalText();
    // Events are passed on, never swallowed, so the editor still receives every key and click.
    return QDialog::eventFilter(watched, e);
}

void TLangForm::reject()
{
    // Escape, the window's close button and Exit all end here; Cancel, or a failed save, keeps the
    // dialog open.
    if (!askToSave())
        return;
    // Settings are stored only when the dialog really closes.
    storeSettings();
    QDialog::reject();
}

void TLangForm::mnOpenClick()
{
    const QString path = Paths::programFolder() + QStringLiteral("Help/Lexmorph.txt");
    // A missing help file and one the system cannot open are both reported with the full path.
    if (!QFileInfo::exists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        MessageBox(FormatMsg(Msg(Msgs::FileIsMissing), {path}), Msg(2), Mb::IconStop);
}

void TLangForm::mnAboutClick()
{
    MessageBox(Msg(Msgs::AboutTranslation), Msg(Msgs::CaptionAbout),
               Mb::IconInformation);
}
