#pragma once
#include "session/Prompter.h"

#include <QList>
#include <QMessageBox>
#include <QStringList>

class QFileDialog;

// The Prompter of the windows: message boxes, the login question, the
// common file dialogs and the message list windows.
class WidgetPrompter : public Prompter {
public:
    // What a box with the given style flags shows: its answers in button
    // order, the answer of the default button, the answer Esc gives (0: Esc
    // does nothing) and the icon.
    struct BoxLayout {
        QList<int> answers;
        int defaultAnswer = Mb::IdOk;
        int escapeAnswer = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    static BoxLayout layoutFor(int flags);
    // Text, caption and width of a box: long words may wrap, a text that
    // points at a column is fixed-pitch, the caption fits.
    static void prepareBox(QMessageBox& box, const QString& text, const QString& caption);
    static QMessageBox::StandardButton buttonFor(int answer);
    static int answerFor(QMessageBox::StandardButton button);

    // "Description|*.a;*.b|..." as Qt's name filters, one per pair.
    static QStringList nameFilters(const QString& filter);
    // Adds the row of recent files to a file dialog (none: nothing added).
    static void addRecentFiles(QFileDialog& dialog, const QStringList& files);

    int showMessage(const QString& text, const QString& caption, int flags) override;
    bool askLogin(const QString& alias, QString& user, QString& password) override;
    FileDialogResult chooseFiles(const FileDialogRequest& request) override;
    QObject* showMessageList(const QString& caption, const QString& message, const QString& text,
                             bool modal, QObject* owner) override;
    int askChoice(const QString& text, const QString& caption, const QStringList& buttons,
                  int defaultButton) override;
};
