/*
 * Runs the TransForm dialog, which links form-text files, the language file and live components.
 * The left side lists the language file's sections and keys; choosing a key puts the file it names
 * into the file field. The right side lists open windows and their named components; changing
 * either shows the component's current description, Apply parses the edited text and applies it,
 * and Load and Save move that text to and from a signed file. Save entry writes a "Forms:" key
 * pointing at the file, and Delete removes the chosen key. Windows and components are held as
 * QPointers, so destroyed ones read as null.
 */
#include "LexUnit.h"

#include "FormTextUnit.h"
#include "TranslateUnit.h"

#include "db/DbError.h"
#include "lang/FormText.h"
#include "lang/LangUnit.h"
#include "lang/Signature.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/Escapes.h"
#include "lang/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

QString describe(const QObject* o)
{
    // Shown in both boxes as "name: class", for example "btOk: QPushButton".
    return o->objectName() + QStringLiteral(": ") + QString::fromLatin1(o->metaObject()->className());
}

bool isListedWindow(const QWidget* w)
{
    // Menus, this dialog, popups, tooltips, the desktop, unnamed windows and Qt's own "qt_"
    // objects stay out of the window list.
    if (qobject_cast<const QMenu*>(w) || qobject_cast<const TLexForm*>(w))
        return false;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
        return false;
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

void namedComponents(QObject* parent, QList<QPointer<QObject>>& out)
{
    // Walks the tree depth first, adding named widgets and actions in the order met.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Separate windows and MDI subwindows are skipped with their subtree, since they are
        // listed as windows of their own; menus are windows too but are kept.
        if (w && ((w->isWindow() && !qobject_cast<QMenu*>(w)) || qobject_cast<QMdiSubWindow*>(w)))
            continue;
        // Objects that are neither widgets nor actions are skipped together with their children.
        if (!w && !qobject_cast<QAction*>(child))
            continue;
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            out << child;
        // Unnamed widgets are still descended into, so named controls inside unnamed containers
        // are listed.
        namedComponents(child, out);
    }
}

void showError(const QString& text)
{
    MessageBox(text, Msg(2), Mb::IconStop);
}

}

TLexForm::TLexForm(QWidget* window, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LexForm"));
    setWindowTitle(QStringLiteral("TransForm"));
    setModal(true);
    resize(720, 480);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // No button takes Enter as a default press, so Enter in the file field or the lists
        // presses nothing.
        b->setAutoDefault(false);
        return b;
    };

    lbSections = label("lbSections", QStringLiteral("&Sections"));
    lbxSections = new QListWidget(this);
    lbxSections->setObjectName(QStringLiteral("lbxSections"));
    lbSections->setBuddy(lbxSections);
    lbKeys = label("lbKeys", QStringLiteral("&Keys"));
    lbxKeys = new QListWidget(this);
    lbxKeys->setObjectName(QStringLiteral("lbxKeys"));
    lbKeys->setBuddy(lbxKeys);
    btSaveEntry = button("btSaveEntry", QStringLiteral("Save"),
                         QStringLiteral("Save the form-text entry of the component in the language file"));
    btDelete = button("btDelete", QStringLiteral("Delete"),
                      QStringLiteral("Delete the chosen key from the language file"));

    lbWindows = label("lbWindows", QStringLiteral("&Window"));
    cbWindows = new QComboBox(this);
    cbWindows->setObjectName(QStringLiteral("cbWindows"));
    lbWindows->setBuddy(cbWindows);
    lbComponents = label("lbComponents", QStringLiteral("&Component"));
    cbComponents = new QComboBox(this);
    cbComponents->setObjectName(QStringLiteral("cbComponents"));
    cbComponents->setMaxVisibleItems(20);
    lbComponents->setBuddy(cbComponents);
    mmText = new QPlainTextEdit(this);
    mmText->setObjectName(QStringLiteral("mmText"));
    mmText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lbFileName = label("lbFileName", QStringLiteral("&File"));
    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    lbFileName->setBuddy(edFileName);
    btLoad = button("btLoad", QStringLiteral("Load"), QStringLiteral("Load the file into the text"));
    btSave = button("btSave", QStringLiteral("Save"), QStringLiteral("Sign the text and save it in the file"));
    btRead = button("btRead", QStringLiteral("Read"), QStringLiteral("Show the component as it is now"));
    btApply = button("btApply", QStringLiteral("Apply"), QStringLiteral("Apply the text to the component"));
    btExit = button("btExit", QStringLiteral("Exit"), QString());

    auto* left = new QVBoxLayout;
    left->addWidget(lbSections);
    left->addWidget(lbxSections, 1);
    left->addWidget(lbKeys);
    left->addWidget(lbxKeys, 1);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(btSaveEntry);
    entryButtons->addWidget(btDelete);
    left->addLayout(entryButtons);

    auto* right = new QGridLayout;
    right->addWidget(lbWindows, 0, 0);
    right->addWidget(cbWindows, 0, 1);
    right->addWidget(lbComponents, 1, 0);
    right->addWidget(cbComponents, 1, 1);
    right->addWidget(mmText, 2, 0, 1, 2);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(lbFileName);
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btLoad);
    fileRow->addWidget(btSave);
    right->addLayout(fileRow, 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btRead);
    bottom->addWidget(btApply);
    bottom->addStretch(1);
    bottom->addWidget(btExit);
    right->addLayout(bottom, 4, 0, 1, 2);
    right->setRowStretch(2, 1);
    right->setColumnStretch(1, 1);

    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right, 3);

    PrepareWindow(this);

    connect(lbxSections, &QListWidget::currentRowChanged, this, [this] { fillKeys(); });
    connect(lbxKeys, &QListWidget::currentRowChanged, this, [this] { keyChosen(); });
    // itemClicked is connected too, because clicking the key that is already current changes no
    // row and would not refill the file field.
    connect(lbxKeys, &QListWidget::itemClicked, this, [this] { keyChosen(); });
    // A new window rebuilds the component list and shows the description of its first entry, the
    // window itself.
    connect(cbWindows, &QComboBox::currentIndexChanged, this, [this] {
        fillComponents();
        btReadClick();
    });
    connect(cbComponents, &QComboBox::currentIndexChanged, this, [this] { btReadClick(); });
    connect(btRead, &QPushButton::clicked, this, &TLexForm::btReadClick);
    connect(btApply, &QPushButton::clicked, this, &TLexForm::btApplyClick);
    connect(btLoad, &QPushButton::clicked, this, &TLexForm::btLoadClick);
    connect(btSave, &QPushButton::clicked, this, &TLexForm::btSaveClick);
    connect(btSaveEntry, &QPushButton::clicked, this, &TLexForm::btSaveEntryClick);
    connect(btDelete, &QPushButton::clicked, this, &TLexForm::btDeleteClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    // Both fills run after the connections; fillWindows blocks the window box's signals and reads
    // the first component itself.
    fillSections();
    fillWindows(window);
}

QWidget* TLexForm::CurrentWindow() const
{
    const int i = cbWindows->currentIndex();
    // The range check covers -1 for an empty box, and data() is null for a component destroyed
    // since the list was built.
    return i >= 0 && i < windows_.size() ? windows_.at(i).data() : nullptr;
}

QObject* TLexForm::CurrentComponent() const
{
    const int i = cbComponents->currentIndex();
    return i >= 0 && i < components_.size() ? components_.at(i).data() : nullptr;
}

bool TLexForm::SelectWindow(QWidget* window)
{
    const int i = windows_.indexOf(window);
    if (i < 0)
        return false;
    cbWindows->setCurrentIndex(i);
    return true;
}

bool TLexForm::SelectComponent(QObject* component)
{
    const int i = components_.indexOf(component);
    if (i < 0)
        return false;
    cbComponents->setCurrentIndex(i);
    return true;
}

bool TLexForm::SelectSection(const QString& section)
{
    // MatchFixedString matches the whole text ignoring case, so "forms:main" finds "Forms:Main".
    const QList<QListWidgetItem*> found = lbxSections->findItems(section, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    lbxSections->setCurrentItem(found.first());
    return true;
}

bool TLexForm::SelectKey(const QString& key)
{
    const QList<QListWidgetItem*> found = lbxKeys->findItems(key, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    lbxKeys->setCurrentItem(found.first());
    // setCurrentItem signals only when the row changes, so keyChosen is called directly to refresh
    // the file field anyway.
    keyChosen();
    return true;
}

QString TLexForm::currentSection() const
{
    return lbxSections->currentItem() ? lbxSections->currentItem()->text() : QString();
}

QString TLexForm::currentKey() const
{
    return lbxKeys->currentItem() ? lbxKeys->currentItem()->text() : QString();
}

void TLexForm::fillSections()
{
    // The chosen section is kept by name across the refill; when it is gone no section is chosen.
    const QString keep = currentSection();
    lbxSections->clear();
    lbxSections->addItems(Lang().File.sections());
    if (!keep.isEmpty())
        SelectSection(keep);
}

void TLexForm::fillKeys()
{
    lbxKeys->clear();
    const QString section = currentSection();
    if (!section.isEmpty())
        lbxKeys->addItems(Lang().File.keys(section));
}

void TLexForm::keyChosen()
{
    const QString section = currentSection();
    const QString key = currentKey();
    if (section.isEmpty() || key.isEmpty())
        return;
    // The stored value is decoded and trimmed, its backslashes become slashes, and the result is
    // placed under the Forms folder.
    QString file = Escapes::decode(Lang().File.value(section, key)).trimmed();
    file.replace('\\', '/');
    edFileName->setText(FormsFolder() + file);
}

void TLexForm::fillWindows(QWidget* select)
{
    windows_.clear();
    cbWindows->blockSignals(true);
    cbWindows->clear();
    auto add = [this](QWidget* w) {
        if (windows_.contains(w))
            return;
        windows_ << w;
        cbWindows->addItem(describe(w));
    };
    // The window passed in is added first, so it is entry 0 and chosen; add skips any widget
    // already listed.
    if (select)
        add(select);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!isListedWindow(top))
            continue;
        add(top);
        // Named MDI children follow the main window that holds them, in creation order.
        for (QMdiArea* area : top->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
                if (sub->widget() && !sub->widget()->objectName().isEmpty())
                    add(sub->widget());
    }
    // The box's signals stay blocked through the refill, so the components are filled and read
    // once, here, rather than once per entry.
    cbWindows->setCurrentIndex(windows_.isEmpty() ? -1 : 0);
    cbWindows->blockSignals(false);
    fillComponents();
    btReadClick();
}

void TLexForm::fillComponents()
{
    components_.clear();
    cbComponents->blockSignals(true);
    cbComponents->clear();
    if (QWidget* w = CurrentWindow()) {
        // The window itself is entry 0, so selecting index 0 describes the whole window.
        components_ << w;
        namedComponents(w, components_);
        for (const QPointer<QObject>& c : std::as_const(components_))
            cbComponents->addItem(describe(c));
        cbComponents->setCurrentIndex(0);
    }
    cbComponents->blockSignals(false);
}

void TLexForm::btReadClick()
{
    QObject* component = CurrentComponent();
    mmText->setPlainText(component ? DescribeComponentText(component) : QString());
}

void TLexForm::btApplyClick()
{
    QObject* component = CurrentComponent();
    if (!component)
        return;
    // WithHeader puts the component's name and class in front of the typed text; an empty result
    // means there is nothing to apply.
    const QStringList lines = FormText::WithHeader(CodePage::splitLines(mmText->toPlainText()),
                                                   component->objectName(),
                                                   QString::fromLatin1(component->metaObject()->className()));
    if (lines.isEmpty())
        return;
    QStringList errors;
    try {
        // Everything that can be applied is applied; errors collected from ApplyDescription or
        // thrown by the parser are shown together, separated by '\r'.
        errors = ApplyDescription(component, FormText::Parse(lines.join('\n')));
    } catch (const DbError& e) {
        errors << e.message();
    }
    if (!errors.isEmpty())
        showError(errors.join('\r'));
}

void TLexForm::btLoadClick()
{
    QString fileName = edFileName->text().trimmed();
    // An empty field opens a file dialog in the Forms folder, and the chosen file is written back
    // into the field.
    if (fileName.isEmpty()) {
        FileDialogRequest request;
        request.title = Msg(Msgs::DialogLoad);
        request.filter = Msg(Msgs::FilterFormTexts);
        request.initialDir = FormsFolder();
        const FileDialogResult chosen = ChooseFiles(request);
        if (!chosen.accepted || chosen.files.isEmpty())
            return;
        fileName = chosen.files.first();
        edFileName->setText(fileName);
    }
    QStringList lines;
    try {
        lines = CodePage::readLines(fileName);
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    // The signature is made anew on saving.
    if (!lines.isEmpty() && lines.last().startsWith(QLatin1String(Signature::Marker)))
        lines.removeLast();
    mmText->setPlainText(lines.join('\n'));
}

void TLexForm::btSaveClick()
{
    QString fileName = edFileName->text().trimmed();
    if (fileName.isEmpty()) {
        FileDialogRequest request;
        request.title = Msg(Msgs::DialogSave);
        request.filter = Msg(Msgs::FilterFormTexts);
        request.initialDir = FormsFolder();
        request.defaultExt = QStringLiteral("txt");
        request.save = true;
        const FileDialogResult chosen = ChooseFiles(request);
        if (!chosen.accepted || chosen.files.isEmpty())
            return;
        fileName = chosen.files.first();
        edFileName->setText(fileName);
    }
    // Signed over the bytes that go to disk.
    QList<QByteArray> lines = Signature::SplitLines(CodePage::encodeFileText(mmText->toPlainText()));
    Signature::Sign(lines);
    // Missing folders on the way to the file are created.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile f(fileName);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        // Lines end in CRLF, the last one included.
        f.write(lines.join("\r\n") + "\r\n");
        ok = f.commit();
    }
    if (!ok)
        showError(FormatMsg(Msg(Msgs::CannotWriteFile), {fileName, f.errorString()}));
}

void TLexForm::btSaveEntryClick()
{
    QWidget* window = CurrentWindow();
    QObject* component = CurrentComponent();
    const QString fileName = edFileName->text().trimmed();
    if (!window || !component || fileName.isEmpty())
        return;
    const QString className = QString::fromLatin1(window->metaObject()->className());
    const QString section = QStringLiteral("Forms:") + className;
    // The window itself is keyed by its class name, any other component by its object name, all
    // under "Forms:" plus the window's class.
    const QString key = component == window ? className : component->objectName();
    // Entries name files inside the Forms folder.
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    const QString forms = QDir(FormsFolder()).absolutePath();
    // With the Forms folder at /app/Forms, /app/Forms/Main/a.txt is stored as "Main/a.txt"; a file
    // outside it, such as /tmp/a.txt, is stored as "a.txt".
    QString value = absolute.startsWith(forms + '/') ? absolute.mid(forms.size() + 1)
                                                      : QFileInfo(fileName).fileName();
    Lang().File.setValue(section, key, Escapes::encode(value));
    try {
        SaveLanguageFile();
    } catch (const DbError& e) {
        // A failed write is reported, but the new value stays in the file held in memory and the
        // lists are refreshed regardless.
        showError(e.message());
    }
    // Refilling the lists and reselecting the section and key shows the new entry and its file
    // name.
    fillSections();
    SelectSection(section);
    SelectKey(key);
}

void TLexForm::btDeleteClick()
{
    const QString section = currentSection();
    const QString key = currentKey();
    if (section.isEmpty() || key.isEmpty())
        return;
    // The key is removed in memory before saving; a failed write is reported and the key list is
    // refilled from memory all the same.
    Lang().File.removeKey(section, key);
    try {
        SaveLanguageFile();
    } catch (const DbError& e) {
        showError(e.message());
    }
    fillKeys();
}
