#pragma once
#include "common/Application.h"
#include "common/DialogService.h"
#include "support/LogicSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>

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


// Catches what reaches the program-wide exception hook, as "Sender: message"
// lines, for as long as it lives; waitForLine() turns the event loop until one
// came (or 30 s passed).
class HookLines
{
public:
    HookLines()
    {
        Application::setExceptionHandler(
            [this](const QString &sender, const QString &what) { lines << sender + QStringLiteral(": ") + what; });
    }
    ~HookLines() { Application::setExceptionHandler({}); }
    HookLines(const HookLines &) = delete;
    HookLines &operator=(const HookLines &) = delete;

    void waitForLine();

    QStringList lines;
};

// A mouse click through the application, as a real click: a handler that
// throws is caught by the program-wide hook.
inline void click(QWidget *widget)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// How many widgets inside `window` (itself not counted) have an X window of
// their own.
inline int nativeWidgetsIn(QWidget *window)
{
    int count = 0;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->internalWinId())
            ++count;
    return count;
}

// True when the part of the screen that `w` covers shows more than a black
// picture, as the user sees it there (read from the screen, so that a check
// makes no widget native).
bool showsPicture(QWidget *w);
