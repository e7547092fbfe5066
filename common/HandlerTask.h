#pragma once
#include "common/Application.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

// A handler that starts a job returns its task; the caller does not wait for
// it. A task dropped as it is would keep a thrown exception where nobody reads
// it, and whatever the handler holds (a busy flag, disabled buttons) would stay
// held. startHandler() runs the task to its end in a small coroutine of its
// own, reports an exception through the program-wide hook as the hook does for
// slots (the owner's class and the message), and then calls `release`, however
// the task ended, while `owner` is still there.
void startHandler(QObject *owner, QCoro::Task<> task, std::function<void()> release = {});
