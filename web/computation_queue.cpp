/*
 * Hands jobs from Submit to worker threads through one deque guarded by the mutex, running each
 * job outside the lock so that a slow one holds up neither Submit nor the other workers.
 */
#include "web/computation_queue.h"

ComputationQueue::ComputationQueue(size_t workers, size_t capacity) : m_capacity(capacity)
{
    for (size_t i = 0; i < workers; ++i) m_workers.emplace_back([this] { Work(); });
}

ComputationQueue::~ComputationQueue()
{
    Stop();
}

bool ComputationQueue::Submit(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_waiting.size() >= m_capacity) return false;
        m_waiting.push_back(std::move(job));
    }
    m_added.notify_one();
    return true;
}

void ComputationQueue::Stop()
{
    std::deque<Job> refused;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Taken out under the lock, so a job goes either to a worker or to the refusal below,
        // never to both.
        refused.swap(m_waiting);
    }
    m_added.notify_all();
    for (Job& job : refused) job(false);
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) worker.join();
    }
}

void ComputationQueue::Work()
{
    while (true) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_added.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            // Woken with nothing waiting means the queue is stopping, so the worker ends.
            if (m_waiting.empty()) return;
            job = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        job(true);
    }
}
