#pragma once
#include <QDialog>
#include <QList>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The form-text tool "TransForm": shows a window, or one of its components,
// as component text; applies edited text to the live component; loads,
// signs and saves form-text files; and keeps the "Forms:" entries of the
// language file that name them.
class TLexForm : public QDialog {
    Q_OBJECT
public:
    // window: the window to show first (none: the first open one).
    explicit TLexForm(QWidget* window = nullptr, QWidget* parent = nullptr);

    QLabel* lbSections;
    QListWidget* lbxSections;
    QLabel* lbKeys;
    QListWidget* lbxKeys;
    QPushButton* btSaveEntry;
    QPushButton* btDelete;
    QLabel* lbWindows;
    QComboBox* cbWindows;
    QLabel* lbComponents;
    QComboBox* cbComponents;
    QPlainTextEdit* mmText;
    QLabel* lbFileName;
    QLineEdit* edFileName;
    QPushButton* btLoad;
    QPushButton* btSave;
    QPushButton* btRead;
    QPushButton* btApply;
    QPushButton* btExit;

    QWidget* CurrentWindow() const;
    QObject* CurrentComponent() const;
    // Selects a window of the list (false when it is not open).
    bool SelectWindow(QWidget* window);
    bool SelectComponent(QObject* component);
    bool SelectSection(const QString& section);
    bool SelectKey(const QString& key);

public slots:
    void btReadClick();
    void btApplyClick();
    void btLoadClick();
    void btSaveClick();
    void btSaveEntryClick();
    void btDeleteClick();

private:
    void fillSections();
    void fillKeys();
    void fillWindows(QWidget* select);
    void fillComponents();
    void keyChosen();
    QString currentSection() const;
    QString currentKey() const;

    QList<QPointer<QWidget>> windows_;
    QList<QPointer<QObject>> components_;
};
