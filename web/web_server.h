// `fragora-stats serve`: the statistics as web pages and JSON over HTTP, read-only,
// until SIGTERM or an interrupt. HTTP itself is cpp-httplib's.
#pragma once

#include <string>

#include "web/connection_pool.h"
#include "web/routes.h"

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (the log's first line names it)
    // Requests in work at once, and database connections they share.
    size_t threads = 16;
    size_t connections = 4;
    RouteLimits limits;
};

// Serves until stopped; the exit status: 0 after a stop, 1 when the address cannot be
// bound. Writes one line per request on standard error.
int RunWebServer(const ServeOptions& options, ConnectionPool::Opener open);
