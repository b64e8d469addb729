/*
 * Translates windows from the loaded language file and reads their texts back as key=value lines.
 * A Walker goes over one window's widget tree, leaving out other windows and MDI sub-windows, and
 * for each named control, menu action, unnamed radio item and table column either applies the
 * section's values (text, ".Hint", ".View") or collects the current ones. TranslateWindow records
 * a window's texts before its first translation and right after each one; retranslate compares
 * both records with what the window shows now, so a change of language replaces only the texts the
 * program left alone. ApplyFormTexts first applies the signed form-text files listed under
 * "Forms:<class>", ending the program when a file is missing or fails verification, and
 * PrepareWindow names a window from its class and then runs both steps in that order.
 */
#include "TranslateUnit.h"

#include "FormTextUnit.h"

#include "db/DbError.h"
#include "lang/FormText.h"
#include "lang/LangUnit.h"
#include "lang/Signature.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/Escapes.h"
#include "lang/Messages.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

#include <cstdlib>

namespace {

// Key suffixes: "<name>.Hint" holds the tooltip and status tip with an optional state prefix,
// "<name>.View" the comma-separated placement, colour and font fields.
const QString kHint = QStringLiteral(".Hint");
const QString kView = QStringLiteral(".View");

// Names Qt gives its own inner widgets; they are no components of ours.
bool isInternalName(const QString& name)
{
    return name.startsWith(QLatin1String("qt_"));
}

bool isEditBox(const QWidget* w)
{
    // QsciScintilla is tested by class name through inherits, so no editor header is needed;
    // textOf uses this test so that an edit box's contents are never read as its caption.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || w->inherits("QsciScintilla");
}

QTabWidget* tabWidgetOfPage(const QWidget* w)
{
    // A tab page's parent is the tab widget's inner QStackedWidget, whose parent is the
    // QTabWidget; the page's text lives in the tab bar, not on the page.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

// The caption or text a control shows, for the controls that have one.
bool textOf(const QWidget* w, bool isRoot, QString& text)
{
    // The root and dock widgets are checked first, so their window title is used even when they
    // also are of another kind listed below.
    if (isRoot || qobject_cast<const QDockWidget*>(w)) {
        text = w->windowTitle();
        return true;
    }
    if (isEditBox(w))
        return false;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
        return true;
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        text = l->text();
        return true;
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        text = g->title();
        return true;
    }
    if (QTabWidget* tabs = tabWidgetOfPage(w)) {
        // The cast is needed only because indexOf takes a non-const pointer.
        text = tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w)));
        return true;
    }
    return false;
}

void setTextOf(QWidget* w, bool isRoot, const QString& text)
{
    if (isRoot || qobject_cast<QDockWidget*>(w))
        w->setWindowTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (QTabWidget* tabs = tabWidgetOfPage(w))
        tabs->setTabText(tabs->indexOf(w), text);
}

// The items of a radio group: a group box's radio buttons that have no name
// of their own (named ones are controls in their own right).
QList<QRadioButton*> radioItems(QWidget* w)
{
    QList<QRadioButton*> items;
    if (!qobject_cast<QGroupBox*>(w))
        return items;
    for (QObject* c : w->children())
        if (auto* rb = qobject_cast<QRadioButton*>(c); rb && rb->objectName().isEmpty())
            items << rb;
    return items;
}

QString actionHint(const QAction* a)
{
    // A status tip of the action's own is preferred over its tooltip.
    if (!a->statusTip().isEmpty())
        return a->statusTip();
    // QAction reports its text as tooltip when it has none of its own.
    const QString tip = a->toolTip();
    QString plain = a->text();
    plain.remove('&');
    // Example: text "&Open" with no tooltip of its own reports tooltip "Open", which equals the
    // text without '&', so the hint is empty.
    return tip == plain || tip == a->text() ? QString() : tip;
}

// A whole number as the platform writes them: decimal, $hex or 0xhex.
bool parseInt(const QString& field, int& value)
{
    // Examples: "$1F" and "0x1f" give 31, "-$10" gives -16, "42" gives 42.
    const QString s = field.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (s.startsWith('$'))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("-$")))
        v = -s.mid(2).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    // The upper bound is 0xFFFFFFFF rather than INT_MAX so 32-bit colour values with the high byte
    // set pass; parseColour turns them back to unsigned.
    if (!ok || v < INT_MIN || v > 0xFFFFFFFFLL)
        return false;
    value = static_cast<int>(v);
    return true;
}

// A colour field: a number in the Windows order 0x00BBGGRR, or #rrggbb.
// System colours (high byte set) have no fixed value here and keep the
// control's colour.
bool parseColour(const QString& field, QColor& colour, bool& keep)
{
    const QString s = field.trimmed();
    keep = false;
    if (s.startsWith('#')) {
        colour = QColor(s);
        return colour.isValid();
    }
    int v = 0;
    if (!parseInt(s, v))
        return false;
    const quint32 u = static_cast<quint32>(v);
    // Example: 0x80000005 has a high byte, so keep is set and no colour is given.
    if (u >> 24) {
        keep = true;
        return true;
    }
    // Bytes are taken low to high as red, green, blue: 0x0000FF is pure red, 0xFF0000 pure blue.
    colour = QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
    return true;
}

const char* const kFrameView = "quarlo_frameView";

// A window's own placement. Only the fields given change: moving a window
// that is not shown yet would also stop the window system from placing it.
// A child window of the main frame is placed by its frame once it is in
// one, so the fields are kept for the frame as well.
void placeWindow(QWidget* w, const int geo[4], const bool set[4])
{
    // A coordinate or size not given keeps the window's current one.
    if (set[0] || set[1])
        w->move(set[0] ? geo[0] : w->x(), set[1] ? geo[1] : w->y());
    if (set[2] || set[3])
        w->resize(set[2] ? geo[2] : w->width(), set[3] ? geo[3] : w->height());
    QVariantList fields;
    for (int i = 0; i < 4; ++i)
        fields << (set[i] ? QVariant(geo[i]) : QVariant());
    // Always four entries, invalid for fields not given, read back by ApplyViewToFrame.
    w->setProperty(kFrameView, fields);
}

bool layoutHolds(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Nested layouts are searched as well, so a control in a sub-layout of the parent's layout
        // counts as laid out.
        if (item->widget() == w || (item->layout() && layoutHolds(item->layout(), w)))
            return true;
    }
    return false;
}

// Whether a layout of the parent places the control: it would undo any
// geometry set directly at its next pass.
bool inLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && layoutHolds(parent->layout(), w);
}

// The size of a control its layout places: a control that grows with the
// layout keeps growing and gets the value as its least size; any other
// gets it as its fixed size. Left and top belong to the layout.
void sizeInLayout(QWidget* w, const int geo[4], const bool set[4])
{
    const QSizePolicy policy = w->sizePolicy();
    if (set[2]) {
        // ExpandFlag is set for the Expanding and MinimumExpanding policies.
        if (policy.horizontalPolicy() & QSizePolicy::ExpandFlag)
            w->setMinimumWidth(geo[2]);
        else
            w->setFixedWidth(geo[2]);
    }
    if (set[3]) {
        if (policy.verticalPolicy() & QSizePolicy::ExpandFlag)
            w->setMinimumHeight(geo[3]);
        else
            w->setFixedHeight(geo[3]);
    }
}

// Walks one window and either applies values to it or collects its texts; each walker runs once,
// filling out_ and errors_.
class Walker {
public:
    enum Mode { Apply, Collect };

    Walker(Mode mode, QWidget* root, const QString& section) : mode_(mode), root_(root)
    {
        const IniFile& file = Lang().File;
        // Keys are stored lower-case, so lookups ignore case; of keys differing only in case, the
        // first listed wins.
        for (const QString& key : file.keys(section)) {
            const QString lower = key.toLower();
            if (!values_.contains(lower))
                values_.insert(lower, Escapes::decode(file.value(section, key)));
        }
        fontName_ = Lang().FontName;
        const auto font = values_.constFind(QStringLiteral("font.name"));
        if (font != values_.constEnd())
            fontName_ = font->trimmed() == QLatin1String("_") ? QString() : font->trimmed();
    }

    // Applies the given values (lower-case key -> decoded text) instead of
    // a section of the file.
    Walker(QWidget* root, QHash<QString, QString> values)
        : mode_(Apply), root_(root), values_(std::move(values)), fontName_(Lang().FontName)
    {
    }

    void run()
    {
        // Collect starts with an empty Font.Name line when the language sets a font, so the
        // window's section has a place for it.
        if (mode_ == Collect && !Lang().FontName.isEmpty())
            out_ << QStringLiteral("Font.Name=");
        control(root_);
    }

    QStringList lines() const { return out_; }
    QStringList errors() const { return errors_; }

private:
    bool has(const QString& key) const { return values_.contains(key.toLower()); }
    QString value(const QString& key) const { return values_.value(key.toLower()); }
    void add(const QString& key, const QString& text) { out_ << key + '=' + Escapes::encode(text); }

    void control(QWidget* w)
    {
        // Each object is handled at most once per run, though it can be reached again through
        // actions shared between menus and widgets.
        if (visited_.contains(w))
            return;
        visited_.insert(w);
        const bool isRoot = (w == root_);
        // The family goes to every visited widget, named or not.
        if (mode_ == Apply && !fontName_.isEmpty()) {
            QFont f = w->font();
            f.setFamily(fontName_);
            w->setFont(f);
        }
        // The character set of the platform's fonts has no counterpart in
        // Qt, whose fonts cover every script; it is read and kept only.
        const QString name = w->objectName();
        if (!name.isEmpty() && !isInternalName(name))
            namedControl(w, name, isRoot);

        // Actions shown as a context menu are translated like menu items.
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu)
            for (QAction* a : w->actions())
                menuItem(a);
        if (auto* bar = qobject_cast<QMenuBar*>(w))
            for (QAction* a : bar->actions())
                menuItem(a);
        if (!name.isEmpty()) {
            radioGroup(w, name);
            grid(w, name);
        }
        // A child menu is reached through its menuAction, which also walks its items.
        for (QObject* child : w->children()) {
            if (auto* menu = qobject_cast<QMenu*>(child)) {
                menuItem(menu->menuAction());
            } else if (auto* cw = qobject_cast<QWidget*>(child)) {
                // Other windows (dialogs, child windows of a frame) are
                // translated at their own creation.
                if (!cw->isWindow() && !qobject_cast<QMdiSubWindow*>(cw))
                    control(cw);
            } else if (auto* a = qobject_cast<QAction*>(child)) {
                menuItem(a);
            }
        }
    }

    void namedControl(QWidget* w, const QString& name, bool isRoot)
    {
        QString text;
        const bool hasText = textOf(w, isRoot, text);
        if (mode_ == Collect) {
            if (hasText)
                add(name, text);
            // Collect writes a hint line for every named control, an empty one when it has no
            // tooltip, but a text line only for controls with a text.
            add(name + kHint, w->toolTip());
            return;
        }
        // A control without a text of its own ignores its text key.
        if (hasText && has(name))
            setTextOf(w, isRoot, value(name));
        if (has(name + kHint))
            ApplyControlHint(w, value(name + kHint));
        if (has(name + kView))
            view(w, name, value(name + kView), isRoot);
    }

    void menuItem(QAction* a)
    {
        if (!a || visited_.contains(a))
            return;
        visited_.insert(a);
        if (a->isSeparator())
            return;
        QMenu* sub = a->menu();
        QString name = a->objectName();
        // An unnamed action of a submenu takes the menu's name.
        if (name.isEmpty() && sub)
            name = sub->objectName();
        if (!name.isEmpty() && !isInternalName(name)) {
            if (mode_ == Collect) {
                add(name, a->text());
                add(name + kHint, actionHint(a));
            } else {
                if (has(name)) {
                    a->setText(value(name));
                    if (sub)
                        sub->setTitle(value(name));
                }
                if (has(name + kHint))
                    ApplyMenuHint(a, value(name + kHint));
            }
        }
        if (sub) {
            visited_.insert(sub);
            for (QAction* item : sub->actions())
                menuItem(item);
        }
    }

    void radioGroup(QWidget* w, const QString& name)
    {
        const QList<QRadioButton*> items = radioItems(w);
        for (int i = 0; i < items.size(); ++i) {
            // Radio items are keyed by their order among the unnamed ones, e.g. "rgMode.0",
            // "rgMode.1".
            const QString key = name + '.' + QString::number(i);
            if (mode_ == Collect)
                add(key, items.at(i)->text());
            else if (has(key))
                items.at(i)->setText(value(key));
        }
    }

    void grid(QWidget* w, const QString& name)
    {
        auto* view = qobject_cast<QTableView*>(w);
        if (!view || !view->model())
            return;
        QAbstractItemModel* model = view->model();
        for (int i = 0; i < model->columnCount(); ++i) {
            // Column headers are keyed by column index, e.g. "gdOrders.2" for the third column.
            const QString key = name + '.' + QString::number(i);
            if (mode_ == Collect)
                add(key, model->headerData(i, Qt::Horizontal).toString());
            else if (has(key))
                model->setHeaderData(i, Qt::Horizontal, value(key));
        }
    }

    // left, top, width, height, colour, font name, font size, font style,
    // font colour; an empty field keeps what the control has.
    void view(QWidget* w, const QString& name, const QString& text, bool isRoot)
    {
        const QStringList f = text.split(',');
        // A missing or blank field gives an empty string, which keeps the control's value.
        auto field = [&f](int i) { return i < f.size() ? f.at(i).trimmed() : QString(); };
        int geo[4] = {0, 0, 0, 0};
        bool set[4] = {false, false, false, false};
        int fontSize = 0;
        QColor colour, fontColour;
        bool keepColour = true, keepFontColour = true;
        auto bad = [&](const QString& v) {
            // The first invalid field stops the whole view, so nothing of it is applied; only the
            // fields read as numbers or colours are checked.
            errors_ << QStringLiteral("'%1' is not a valid integer value (%2).").arg(v, name + kView);
        };
        for (int i = 0; i < 4; ++i) {
            if (field(i).isEmpty())
                continue;
            if (!parseInt(field(i), geo[i]))
                return bad(field(i));
            set[i] = true;
        }
        if (!field(4).isEmpty() && !parseColour(field(4), colour, keepColour))
            return bad(field(4));
        if (!field(6).isEmpty() && !parseInt(field(6), fontSize))
            return bad(field(6));
        if (!field(8).isEmpty() && !parseColour(field(8), fontColour, keepFontColour))
            return bad(field(8));

        if (set[0] || set[1] || set[2] || set[3]) {
            // Windows are placed, laid-out controls get sizes only, free controls get their
            // geometry set directly.
            if (isRoot || w->isWindow()) {
                placeWindow(w, geo, set);
            } else if (inLayout(w)) {
                sizeInLayout(w, geo, set);
            } else {
                QRect g = w->geometry();
                g = QRect(set[0] ? geo[0] : g.x(), set[1] ? geo[1] : g.y(),
                          set[2] ? geo[2] : g.width(), set[3] ? geo[3] : g.height());
                w->setGeometry(g);
            }
        }
        if (!field(4).isEmpty() && !keepColour) {
            QPalette p = w->palette();
            // The background colour goes to the three roles that controls fill, and autoFill makes
            // plain widgets paint it.
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
                p.setColor(role, colour);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
        if (!field(5).isEmpty() || fontSize > 0 || !field(7).isEmpty()) {
            QFont font = w->font();
            if (!field(5).isEmpty())
                font.setFamily(field(5));
            if (fontSize > 0)
                font.setPointSize(fontSize);
            if (!field(7).isEmpty()) {
                const QString style = field(7);
                // A style field sets all three flags: "Bold Italic" turns underline off even when
                // the control had it.
                font.setBold(style.contains(QLatin1String("Bold"), Qt::CaseInsensitive));
                font.setItalic(style.contains(QLatin1String("Italic"), Qt::CaseInsensitive));
                font.setUnderline(style.contains(QLatin1String("Underline"), Qt::CaseInsensitive));
            }
            w->setFont(font);
        }
        // The font colour goes to the three text roles used by labels, edit boxes and buttons.
        if (!field(8).isEmpty() && !keepFontColour) {
            QPalette p = w->palette();
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                p.setColor(role, fontColour);
            w->setPalette(p);
        }
    }

    Mode mode_;
    QWidget* root_;
    QHash<QString, QString> values_;   // lower-case key -> decoded value
    QString fontName_;
    QSet<QObject*> visited_;
    QStringList out_;
    QStringList errors_;
};

// A widget inside a tool bar is shown and hidden through its action.
void setControlVisible(QWidget* w, bool visible)
{
    if (auto* bar = qobject_cast<QToolBar*>(w->parentWidget())) {
        for (QAction* a : bar->actions()) {
            if (bar->widgetForAction(a) == w) {
                a->setVisible(visible);
                return;
            }
        }
    }
    w->setVisible(visible);
}

[[noreturn]] void endProgram()
{
    // A FatalEnd handler, when set, runs before the process exits with failure.
    if (const auto& end = Lang().FatalEnd)
        end();
    std::exit(EXIT_FAILURE);
}

void applyFormText(QWidget* form, const QString& key, const QString& fileValue)
{
    QString fileName = fileValue.trimmed();
    // Backslashes become slashes so names written with Windows separators resolve under the forms
    // folder.
    fileName.replace('\\', '/');
    const QString path = FormsFolder() + fileName;

    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        MessageBox(FormatMsg(Msg(Msgs::FatalMissingFile), {path}), Msg(2),
                   Mb::IconStop);
        endProgram();
    }
    const QByteArray bytes = f.readAll();
    // The whole file must verify before any of its text is used; an unsigned file ends the
    // program.
    if (!Signature::Verify(Signature::SplitLines(bytes))) {
        MessageBox(FormatMsg(Msg(Msgs::FatalNotSigned), {path}), Msg(2),
                   Mb::IconStop);
        endProgram();
    }

    const QString className = QString::fromLatin1(form->metaObject()->className());
    // A key names either the window's class, ignoring case, or one of its components.
    QObject* target = key.compare(className, Qt::CaseInsensitive) == 0 ? form : FindComponent(form, key);
    if (!target)
        return; // names a component this window does not have
    const QStringList lines = FormText::WithHeader(CodePage::splitLines(CodePage::decodeFileText(bytes)),
                                                   target->objectName(),
                                                   QString::fromLatin1(target->metaObject()->className()));
    if (lines.isEmpty())
        return; // an empty signed file describes nothing
    QStringList errors;
    try {
        // Parse errors raised as DbError and errors of applying are shown together in one box.
        errors = ApplyDescription(target, FormText::Parse(lines.join('\n')));
    } catch (const DbError& e) {
        errors << e.message();
    }
    if (!errors.isEmpty())
        MessageBox(path + QStringLiteral(":\r") + errors.join('\r'), Msg(2), Mb::IconStop);
}

}

QString WindowName(const QWidget* form)
{
    return form ? form->objectName() : QString();
}

namespace {
QObject* findIn(QObject* parent, const QString& name)
{
    for (QObject* child : parent->children()) {
        // Other windows are components of their own, except popup menus.
        if (auto* w = qobject_cast<QWidget*>(child);
            w && ((w->isWindow() && !qobject_cast<QMenu*>(w)) || qobject_cast<QMdiSubWindow*>(w)))
            continue;
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
        if (QObject* found = findIn(child, name))
            return found;
    }
    return nullptr;
}
}

QObject* FindComponent(QObject* root, const QString& name)
{
    // An empty name matches nothing, not even an unnamed object.
    if (!root || name.isEmpty())
        return nullptr;
    if (root->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return root;
    return findIn(root, name);
}

int TagOf(const QObject* component)
{
    // An object without a "tag" property reads as 0.
    return component->property("tag").toInt();
}

void SetTag(QObject* component, int tag)
{
    component->setProperty("tag", tag);
}

void ApplyControlHint(QWidget* control, const QString& value)
{
    QString hint = value;
    const QString prefix = hint.left(2);
    // Example: "~-Save the file" hides the control and sets its tips to "Save the file"; "~~"
    // disables instead, and "~+" undoes either as recorded by the tag.
    if (prefix == QLatin1String("~~")) {
        control->setEnabled(false);
        SetTag(control, TagDisabled);
        hint.remove(0, 2);
    } else if (prefix == QLatin1String("~-")) {
        SetTag(control, TagHidden);
        // Only controls are hidden; a window with "~-" keeps its visibility and only gets the tag.
        if (!control->isWindow())
            setControlVisible(control, false);
        hint.remove(0, 2);
    } else if (prefix == QLatin1String("~+")) {
        const int old = TagOf(control);
        SetTag(control, 0);
        // Undo only what the prefixes did; a control its window hides or
        // disables by itself stays so.
        if (old == TagHidden && !control->isWindow())
            setControlVisible(control, true);
        else if (old == TagDisabled)
            control->setEnabled(true);
        hint.remove(0, 2);
    }
    control->setToolTip(hint);
    control->setStatusTip(hint);
}

void ApplyMenuHint(QAction* item, const QString& value)
{
    QString hint = value;
    const QString prefix = hint.left(2);
    if (prefix == QLatin1String("~~")) {
        item->setEnabled(false);
        SetTag(item, TagDisabled);
        hint.remove(0, 2);
    } else if (prefix == QLatin1String("~-")) {
        item->setVisible(false);
        SetTag(item, TagHidden);
        hint.remove(0, 2);
    } else if (prefix == QLatin1String("~+")) {
        // Unlike controls, a menu item with "~+" is shown and enabled whatever its tag was.
        item->setVisible(true);
        item->setEnabled(true);
        SetTag(item, 0);
        hint.remove(0, 2);
    }
    item->setToolTip(hint);
    item->setStatusTip(hint);
}

void ApplyViewToFrame(const QWidget* form, QWidget* frame)
{
    const QVariantList fields = form->property(kFrameView).toList();
    // Nothing is changed unless placeWindow stored all four entries for this window.
    if (fields.size() != 4)
        return;
    auto field = [&fields](int i, int keep) { return fields.at(i).isValid() ? fields.at(i).toInt() : keep; };
    if (fields.at(0).isValid() || fields.at(1).isValid())
        frame->move(field(0, frame->x()), field(1, frame->y()));
    if (fields.at(2).isValid() || fields.at(3).isValid())
        frame->resize(field(2, frame->width()), field(3, frame->height()));
}

QStringList CollectWindowTexts(QWidget* form)
{
    // The window's name is its section, so the collected lines use the same keys the file does.
    Walker walker(Walker::Collect, form, WindowName(form));
    walker.run();
    return walker.lines();
}

namespace {

// What a window showed before its first translation, and what it showed
// right after its last one: a later change of language replaces only the
// texts that are still as translated (the ones the program has set since,
// a table's name in the caption, stay).
const char* const kOwnTexts = "quarlo_ownTexts";
const char* const kShownTexts = "quarlo_shownTexts";

// key=value lines (values encoded) as lower-case key -> decoded value.
QHash<QString, QString> textsByKey(const QStringList& lines)
{
    QHash<QString, QString> texts;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=' or with an empty key are left out.
        if (eq > 0)
            texts.insert(line.left(eq).toLower(), Escapes::decode(line.mid(eq + 1)));
    }
    // Font.Name is no text, so retranslation never compares or applies it.
    texts.remove(QStringLiteral("font.name"));
    return texts;
}

void retranslate(QWidget* form)
{
    const QString name = WindowName(form);
    const QHash<QString, QString> own = textsByKey(form->property(kOwnTexts).toStringList());
    const QHash<QString, QString> shown = textsByKey(form->property(kShownTexts).toStringList());
    const QHash<QString, QString> now = textsByKey(CollectWindowTexts(form));
    const IniFile& file = Lang().File;
    QHash<QString, QString> keyNames; // lower-case -> as the file writes it
    for (const QString& key : file.keys(name))
        keyNames.insert(key.toLower(), key);

    QHash<QString, QString> values;
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
        // Example: shown "Orders" after translation, then the program sets the caption to "Orders
        // - Table1"; the texts differ, so the caption stays.
        if (!now.contains(it.key()) || now.value(it.key()) != it.value())
            continue; // changed by the program since
        const auto inFile = keyNames.constFind(it.key());
        if (inFile != keyNames.constEnd())
            values.insert(it.key(), Escapes::decode(file.value(name, *inFile)));
        else if (own.contains(it.key()))
            values.insert(it.key(), own.value(it.key()));
    }
    Walker walker(form, values);
    walker.run();

    // The texts the program changed stay out of later switches too: only
    // the keys just applied take what the window shows now.
    const QHash<QString, QString> after = textsByKey(CollectWindowTexts(form));
    QStringList record;
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
        // Keys not applied keep their old recorded value, so a text the program changed still
        // differs from the record and stays out of the next switch.
        const QString text = values.contains(it.key()) ? after.value(it.key()) : it.value();
        record << it.key() + u'=' + Escapes::encode(text);
    }
    form->setProperty(kShownTexts, record);
}

}

void TranslateWindow(QWidget* form)
{
    LangData& lang = Lang();
    const QString name = WindowName(form);
    // Nothing happens without a loaded language or a window name.
    if (!lang.Loaded || name.isEmpty())
        return;
    const QStringList own = CollectWindowTexts(form);
    // Recorded only on the first call, so it keeps the texts from before any translation.
    if (!form->property(kOwnTexts).isValid())
        form->setProperty(kOwnTexts, own);
    // The walker also runs for a window without a section when the language sets a font name or
    // character set.
    if (lang.File.sectionExists(name) || !lang.FontName.isEmpty() || lang.FontCharset != -1) {
        // In capture mode the first texts seen for each window name are stored once.
        if (lang.CaptureMode && !lang.Originals.contains(name))
            lang.Originals.insert(name, own);
        Walker walker(Walker::Apply, form, name);
        walker.run();
        if (!walker.errors().isEmpty())
            MessageBox(walker.errors().join('\r'), Msg(2), Mb::IconStop);
    }
    // Refreshed on every call, translated or not, as the base for the next retranslation.
    form->setProperty(kShownTexts, CollectWindowTexts(form));
}

void RetranslateWindow(QWidget* form)
{
    if (!Lang().Loaded || WindowName(form).isEmpty())
        return;
    // A window never translated gets a full first translation instead.
    if (!form->property(kOwnTexts).isValid()) {
        TranslateWindow(form);
        return;
    }
    retranslate(form);
}

QList<QWidget*> TranslatedWindows()
{
    QList<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Top-level windows and their descendants are both searched, since translated child
        // windows live inside frames.
        if (top->property(kOwnTexts).isValid() && !windows.contains(top))
            windows << top;
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->property(kOwnTexts).isValid() && !windows.contains(w))
                windows << w;
    }
    return windows;
}

void RetranslateAllWindows()
{
    for (QWidget* w : TranslatedWindows())
        RetranslateWindow(w);
}

void ApplyFormTexts(QWidget* form)
{
    const LangData& lang = Lang();
    if (!lang.Loaded)
        return;
    const QString section = QStringLiteral("Forms:") + QString::fromLatin1(form->metaObject()->className());
    const IniFile file = lang.File; // a copy: an error box may let other windows in
    for (const QString& key : file.keys(section))
        applyFormText(form, key, Escapes::decode(file.value(section, key)));
}

void PrepareWindow(QWidget* form)
{
    if (form->objectName().isEmpty()) {
        const QString className = QString::fromLatin1(form->metaObject()->className());
        // Example: class "TMainForm" gives the name "MainForm"; "Tab" stays unnamed because its
        // second letter is lower-case.
        if (className.size() > 1 && className.at(0) == 'T' && className.at(1).isUpper())
            form->setObjectName(className.mid(1));
    }
    // Form texts come first, so the language section's values override them and the recorded
    // original texts include them.
    ApplyFormTexts(form);
    TranslateWindow(form);
}
