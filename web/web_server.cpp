#include "web/web_server.h"

#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/text_string.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every response says the same about what the browser may do with it: nothing but
// this server's own style sheet and script, no framing, no sniffing.
httplib::Headers SecurityHeaders()
{
    return {
        {"Content-Security-Policy",
         "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; "
         "form-action 'self'"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-cache"},
    };
}

// When the request's handling began, for the log line; none for a request that the
// library refused before it was handled (a malformed or oversized one).
thread_local std::optional<Clock::time_point> t_requestStart;

void LogRequest(const httplib::Request& request, const httplib::Response& response)
{
    const std::string took =
        t_requestStart
            ? FormatString(
                  "%.1f ms",
                  std::chrono::duration<double, std::milli>(Clock::now() - *t_requestStart).count())
                  .str()
            : "-";
    t_requestStart.reset();
    std::string target;
    // The log is read in a terminal: a control character of the URL is shown escaped.
    for (char ch : request.target) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F || ch == '"')
            target += "%" + std::to_string(static_cast<unsigned char>(ch));
        else
            target += ch;
    }
    std::fprintf(stderr, "%s \"%s %s %s\" %d %zu %s\n",
                 request.remote_addr.empty() ? "-" : request.remote_addr.c_str(),
                 request.method.c_str(), target.c_str(), request.version.c_str(), response.status,
                 response.body.size(), took.c_str());
}

WebRequest ToWebRequest(const httplib::Request& request)
{
    WebRequest web;
    web.path = request.path;
    web.target = request.target;
    // httplib keeps the parameters sorted by name; for refusing a doubled one the
    // order does not matter.
    for (const auto& [name, value] : request.params) web.parameters.emplace_back(name, value);
    return web;
}

}  // namespace

int RunWebServer(const ServeOptions& options, ConnectionPool::Opener open)
{
    // The stop signals are taken by a thread of their own, which stops the server; no
    // other thread sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ConnectionPool pool(std::move(open), options.connections);
    StatisticsRoutes routes(pool, options.limits);
    httplib::Server server;
    const size_t threads = options.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_default_headers(SecurityHeaders());
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(2);
    server.set_logger(LogRequest);
    server.set_pre_routing_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            t_requestStart = Clock::now();
            if (request.method != "GET" && request.method != "HEAD") {
                response.status = 405;
                response.set_header("Allow", "GET, HEAD");
                response.set_content("Only GET and HEAD are answered here.\n",
                                     "text/plain; charset=utf-8");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Refused before the library would read (or skip) a body that nothing here reads.
            if (request.has_header("Transfer-Encoding") ||
                (request.has_header("Content-Length") &&
                 request.get_header_value("Content-Length") != "0")) {
                response.status = 413;
                response.set_header("Connection", "close");
                response.set_content("A request here has no body.\n", "text/plain; charset=utf-8");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                    std::exception_ptr) {
        response.status = 500;
        response.set_content("The server failed on this request.\n", "text/plain; charset=utf-8");
    });
    server.Get(R"([\s\S]*)",
               [&routes](const httplib::Request& request, httplib::Response& response) {
                   const WebResponse answer = routes.Answer(ToWebRequest(request));
                   response.status = answer.status;
                   response.set_content(answer.body, answer.contentType.c_str());
               });

    // The library's listening socket, to give it a longer queue of connections than the
    // library's own five: a crowd of clients arriving at once would otherwise have their
    // connections dropped and retried a second later. SO_REUSEPORT, which the library
    // sets, is left out: a second server on the same port must fail, not share it.
    int listening = -1;
    server.set_socket_options([&listening](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });

    int port = options.port;
    const bool bound = port == 0 ? (port = server.bind_to_any_port(options.host)) > 0
                                 : server.bind_to_port(options.host, port);
    if (!bound) {
        std::fprintf(stderr, "fragora-stats: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
        return 1;
    }
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    std::fprintf(stderr, "fragora-stats: serving on http://%s:%d/ (stop with Ctrl-C)\n",
                 options.host.c_str(), port);
    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.listen_after_bind();
    // Stopped by a signal, or the server ended by itself: the stopper is woken either way.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "fragora-stats: stopped\n");
    return 0;
}
