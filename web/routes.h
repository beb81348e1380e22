// What the server answers: each route reads like a command of fragora-stats: it
// parses its parameters, asks the statistics core on a pooled connection and renders
// the answer. A wrong parameter is the client's fault (400), a database that is away
// or a question that takes too long the server's (503).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "web/answer_cache.h"
#include "web/connection_pool.h"

struct WebRequest {
    std::string path;    // decoded
    std::string target;  // as sent, with the query
    // The query's parameters, decoded, in their order.
    std::vector<std::pair<std::string, std::string>> parameters;
};

struct WebResponse {
    int status = 200;
    std::string contentType;
    std::string body;
};

struct RouteLimits {
    // How long a request may wait for a free connection, and may compute.
    std::chrono::milliseconds connectionWait{5000};
    std::chrono::milliseconds computeTime{10000};
    // The bytes of answers kept until the database changes.
    size_t cacheBytes = 32 * 1024 * 1024;
};

class StatisticsRoutes {
public:
    StatisticsRoutes(ConnectionPool& pool, RouteLimits limits)
        : m_pool(pool), m_limits(limits), m_cache(limits.cacheBytes)
    {
    }

    // The answer for a GET (or HEAD) of any path.
    WebResponse Answer(const WebRequest& request);

    // The answer to the same target kept since the database last changed, if any.
    std::optional<WebResponse> Kept(const WebRequest& request);

    // Drops the kept answers: the database changed.
    void ForgetAnswers() { m_cache.Clear(); }

private:
    ConnectionPool& m_pool;
    RouteLimits m_limits;
    AnswerCache<WebResponse> m_cache;
};
