// Answers kept until the database changes. The ranking over all time reads every
// player's counts, which takes seconds on a large database; a clan's database changes
// a few times an hour, when an import commits, and between those every visitor gets the
// same answer. The cache is emptied as soon as a request's connection reports a change,
// and an answer computed from before that change is never stored after it.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

template <class Answer>
class AnswerCache {
public:
    // The bytes of all answers kept stay below `capacity`; the least recently used go.
    explicit AnswerCache(size_t capacity) : m_capacity(capacity) {}

    // Taken before an answer is computed, and given back with it to Store.
    std::uint64_t Generation()
    {
        std::lock_guard lock(m_mutex);
        return m_generation;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_entries.clear();
        m_order.clear();
        m_bytes = 0;
    }

    std::optional<Answer> Find(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(key);
        if (found == m_entries.end()) return std::nullopt;
        m_order.splice(m_order.begin(), m_order, found->second.place);
        return found->second.answer;
    }

    // Keeps the answer unless the cache was cleared since `generation` was taken.
    void Store(const std::string& key, std::uint64_t generation, const Answer& answer, size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation || bytes > m_capacity || m_entries.count(key)) return;
        while (m_bytes + bytes > m_capacity) {
            const auto oldest = m_entries.find(m_order.back());
            m_bytes -= oldest->second.bytes;
            m_entries.erase(oldest);
            m_order.pop_back();
        }
        m_order.push_front(key);
        m_entries.emplace(key, Entry{answer, bytes, m_order.begin()});
        m_bytes += bytes;
    }

private:
    struct Entry {
        Answer answer;
        size_t bytes;
        std::list<std::string>::iterator place;
    };

    const size_t m_capacity;
    std::mutex m_mutex;
    std::uint64_t m_generation = 0;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_order;  // most recently used first
    size_t m_bytes = 0;
};
