#pragma once
#include "common/ProcessJob.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

// An encoder stand-in: a shell script that gets the output file (the run's
// last argument) as $1.
class ScriptJob : public ProcessJob
{
public:
    ScriptJob(QString script, QObject *parent) : ProcessJob(999, parent), m_script(std::move(script)) {}
    QCoro::Task<ProcessOutcome> run(QString, QStringList args) override
    {
        QStringList shell;
        shell << "-c" << m_script << "sh" << args.last();
        co_return co_await ProcessJob::run("/bin/sh", shell);
    }

private:
    QString m_script;
};
