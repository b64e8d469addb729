/*
 * Loads the process-wide text export options into the dialog's controls and writes them back on
 * OK. The constructor builds the controls and wires OK to btOkClick. Each show runs FormShow,
 * which copies State().ExportTxtOpts into the controls. btOkClick copies the controls back,
 * turning the "<Tab>" and "<None>" choices into a tab character or an empty delimiter, then checks
 * the two Pascal-format texts before accepting. The Cyrillic radio group stands in for a single
 * index through TxtCyrSetIndex and SetTxtCyrSetIndex, where -1 means no button is checked.
 */
#include "ExportSetupUnit.h"

#include "db/DbError.h"
#include "export/PascalString.h"
#include "lang/TranslateUnit.h"
#include "session/Prompter.h"
#include "session/SessionState.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Shown in the delimiter box in place of a tab character; btOkClick compares its upper-case form
// to turn it back into "\t".
const QString kTab = QStringLiteral("<Tab>");
// Shown in place of an empty delimiter, meaning no column delimiter at all.
const QString kNone = QStringLiteral("<None>");

// One typed character, or on the way to typing one of the two named
// choices ("<tab>" in any case is fine): anything longer is refused.
class DelimiterValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Upper-cases the input and compares it to the upper-cased choices. For example, "<t" becomes
    // "<T", which starts "<TAB>", so it is Intermediate and the user may go on typing. "ab"
    // matches neither choice and is refused.
    State validate(QString& input, int&) const override
    {
        // Any single character is accepted as a delimiter. So is the empty text, which btOkClick
        // stores as no delimiter.
        if (input.size() <= 1)
            return Acceptable;
        const QString upper = input.toUpper();
        for (const QString& choice : {kTab.toUpper(), kNone.toUpper()}) {
            if (upper == choice)
                return Acceptable;
            if (choice.startsWith(upper))
                return Intermediate;
        }
        return Invalid;
    }
};

}

// Builds three groups side by side (include options, Cyrillic set and columns), the four line
// edits below them, and OK and Cancel at the bottom. The controls start empty; showEvent fills
// them.
TExportSetupForm::TExportSetupForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportSetupForm"));
    setWindowTitle(QStringLiteral("Настройка Експорт"));
    setMinimumSize(544, 320);

    gbTextExport = new QGroupBox(QStringLiteral(" Текст Експорт "), this);
    gbTextExport->setObjectName(QStringLiteral("gbTextExport"));

    gbInclude = new QGroupBox(QStringLiteral(" Включва "), gbTextExport);
    gbInclude->setObjectName(QStringLiteral("gbInclude"));
    // Creates a named check box under the given parent, so each one is built in a single line.
    auto check = [](QWidget* parent, const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    cbExportHeader = check(gbInclude, "cbExportHeader", QStringLiteral("Глава и дъно"));
    cbExportClmNames = check(gbInclude, "cbExportClmNames", QStringLiteral("Имена колони"));
    cbExportPageBreaks = check(gbInclude, "cbExportPageBreaks", QStringLiteral("Разделени страници"));
    auto* includeLayout = new QVBoxLayout(gbInclude);
    includeLayout->addWidget(cbExportHeader);
    includeLayout->addWidget(cbExportClmNames);
    includeLayout->addWidget(cbExportPageBreaks);
    includeLayout->addStretch();

    rgTxtCyrSet = new QGroupBox(QStringLiteral(" Кирилица "), gbTextExport);
    rgTxtCyrSet->setObjectName(QStringLiteral("rgTxtCyrSet"));
    // The button ids are the item indexes 0, 1 and 2, and TxtCyrSetIndex reads them back as the
    // stored cyrillicSet value.
    rgTxtCyrSetItems = new QButtonGroup(rgTxtCyrSet);
    auto* cyrLayout = new QVBoxLayout(rgTxtCyrSet);
    const QStringList cyrItems{QStringLiteral("Windows"), QStringLiteral("ДОС (БГ)"), QStringLiteral("Руска")};
    for (int i = 0; i < cyrItems.size(); ++i) {
        auto* r = new QRadioButton(cyrItems.at(i), rgTxtCyrSet);
        rgTxtCyrSetItems->addButton(r, i);
        cyrLayout->addWidget(r);
    }
    cyrLayout->addStretch();

    gbColumns = new QGroupBox(QStringLiteral(" Колони "), gbTextExport);
    gbColumns->setObjectName(QStringLiteral("gbColumns"));
    lbClmDelimiter = new QLabel(QStringLiteral("Разделител"), gbColumns);
    lbClmDelimiter->setObjectName(QStringLiteral("lbClmDelimiter"));
    cbTxtClmDelimiter = new QComboBox(gbColumns);
    cbTxtClmDelimiter->setObjectName(QStringLiteral("cbTxtClmDelimiter"));
    cbTxtClmDelimiter->setEditable(true);
    // Typed text is never added to the list; the edit text alone holds the user's delimiter.
    cbTxtClmDelimiter->setInsertPolicy(QComboBox::NoInsert);
    cbTxtClmDelimiter->addItems({kTab, kNone, QStringLiteral("|"), QStringLiteral(";"), QStringLiteral(","),
                                 QStringLiteral(":")});
    cbTxtClmDelimiter->setValidator(new DelimiterValidator(cbTxtClmDelimiter));
    lbClmDelimiter->setBuddy(cbTxtClmDelimiter);
    cbFixedClmWidth = check(gbColumns, "cbFixedClmWidth", QStringLiteral("Фиксиран размер"));
    auto* columnsLayout = new QVBoxLayout(gbColumns);
    columnsLayout->addWidget(lbClmDelimiter);
    columnsLayout->addWidget(cbTxtClmDelimiter);
    columnsLayout->addWidget(cbFixedClmWidth);
    columnsLayout->addStretch();

    // Creates a line edit with its tooltip and a label that is its buddy. The label is handed back
    // through the reference argument so the form field gets set.
    auto edit = [this](const char* name, const char* labelName, const QString& caption, const QString& hint,
                       QLabel*& label) {
        auto* e = new QLineEdit(gbTextExport);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        label = new QLabel(caption, gbTextExport);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(e);
        return e;
    };
    edDftTarget = edit("edDftTarget", "lbDftTarget", QStringLiteral("Във файл"), QString(), lbDftTarget);
    edBeforePrint = edit("edBeforePrint", "lbBeforePrint", QStringLiteral("Предпечат"),
                         QStringLiteral("Текст, изпращан преди данните (ПАСКАЛ <String> формат)"), lbBeforePrint);
    edAfterPrint = edit("edAfterPrint", "lbAfterPrint", QStringLiteral("Следпечат"),
                        QStringLiteral("Текст, изпращан след данните (ПАСКАЛ <String> формат)"), lbAfterPrint);
    edOpenWith = edit("edOpenWith", "lbOpenWith", QStringLiteral("Отвори с"),
                      QStringLiteral("Име на програма, с която да бъде отворен експортираният файл"), lbOpenWith);

    auto* groups = new QHBoxLayout;
    groups->addWidget(gbInclude);
    groups->addWidget(rgTxtCyrSet);
    groups->addWidget(gbColumns);
    auto* edits = new QFormLayout;
    edits->addRow(lbDftTarget, edDftTarget);
    edits->addRow(lbBeforePrint, edBeforePrint);
    edits->addRow(lbAfterPrint, edAfterPrint);
    edits->addRow(lbOpenWith, edOpenWith);
    auto* textLayout = new QVBoxLayout(gbTextExport);
    textLayout->addLayout(groups);
    textLayout->addLayout(edits);

    btOk = new QPushButton(QStringLiteral("Добре"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отказ"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // Only OK is the default button, so Enter confirms the dialog through btOkClick instead of
    // cancelling.
    btCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbTextExport, 1);
    layout->addLayout(buttons);
    PrepareWindow(this);

    // OK goes through btOkClick, which calls accept() only after both texts parse. Cancel rejects
    // at once and copies nothing back.
    connect(btOk, &QPushButton::clicked, this, &TExportSetupForm::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TExportSetupForm::Execute(QWidget* parent)
{
    // The dialog lives on the stack, so it is destroyed when Execute returns and each call starts
    // fresh.
    TExportSetupForm dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

// Gives -1 when no button is checked.
int TExportSetupForm::TxtCyrSetIndex() const { return rgTxtCyrSetItems->checkedId(); }

// Checks the button whose id equals index. For an index with no button, such as 3 or -1, it clears
// the whole group instead.
void TExportSetupForm::SetTxtCyrSetIndex(int index)
{
    if (QAbstractButton* b = rgTxtCyrSetItems->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item for the value: none is checked.
    rgTxtCyrSetItems->setExclusive(false);
    for (QAbstractButton* b : rgTxtCyrSetItems->buttons())
        b->setChecked(false);
    rgTxtCyrSetItems->setExclusive(true);
}

// The controls are filled before the base class shows the dialog, so the first paint already shows
// the stored options.
void TExportSetupForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TExportSetupForm::FormShow()
{
    const TExportTxtOpts& o = State().ExportTxtOpts;
    cbExportHeader->setChecked(o.headerAndFooter);
    cbExportClmNames->setChecked(o.columnNames);
    cbExportPageBreaks->setChecked(o.pageBreaks);
    SetTxtCyrSetIndex(o.cyrillicSet);
    // An empty delimiter is shown as "<None>" and a tab as "<Tab>"; any other character is shown
    // as itself.
    cbTxtClmDelimiter->setEditText(o.delimiter.isEmpty() ? kNone : o.delimiter == QLatin1String("\t") ? kTab : o.delimiter);
    cbFixedClmWidth->setChecked(o.fixedWidth);
    edDftTarget->setText(o.defaultTarget);
    edBeforePrint->setText(o.beforeText);
    edAfterPrint->setText(o.afterText);
    edOpenWith->setText(o.openWith);
}

void TExportSetupForm::btOkClick()
{
    TExportTxtOpts& o = State().ExportTxtOpts;
    QString delimiter = cbTxtClmDelimiter->currentText().toUpper();
    if (delimiter == QLatin1String("<TAB>"))
        delimiter = QStringLiteral("\t");
    else if (delimiter == QLatin1String("<NONE>"))
        delimiter.clear();
    // Keeps at most the first character. "\t" stays as it is, and a partly typed name such as
    // "<TA" is cut to "<".
    o.delimiter = delimiter.left(1);

    o.headerAndFooter = cbExportHeader->isChecked();
    o.columnNames = cbExportClmNames->isChecked();
    o.pageBreaks = cbExportPageBreaks->isChecked();
    o.fixedWidth = cbFixedClmWidth->isChecked();
    // With no radio button checked, the stored Cyrillic set is left as it was.
    if (TxtCyrSetIndex() >= 0)
        o.cyrillicSet = quint8(TxtCyrSetIndex());
    o.defaultTarget = edDftTarget->text();
    o.beforeText = edBeforePrint->text();
    o.afterText = edAfterPrint->text();
    o.openWith = edOpenWith->text();

    // The two texts are only checked; what was copied above stays even
    // when one of them is refused.
    try {
        ParsePascalString(o.beforeText);
        ParsePascalString(o.afterText);
    } catch (const DbError& e) {
        // The dialog stays open so the text can be corrected.
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
        return;
    }
    accept();
}
