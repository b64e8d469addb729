/*
 * Records every prompt before answering it, and takes each answer from the front of that prompt's
 * queue, with a fixed answer when the queue is empty. clear empties every record and queue and
 * drops the choice callback, so one prompter can serve several steps of a test.
 */
#include "ScriptedPrompter.h"

int ScriptedPrompter::showMessage(const QString& text, const QString& caption, int flags)
{
    boxes.append({text, caption, flags});
    return answers.isEmpty() ? quietAnswer(flags) : answers.dequeue();
}

bool ScriptedPrompter::askLogin(const QString& alias, QString& user, QString& password)
{
    logins << alias;
    // No answer queued means a cancelled login; user and password are left as they were.
    if (loginAnswers.isEmpty())
        return false;
    auto a = loginAnswers.dequeue();
    user = a.first;
    password = a.second;
    return true;
}

FileDialogResult ScriptedPrompter::chooseFiles(const FileDialogRequest& request)
{
    fileRequests << request;
    return fileAnswers.isEmpty() ? FileDialogResult{} : fileAnswers.dequeue();
}

QObject* ScriptedPrompter::showMessageList(const QString& caption, const QString& message,
                                           const QString& text, bool modal, QObject*)
{
    lists.append({caption, message, text, modal});
    return nullptr;
}

int ScriptedPrompter::askChoice(const QString& text, const QString& caption, const QStringList&,
                                int defaultButton)
{
    choices.append({text, caption, defaultButton});
    // The callback runs before the answer is taken, so it can still queue one.
    if (onChoice)
        onChoice();
    return choiceAnswers.isEmpty() ? defaultButton : choiceAnswers.dequeue();
}

void ScriptedPrompter::clear()
{
    choices.clear();
    onChoice = nullptr;
    choiceAnswers.clear();
    boxes.clear();
    answers.clear();
    fileRequests.clear();
    fileAnswers.clear();
    logins.clear();
    loginAnswers.clear();
    lists.clear();
}

QStringList ScriptedPrompter::captions() const
{
    QStringList out;
    for (const Box& b : boxes)
        out << b.caption;
    return out;
}
