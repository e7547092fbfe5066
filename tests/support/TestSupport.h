#pragma once
#include "common/DialogService.h"
#include "support/LogicSupport.h"

#include <QStringList>
#include <deque>

// Dialog answers scripted by the test; everything shown is recorded.
class ScriptedDialogs : public DialogService
{
public:
    ScriptedDialogs() { DialogService::install(this); }
    ~ScriptedDialogs() override { DialogService::install(nullptr); }

    QStringList messages;                 // texts of message boxes, in order
    QStringList questions;                // texts of questions
    std::deque<bool> questionAnswers;     // default: No
    std::deque<QStringList> fileAnswers;  // default: cancelled
    std::deque<QString> folderAnswers;    // default: cancelled
    std::deque<QString> inputAnswers;     // default: cancelled
    QStringList fileFilters;              // filters the open dialogs were given

    void message(QWidget *, const QString &text) override { messages << text; }
    bool question(QWidget *, const QString &text) override;
    bool inputBox(QWidget *, const QString &, const QString &, QString &value) override;
    QStringList openFiles(QWidget *, const QString &, const QString &filter, bool) override;
    QString saveFile(QWidget *, const QString &, const QString &filter) override;
    QString chooseFolder(QWidget *, const QString &) override;
};

