#pragma once
#include "session/ProgressSink.h"
#include "session/Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// A Prompter for tests: answers from queues and records every call, so a
// test can assert exactly which boxes appeared with which texts.
class ScriptedPrompter : public Prompter {
public:
    struct Box {
        QString text;
        QString caption;
        int flags = 0;
    };
    struct ListShown {
        QString caption;
        QString message;
        QString text;
        bool modal = false;
    };

    QList<Box> boxes;
    QQueue<int> answers;             // empty: the quiet answer of the flags
    QList<FileDialogRequest> fileRequests;
    QQueue<FileDialogResult> fileAnswers; // empty: cancelled
    QStringList logins;              // aliases a login was asked for
    QQueue<QPair<QString, QString>> loginAnswers; // empty: cancelled
    QList<ListShown> lists;
    QList<Box> choices;              // askChoice calls (flags: default button)
    QQueue<int> choiceAnswers;       // empty: the default button
    std::function<void()> onChoice;  // runs when a choice is asked

    int showMessage(const QString& text, const QString& caption, int flags) override;
    bool askLogin(const QString& alias, QString& user, QString& password) override;
    FileDialogResult chooseFiles(const FileDialogRequest& request) override;
    QObject* showMessageList(const QString& caption, const QString& message, const QString& text,
                             bool modal, QObject* owner) override;

    int askChoice(const QString& text, const QString& caption, const QStringList& buttons,
                  int defaultButton) override;

    void clear();
    QStringList captions() const;
};

// Records what the progress window was told.
class RecordingProgress : public ProgressSink {
public:
    QStringList calls;
    int maximum = 0;
    int position = 0;
    bool visible = false;
    void setCaption(const QString& c) override { calls << "caption:" + c; }
    void setLabel(const QString& t) override { calls << "label:" + t; }
    void setInfo(const QString& t) override { calls << "info:" + t; }
    void setMaximum(int m) override { maximum = m; }
    void setProgress(int v) override { position = v; }
    void show() override { visible = true; calls << "show"; }
    void hide() override { visible = false; calls << "hide"; }
    void statementBusy(const QString& t) override { calls << "busy:" + t; }
    void statementDone() override { calls << "done"; }

    // Cancel as a user presses it at a known point: every ask is counted,
    // and from ask cancelAfter + 1 on the answer is yes (-1: never).
    int cancelAfter = -1;
    int asks = 0;
    bool cancelRequested() override
    {
        ++asks;
        if (cancelAfter >= 0 && asks > cancelAfter)
            requestCancel();
        return ProgressSink::cancelRequested();
    }
};
