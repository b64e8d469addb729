#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SearchTarget;
class TEdPersistent;

// The find dialog: one modeless window for the whole program, created at
// start-up and shown by a query window with the text to start with, the
// search options, its editor and its TEdPersistent. It searches the editor
// of the window that showed it last and keeps that window's search history.
class TEdFindDlg : public QDialog {
    Q_OBJECT
public:
    explicit TEdFindDlg(QWidget* parent = nullptr);
    ~TEdFindDlg() override;

    // The program's dialog; made on first use where start-up made none.
    static TEdFindDlg* Instance();
    // The program's dialog if there is one, without making it.
    static TEdFindDlg* Existing();

    // Shows the dialog for a window's editor and history.
    void ShowDialog(const QString& initialText, quint16 options, SearchTarget* editor,
                    TEdPersistent* persistent);
    // A window going away: when the dialog works for it, the history is
    // written back and the dialog closes, so it never searches an editor
    // that is gone.
    void Detach(TEdPersistent* persistent);

    // The option set the controls show (without the always-added bit).
    quint16 Options() const;
    SearchTarget* Editor() const { return editor_; }
    TEdPersistent* Persistent() const { return persistent_; }

    QLabel* lbTextToFind;
    QComboBox* FindHistoryBox;
    QGroupBox* gbOptions;
    QCheckBox* chkbxCaseSensitive;
    QCheckBox* chkbxRegularExpressions;
    QCheckBox* chkbxWholeWords;
    QGroupBox* gbDirection;
    QRadioButton* rbForward;
    QRadioButton* rbBackward;
    QPushButton* btOK;
    QPushButton* btCancel;

public slots:
    void btOKClick();
    // Cancel, Esc and the close box.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindHistoryBoxChange();
    // Hands the history box's list back to the window's history file and
    // lets the editor hide its selection again.
    void finishSession();
    QStringList historyItems() const;

    QString initialText_;
    quint16 options_ = 0;
    SearchTarget* editor_ = nullptr;
    TEdPersistent* persistent_ = nullptr;
};
