/*
 * Implements the program's single modeless find dialog. A file-level guarded pointer holds the
 * first dialog constructed; Instance creates one under the main form when none exists, while
 * Existing only reads it. Each ShowDialog call binds the dialog to one window's search target and
 * TEdPersistent and loads that window's history into the combo box. OK searches that target and
 * stores text and options; closing, showing again, or Detach writes the history back and releases
 * the editor's kept selection. The event filter turns Enter in the text box into an OK press.
 */
#include "FindDlg.h"

#include "app/ScreenPlacement.h"

#include "app/QuarloUnit.h"
#include "lang/TranslateUnit.h"
#include "query/EdConsts.h"
#include "query/EdPersistent.h"
#include "query/TextSearch.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// QPointer reads as null once the dialog is destroyed; the destructor clears it as well.
QPointer<TEdFindDlg> theFindDlg;

// Case is ignored, so "SELECT" and "select" count as one history entry; the first match is
// returned, or -1 when there is none.
int indexOfText(const QComboBox* box, const QString& text)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
}

TEdFindDlg::TEdFindDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Only the first dialog constructed registers; a later one built directly is not the dialog
    // Instance returns.
    if (!theFindDlg)
        theFindDlg = this;
    setObjectName(QStringLiteral("EdFindDlg"));
    setWindowTitle(QStringLiteral("Find text..."));
    setModal(false);

    lbTextToFind = new QLabel(QStringLiteral("&Text to find"), this);
    lbTextToFind->setObjectName(QStringLiteral("lbTextToFind"));
    FindHistoryBox = new QComboBox(this);
    FindHistoryBox->setObjectName(QStringLiteral("FindHistoryBox"));
    FindHistoryBox->setEditable(true);
    // The list changes only by the dialog's own rules, not by Enter.
    FindHistoryBox->setInsertPolicy(QComboBox::NoInsert);
    FindHistoryBox->setMinimumWidth(280);
    // The box does not grow with its longest entry (a 255-character search
    // would make the dialog wider than the screen); long entries are shown
    // shortened in the middle.
    FindHistoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FindHistoryBox->setMinimumContentsLength(30);
    FindHistoryBox->setMaximumWidth(420);
    FindHistoryBox->view()->setTextElideMode(Qt::ElideMiddle);
    FindHistoryBox->setMaxVisibleItems(20);
    lbTextToFind->setBuddy(FindHistoryBox);

    gbOptions = new QGroupBox(QStringLiteral("Options"), this);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    chkbxCaseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), gbOptions);
    chkbxCaseSensitive->setObjectName(QStringLiteral("chkbxCaseSensitive"));
    chkbxRegularExpressions = new QCheckBox(QStringLiteral("&Regular expressions"), gbOptions);
    chkbxRegularExpressions->setObjectName(QStringLiteral("chkbxRegularExpressions"));
    chkbxWholeWords = new QCheckBox(QStringLiteral("&Whole words"), gbOptions);
    chkbxWholeWords->setObjectName(QStringLiteral("chkbxWholeWords"));
    auto* options = new QVBoxLayout(gbOptions);
    options->addWidget(chkbxCaseSensitive);
    options->addWidget(chkbxRegularExpressions);
    options->addWidget(chkbxWholeWords);

    gbDirection = new QGroupBox(QStringLiteral("Direction"), this);
    gbDirection->setObjectName(QStringLiteral("gbDirection"));
    rbForward = new QRadioButton(QStringLiteral("Forwar&d"), gbDirection);
    rbForward->setObjectName(QStringLiteral("rbForward"));
    rbBackward = new QRadioButton(QStringLiteral("&Back"), gbDirection);
    rbBackward->setObjectName(QStringLiteral("rbBackward"));
    rbForward->setChecked(true);
    auto* direction = new QVBoxLayout(gbDirection);
    direction->addWidget(rbForward);
    direction->addWidget(rbBackward);
    direction->addStretch();

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // Cancel never becomes the default button when it gets the focus, so Enter does not cancel.
    btCancel->setAutoDefault(false);

    auto* groups = new QHBoxLayout;
    groups->addWidget(gbOptions);
    groups->addWidget(gbDirection);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTextToFind);
    layout->addWidget(FindHistoryBox);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // With a fixed-size constraint the dialog takes its layout's size hint and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btOK, &QPushButton::clicked, this, &TEdFindDlg::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TEdFindDlg::reject);
    // OK stays enabled only while the edit text is non-empty.
    connect(FindHistoryBox, &QComboBox::editTextChanged, this, &TEdFindDlg::FindHistoryBoxChange);
    // Keys are seen by the dialog before its controls.
    FindHistoryBox->installEventFilter(this);
    // In an editable box, typing goes to its line edit, so the filter is installed there as well.
    if (FindHistoryBox->lineEdit())
        FindHistoryBox->lineEdit()->installEventFilter(this);
    // Translation finds the controls by the object names set above, so those names must be set
    // before this call.
    PrepareWindow(this);
    // The box starts empty, so OK starts disabled.
    FindHistoryBoxChange();
}

TEdFindDlg::~TEdFindDlg()
{
    if (theFindDlg == this)
        theFindDlg = nullptr;
}

TEdFindDlg* TEdFindDlg::Instance()
{
    if (!theFindDlg)
        new TEdFindDlg(TQuarloForm::Instance());
    return theFindDlg;
}

TEdFindDlg* TEdFindDlg::Existing() { return theFindDlg; }

quint16 TEdFindDlg::Options() const
{
    // Bits are combined per control; for example, case sensitive with Back checked gives
    // esoCaseSensitive | esoBackwards. esoFromCaret is never set here.
    quint16 o = 0;
    if (chkbxCaseSensitive->isChecked())
        o |= esoCaseSensitive;
    if (chkbxWholeWords->isChecked())
        o |= esoWholeWords;
    if (chkbxRegularExpressions->isChecked())
        o |= esoRegExp;
    if (rbBackward->isChecked())
        o |= esoBackwards;
    return o;
}

QStringList TEdFindDlg::historyItems() const
{
    QStringList items;
    for (int i = 0; i < FindHistoryBox->count(); ++i)
        items << FindHistoryBox->itemText(i);
    return items;
}

void TEdFindDlg::ShowDialog(const QString& initialText, quint16 options, SearchTarget* editor,
                            TEdPersistent* persistent)
{
    // Shown again while open (by this window or another one): what was
    // searched so far goes back to its window first, as a close would.
    if (isVisible())
        finishSession();
    initialText_ = initialText;
    options_ = options;
    editor_ = editor;
    persistent_ = persistent;
    // The editor keeps its selection shown while the focus is in the dialog, so each found match
    // stays visible.
    if (editor_)
        editor_->setKeepSelection(true);

    // Signals are blocked while the list is rebuilt, so FindHistoryBoxChange runs only once, after
    // the options are set.
    const QSignalBlocker block(FindHistoryBox);
    FindHistoryBox->clear();
    if (persistent_)
        FindHistoryBox->addItems(persistent_->ReadSection(QString::fromLatin1(FindHistorySection)));
    // The initial text is matched ignoring case: with "Select" in the history, "select" picks that
    // item and the box shows "Select". Text with no match is appended at the end of the list.
    int index = indexOfText(FindHistoryBox, initialText);
    if (index < 0) {
        FindHistoryBox->addItem(initialText);
        index = FindHistoryBox->count() - 1;
    }
    FindHistoryBox->setCurrentIndex(index);
    FindHistoryBox->setEditText(FindHistoryBox->itemText(index));

    chkbxCaseSensitive->setChecked(options & esoCaseSensitive);
    chkbxRegularExpressions->setChecked(options & esoRegExp);
    chkbxWholeWords->setChecked(options & esoWholeWords);
    rbBackward->setChecked(options & esoBackwards);
    // Both radio buttons are set explicitly, so the direction always follows the options passed
    // in.
    rbForward->setChecked(!(options & esoBackwards));
    FindHistoryBoxChange();

    // Centring happens only when the dialog is not already open, so an open dialog stays where the
    // user left it.
    if (!isVisible()) {
        adjustSize();
        if (QScreen* screen = (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()))
            move(screen->availableGeometry().center() - rect().center());
        KeepOnScreen(this);
    }
    show();
    // Now that it is shown its frame is known too.
    KeepOnScreen(this);
    raise();
    activateWindow();
    FindHistoryBox->setFocus();
    // The text is selected so that typing replaces it.
    FindHistoryBox->lineEdit()->selectAll();
}

void TEdFindDlg::FindHistoryBoxChange() { btOK->setEnabled(!FindHistoryBox->currentText().isEmpty()); }

void TEdFindDlg::btOKClick()
{
    const QString text = FindHistoryBox->currentText();
    if (text.isEmpty())
        return;
    const quint16 options = Options();
    // A text with no case-insensitive match goes to the top of the list; a text already present
    // keeps its place.
    if (indexOfText(FindHistoryBox, text) < 0) {
        const QSignalBlocker block(FindHistoryBox);
        FindHistoryBox->insertItem(0, text);
        FindHistoryBox->setCurrentIndex(0);
        FindHistoryBox->setEditText(text);
    }
    if (persistent_) {
        persistent_->SetSearchText(text);
        // esoFromCaret is added both to what is stored and to this search, so a later FindAgain
        // also starts at the caret. The dialog stays open after the search.
        persistent_->SetSearchOptions(options | esoFromCaret);
    }
    if (editor_)
        FindInTarget(*editor_, text, options | esoFromCaret);
}

void TEdFindDlg::finishSession()
{
    if (editor_)
        editor_->setKeepSelection(false);
    if (persistent_)
        persistent_->WriteSection(QString::fromLatin1(FindHistorySection), historyItems(), FindHistoryLimit);
}

void TEdFindDlg::reject()
{
    finishSession();
    QDialog::reject();
}

void TEdFindDlg::Detach(TEdPersistent* persistent)
{
    // Only the window the dialog currently serves is detached; a null argument changes nothing.
    if (!persistent || persistent != persistent_)
        return;
    if (isVisible())
        reject();
    editor_ = nullptr;
    // With both pointers null, a later OK neither stores nor searches anything.
    persistent_ = nullptr;
}

bool TEdFindDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With the drop-down list closed, Enter runs OK (when enabled) and is consumed, so neither
        // the box nor the default button handles it a second time. With the list open, Enter picks
        // the list item as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !FindHistoryBox->view()->isVisible()) {
            if (btOK->isEnabled())
                btOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
