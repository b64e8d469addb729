#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

// The translation editor: one section of the language file as key=value
// lines next to the texts the window was created with (or a source
// language's), saved to the file and applied at once to the window it was
// opened from.
class TLangForm : public QDialog {
    Q_OBJECT
public:
    // target: the window whose section is edited (none: a section of the
    // file without a window).
    explicit TLangForm(QWidget* target, const QString& section, QWidget* parent = nullptr);

    QMenuBar* MainMenu;
    QAction* mnFile;
    QAction* mnSave;
    QAction* mnExit;
    QAction* mnEdit;
    QAction* mnUndo;
    QAction* mnCut;
    QAction* mnCopy;
    QAction* mnPaste;
    QAction* mnFind;
    QAction* mnFindNext;
    QAction* mnReplace;
    QAction* mnHelp;
    QAction* mnOpen;
    QAction* mnAbout;
    QLabel* lbSourceLang;
    QComboBox* cbSourceLang;
    QLabel* lbSection;
    QComboBox* cbSection;
    QPlainTextEdit* mmEditor;
    QPlainTextEdit* mmOrigText;
    QPlainTextEdit* mmInfoBox;
    QCheckBox* cbShowAllHints;
    QPushButton* btSave;

    QWidget* Target() const { return target_; }
    QString Section() const { return section_; }
    QStringList Originals() const { return originals_; }

public slots:
    // Fills the editor from the originals and the section's values.
    void BuildView();
    // Stores the editor's lines and applies them; false when the file could
    // not be written (the editor keeps its text).
    bool Save();
    // Switches to another section (the window is then forgotten).
    void SelectSection(const QString& section);
    // Chooses an entry of the source language box (0: none).
    void SelectSourceLanguage(int index);
    void ShowOriginalText();
    void btSaveClick();
    void mnOpenClick();
    void mnAboutClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillSourceLanguages();
    void fillSections();
    void showAdvice();
    bool askToSave();
    void restoreSettings();
    void storeSettings();

    QPointer<QWidget> target_;
    QString section_;
    QStringList originals_;
};
