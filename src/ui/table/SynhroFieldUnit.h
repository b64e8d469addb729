#pragma once
#include "DbTableUnit.h"

#include "session/Prompter.h"
#include "table/SynhroField.h"

#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class TImportErrForm1;
class TMsgListForm;

// The key field synchronization window: a table window with a field box;
// its Execute brings the values of the chosen field into line with a list
// of valid values read from a text file.
class TSynhroFieldForm : public TDbTableForm {
    Q_OBJECT
public:
    // Shows tables of the given connection (none: the main window's).
    explicit TSynhroFieldForm(Connection* database = nullptr, QWidget* parent = nullptr);
    ~TSynhroFieldForm() override;

    QLabel* lbFieldName;
    QComboBox* cbFieldName;
    FileDialogRequest dlgOpenTxtFile;
    // The lines of the last chosen file.
    QStringList ValidValues;
    // The invalid-data dialog: a value that matches no entry of the list is
    // shown in it, with the list to choose or type the right one from.
    TImportErrForm1* ImportErrForm;

    // Opens the chosen table as the table window does and lists its fields.
    void OpenTable();
    // The synchronization.
    void Execute() override;
    // The list of skipped values of the last run (none before the first).
    TMsgListForm* SkippedList() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SyncAnswer askInvalidData(const SyncQuestion& question);
    void listSkipped(const QString& value);

    QPointer<TMsgListForm> skipped_;
};
