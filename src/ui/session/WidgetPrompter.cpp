#include "WidgetPrompter.h"

#include "LoginUnit.h"
#include "MsgListUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include "session/RecentFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSpacerItem>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace {

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Message texts come with Windows line ends, lone CRs included.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace('\r', '\n');
    return text;
}

// A word longer than this many characters (a file path, a long name) gets
// places where the box may wrap it; a box only wraps between words.
constexpr int LongestUnbrokenRun = 48;

QString wrappableText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / LongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > LongestUnbrokenRun) {
            out += QChar(0x200B); // zero width space: a break, nothing shown
            run = 1;
        }
        out += c;
    }
    return out;
}

// A server's error that points at a place in the statement (a line holding
// only "^" under the line it points into) reads only in a fixed-pitch font.
bool pointsAtAColumn(const QString& text)
{
    static const QRegularExpression caretLine(QStringLiteral("(^|\\n)[ \\t]*\\^[ \\t]*(\\n|$)"));
    return caretLine.match(text).hasMatch();
}

// The helper's box. A text whose lines must stay as they are (a caret
// under a column) is not wrapped: the box takes the width of its longest
// line, within the screen. The message box itself turns wrapping on when
// it is shown, so this is done once it is.
class PromptBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!property("keepLines").toBool() || !label)
            return;
        label->setWordWrap(false);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize wanted = layout() ? layout()->totalSizeHint() : sizeHint();
        const int widest = screen() ? screen()->availableGeometry().width() : wanted.width();
        setFixedSize(qMin(wanted.width(), widest), wanted.height());
    }
};

}

// What every box of the helper gets: the text may wrap anywhere a word does
// not fit, a text that points at a column is set in a fixed-pitch font, and
// the box is wide enough for its caption.
void WidgetPrompter::prepareBox(QMessageBox& box, const QString& text, const QString& caption)
{
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    const QString shown = displayText(text);
    box.setText(wrappableText(shown));
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        if (pointsAtAColumn(shown)) {
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            // The lines must not wrap, or the caret points elsewhere.
            box.setProperty("keepLines", true);
            box.setText(shown);
        }
    }
    // Room for the caption: its text, the icon and the title bar's buttons.
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    const int captionWidth = titleFont.horizontalAdvance(caption) + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
}

WidgetPrompter::BoxLayout WidgetPrompter::layoutFor(int flags)
{
    BoxLayout layout;
    switch (flags & 0x0F) {
    case Mb::OkCancel: layout.answers = {Mb::IdOk, Mb::IdCancel}; break;
    case Mb::AbortRetryIgnore: layout.answers = {Mb::IdAbort, Mb::IdRetry, Mb::IdIgnore}; break;
    case Mb::YesNoCancel: layout.answers = {Mb::IdYes, Mb::IdNo, Mb::IdCancel}; break;
    case Mb::YesNo: layout.answers = {Mb::IdYes, Mb::IdNo}; break;
    case Mb::RetryCancel: layout.answers = {Mb::IdRetry, Mb::IdCancel}; break;
    default: layout.answers = {Mb::IdOk}; break;
    }
    const int defIndex = (flags >> 8) & 0x0F;
    layout.defaultAnswer = layout.answers.value(defIndex, layout.answers.first());

    if (layout.answers.contains(Mb::IdCancel))
        layout.escapeAnswer = Mb::IdCancel;
    else if (layout.answers.contains(Mb::IdNo))
        layout.escapeAnswer = Mb::IdNo;
    else if (layout.answers == QList<int>{Mb::IdOk})
        layout.escapeAnswer = Mb::IdOk;

    switch (flags & 0xF0) {
    case Mb::IconStop: layout.icon = QMessageBox::Critical; break;
    case Mb::IconQuestion: layout.icon = QMessageBox::Question; break;
    case Mb::IconExclamation: layout.icon = QMessageBox::Warning; break;
    case Mb::IconInformation: layout.icon = QMessageBox::Information; break;
    default: layout.icon = QMessageBox::NoIcon; break;
    }
    return layout;
}

QMessageBox::StandardButton WidgetPrompter::buttonFor(int answer)
{
    switch (answer) {
    case Mb::IdOk: return QMessageBox::Ok;
    case Mb::IdCancel: return QMessageBox::Cancel;
    case Mb::IdAbort: return QMessageBox::Abort;
    case Mb::IdRetry: return QMessageBox::Retry;
    case Mb::IdIgnore: return QMessageBox::Ignore;
    case Mb::IdYes: return QMessageBox::Yes;
    case Mb::IdNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

int WidgetPrompter::answerFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return Mb::IdOk;
    case QMessageBox::Cancel: return Mb::IdCancel;
    case QMessageBox::Abort: return Mb::IdAbort;
    case QMessageBox::Retry: return Mb::IdRetry;
    case QMessageBox::Ignore: return Mb::IdIgnore;
    case QMessageBox::Yes: return Mb::IdYes;
    case QMessageBox::No: return Mb::IdNo;
    default: return 0;
    }
}

int WidgetPrompter::showMessage(const QString& text, const QString& caption, int flags)
{
    const BoxLayout layout = layoutFor(flags);
    PromptBox box(dialogParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setIcon(layout.icon);
    prepareBox(box, text, caption);
    for (int answer : layout.answers) {
        QPushButton* b = box.addButton(buttonFor(answer));
        if (answer == layout.defaultAnswer)
            box.setDefaultButton(b);
        if (answer == layout.escapeAnswer)
            box.setEscapeButton(b);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return layout.escapeAnswer ? layout.escapeAnswer : layout.defaultAnswer;
    return answerFor(box.standardButton(clicked));
}

int WidgetPrompter::askChoice(const QString& text, const QString& caption, const QStringList& buttons,
                              int defaultButton)
{
    PromptBox box(dialogParent());
    box.setObjectName(QStringLiteral("ChoiceBox"));
    box.setIcon(QMessageBox::Question);
    prepareBox(box, text, caption);
    QList<QAbstractButton*> added;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = box.addButton(buttons.at(i), QMessageBox::AcceptRole);
        added << b;
        if (i == defaultButton)
            box.setDefaultButton(b);
    }
    box.exec();
    const int chosen = int(added.indexOf(box.clickedButton()));
    return chosen >= 0 ? chosen : defaultButton;
}

bool WidgetPrompter::askLogin(const QString& alias, QString& user, QString& password)
{
    TLoginForm form(alias, dialogParent());
    form.SetUserName(user);
    if (form.exec() != QDialog::Accepted)
        return false;
    user = form.UserName();
    password = form.Password();
    return true;
}

QStringList WidgetPrompter::nameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        QStringList patterns = parts.at(i + 1).split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "*.*" means every file; here a name need not have a dot.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // The description often shows the pattern already; it is shown
        // once, in the form the dialog reads.
        static const QRegularExpression shownPattern(QStringLiteral("\\s*\\([^()]*\\)$"));
        description.remove(shownPattern);
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return result;
}

// A row under the dialog's own fields lists the files last chosen in
// dialogs of this kind; picking one goes to its folder and names it, and
// the dialog's button confirms it as usual.
void WidgetPrompter::addRecentFiles(QFileDialog& dialog, const QStringList& files)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid || files.isEmpty())
        return;
    auto* label = new QLabel(Msg(Msgs::RecentFiles), &dialog);
    label->setObjectName(QStringLiteral("lbRecentFiles"));
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("cbRecentFiles"));
    box->addItem(QString());
    for (const QString& f : files) {
        const QFileInfo info(f);
        box->addItem(info.fileName() + QStringLiteral("  (") + QDir::toNativeSeparators(info.absolutePath()) + u')', f);
    }
    label->setBuddy(box);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1, 1, grid->columnCount() - 1);
    QObject::connect(box, &QComboBox::activated, &dialog, [&dialog, box](int index) {
        const QString f = box->itemData(index).toString();
        if (f.isEmpty())
            return;
        dialog.setDirectory(QFileInfo(f).absolutePath());
        dialog.selectFile(QFileInfo(f).fileName());
    });
}

FileDialogResult WidgetPrompter::chooseFiles(const FileDialogRequest& request)
{
    QFileDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("FileDialog"));
    // Qt's own dialog on every desktop: it carries the recent files.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    else
        dialog.setWindowTitle(Msg(request.save ? Msgs::DialogSaveAs : Msgs::DialogOpen));
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    const QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.first()));
    }
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Whoever saves asks about an existing file itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    addRecentFiles(dialog, RecentFiles::list(RecentFiles::kindOf(request)));

    FileDialogResult result;
    result.filterIndex = request.filterIndex;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    result.files = dialog.selectedFiles();
    const int index = filters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        result.filterIndex = index + 1;
    return result;
}

QObject* WidgetPrompter::showMessageList(const QString& caption, const QString& message,
                                         const QString& text, bool modal, QObject* owner)
{
    return TMsgListForm::ShowMessageList(caption, message, text, modal, qobject_cast<QWidget*>(owner));
}
