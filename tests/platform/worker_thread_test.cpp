/*
 * Checks that AfxBeginThread runs a procedure on another thread and reports false for a null one.
 */
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

struct Work {
    std::promise<std::thread::id> ranOn;
};

unsigned RecordThread(void* param)
{
    // A second run would throw here, because a promise accepts one value.
    static_cast<Work*>(param)->ranOn.set_value(std::this_thread::get_id());
    return 0;
}

}  // namespace

TEST(WorkerThread, RunsTheProcedureOnceOnAnotherThread)
{
    Work work;
    auto ranOn = work.ranOn.get_future();
    ASSERT_TRUE(AfxBeginThread(RecordThread, &work));
    EXPECT_NE(ranOn.get(), std::this_thread::get_id());
}

TEST(WorkerThread, NoProcedureStartsNothing)
{
    EXPECT_FALSE(AfxBeginThread(nullptr, nullptr));
}
