// `fragora-stats serve`: the statistics as web pages and JSON over HTTP, read-only,
// until SIGTERM or an interrupt. HTTP itself is libmicrohttpd's: one event loop holds
// every connection, so a slow or idle client costs a socket and a bounded buffer, never
// a thread. Answers that need no database (the site's files, answers kept since the
// database last changed, revalidations) are given on the loop at once; the rest wait
// their turn for a worker and a database connection.
#pragma once

#include <chrono>
#include <string>

#include "web/connection_pool.h"
#include "web/routes.h"

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (the log's first line names it)
    // Computations at once, each on a database connection of its own, and how many
    // more may wait for one before a request is told to come back later.
    size_t connections = 4;
    size_t waitingComputations = 256;
    // Open connections from one client address, and from all; a connection beyond
    // either is answered 503.
    size_t maxConnections = 1024;
    size_t maxConnectionsPerAddress = 128;
    // A connection that sends nothing for this long is closed.
    std::chrono::seconds idleTimeout{10};
    // The bytes a connection may hold of its request's head.
    size_t requestHeadBytes = 32 * 1024;
    // How often the database's version is read, and so how soon kept answers make way
    // for the new ones after a change.
    std::chrono::milliseconds versionInterval{100};
    RouteLimits limits;
};

// Serves until stopped; the exit status: 0 after a stop, 1 when the address cannot be
// bound. Writes one line per request on standard error.
int RunWebServer(const ServeOptions& options, ConnectionPool::Opener open);
