#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;

// A window that shows a list of lines (errors of a batch, results of a
// run): a message across the top and a read-only memo below it. F4 closes
// it, Ctrl+Del removes the caret's line from the memo. Shown on its own and
// modally; TMsgModalListForm is the same window among the child windows.
class TMsgListForm : public QWidget {
    Q_OBJECT
public:
    explicit TMsgListForm(QWidget* parent = nullptr);

    // Shows the text in a list window placed relative to the owner. A modal
    // list returns after the user closed it and the window is gone (result
    // none); otherwise the result is the child window that stays open.
    static QWidget* ShowMessageList(const QString& caption, const QString& message,
                                    const QString& text, bool modal, QWidget* owner);

    // The owner's window the placement counts from: its child window frame
    // or its top-level window; none for the main window itself.
    static QWidget* PlacementOwner(QWidget* owner);
    // Keeps a window in normal state inside an area (coordinates relative
    // to the area's top left corner).
    static QRect KeepInside(QRect rect, const QSize& area);

    // An empty message hides the label and lets the memo fill the window.
    void SetMessage(const QString& message);
    void SetText(const QString& text);
    void DeleteCaretLine();
    // Closes the window, or the child window frame it sits in.
    void CloseForm();

    QLabel* lbMessage;
    QPlainTextEdit* edMemo;

signals:
    void closed();

protected:
    // For windows built on this one: prepare = false leaves the translation
    // to the derived window, which has its own name by then.
    TMsgListForm(QWidget* parent, bool prepare);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool handleKey(QKeyEvent* event);
};
