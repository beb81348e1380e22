/*
 * Hands copies of proc and param to a detached thread; what param points to must outlive it.
 */
#include "platform/worker_thread.h"

#include <system_error>
#include <thread>

bool AfxBeginThread(unsigned (*proc)(void*), void* param)
{
    if (!proc) return false;
    try {
        std::thread([proc, param] { proc(param); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
