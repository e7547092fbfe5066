/*
 * Scripted dialogs, a hook waiter and a screen check for tests. Each ScriptedDialogs method takes
 * the front of its queue, so answers are used in the order the test pushed them. An empty queue
 * gives No or a cancel.
 */
#include "support/TestSupport.h"

#include <QImage>
#include <QScreen>

bool ScriptedDialogs::question(QWidget *, const QString &text)
{
    questions << text;
    if (questionAnswers.empty())
        return false;
    const bool a = questionAnswers.front();
    questionAnswers.pop_front();
    return a;
}

bool ScriptedDialogs::inputBox(QWidget *, const QString &, const QString &, QString &value)
{
    if (inputAnswers.empty())
        return false;
    value = inputAnswers.front();
    inputAnswers.pop_front();
    return true;
}

QStringList ScriptedDialogs::openFiles(QWidget *, const QString &, const QString &filter, bool)
{
    fileFilters << filter;
    if (fileAnswers.empty())
        return {};
    QStringList a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedDialogs::saveFile(QWidget *, const QString &, const QString &filter)
{
    fileFilters << filter;
    // An empty list at the front also cancels, and it stays queued.
    if (fileAnswers.empty() || fileAnswers.front().isEmpty())
        return {};
    // Only the first name of the queued list is used.
    QString a = fileAnswers.front().front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedDialogs::chooseFolder(QWidget *, const QString &)
{
    if (folderAnswers.empty())
        return {};
    QString a = folderAnswers.front();
    folderAnswers.pop_front();
    return a;
}


void HookLines::waitForLine()
{
    waitFor([this] { return !lines.isEmpty(); });
}

bool showsPicture(QWidget *w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage shot = w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
    int lit = 0;
    // Every fourth pixel in each direction is sampled: 320x240 gives 4800 samples, and more than
    // 20 of them must be brighter than gray 40.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            if (qGray(shot.pixel(x, y)) > 40)
                ++lit;
    return lit > 20;
}
