// The server's computations, taken off its event loop: a fixed number of workers run
// the jobs in the order they came, and at most `capacity` jobs wait. A job is told
// whether it may run: each job given to the queue is called exactly once, by a worker
// (true), or when the queue stops before a worker got to it (false), so that every
// request that waits for a computation is answered.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ComputationQueue {
public:
    using Job = std::function<void(bool run)>;

    ComputationQueue(size_t workers, size_t capacity);
    ~ComputationQueue();
    ComputationQueue(const ComputationQueue&) = delete;
    ComputationQueue& operator=(const ComputationQueue&) = delete;

    // False, and the job not taken, when `capacity` jobs wait already or the queue
    // stopped.
    bool Submit(Job job);

    // Lets the running jobs finish, calls the waiting ones with false, and takes no more.
    void Stop();

private:
    void Work();

    const size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<Job> m_waiting;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
