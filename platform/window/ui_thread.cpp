/*
 * Recognises the application's thread and runs functions there for callers elsewhere.
 */
#include "platform/window/ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool IsUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || app->thread() == QThread::currentThread();
}

void RunOnUiThreadAndWait(const std::function<void()>& fn)
{
    // On the application's own thread this would deadlock, so RunOnUiThread checks IsUiThread
    // first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}
