#pragma once
#include "session/Prompter.h"

#include <QString>

// The Prompter of quarlo-cli. Boxes that only inform are printed to standard
// error as "Caption: text". A question (a box with more than an OK button, or
// one with buttons of its own) gets its default button's answer, as
// a quiet box would, unless asking is allowed and standard input is a
// terminal. Logins take the password from a file, QUARLO_PASSWORD or the
// terminal, never from the command line.
class ConsolePrompter : public Prompter {
public:
    struct Options {
        bool ask = false;          // --ask: questions go to the terminal
        QString passwordFile;      // absolute path, empty when not given
    };
    explicit ConsolePrompter(Options options);

    int showMessage(const QString& text, const QString& caption, int flags) override;
    int askChoice(const QString& text, const QString& caption, const QStringList& buttons,
                  int defaultButton) override;
    bool askLogin(const QString& alias, QString& user, QString& password) override;
    FileDialogResult chooseFiles(const FileDialogRequest& request) override;
    QObject* showMessageList(const QString& caption, const QString& message, const QString& text,
                             bool modal, QObject* owner) override;

    // True when a box already put this text on standard error, so a failure
    // that was reported there is not printed twice.
    bool reported(const QString& text) const;

private:
    int choose(const QString& text, const QString& caption, const QStringList& labels, int defaultIndex);
    bool readPassword(const QString& alias, QString& user, QString& password);

    Options options_;
    QString lastBoxText_;
};
