#include "web/web_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "web/computation_queue.h"
#include "web/database_version.h"
#include "web/request_text.h"
#include "web/site_assets.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kText = "text/plain; charset=utf-8";

// One open connection: the address it comes from, and whether it was one too many
// when it came (then each of its requests is answered 503 and it is closed).
struct Visitor {
    std::string address;
    bool overLimit = false;
};

// One request, from its target to the log line.
struct Exchange {
    std::string target;  // as sent
    std::string method, version;
    Clock::time_point start = Clock::now();
    int status = 0;  // none: refused by the library before it was handled
    size_t bytes = 0;
    // Where the request is: its head read and judged, then (the library's next call)
    // answered, or suspended until a worker computed the answer.
    enum class Stage { Arrived, Accepted, Computing } stage = Stage::Arrived;
    std::optional<WebResponse> computed;
    DatabaseVersion::Tag tag;  // the version the computed answer was begun on
};

std::string AddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "-";
    if (address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    if (address && address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    return text;
}

class WebServer {
public:
    WebServer(const ServeOptions& options, ConnectionPool::Opener open)
        : m_options(options),
          m_pool(open, options.connections),
          m_routes(m_pool, options.limits),
          m_version(
              open, [this] { m_routes.ForgetAnswers(); }, options.versionInterval),
          m_computations(options.connections, options.waitingComputations)
    {
    }

    // Listens; the port bound, or 0 when the address cannot be bound.
    int Start();
    // Answers what is in work, then closes every connection.
    void Stop();

private:
    static void* BeginRequest(void* self, const char* uri, MHD_Connection* connection);
    static MHD_Result HandleRequest(void* self, MHD_Connection* connection, const char* url,
                                    const char* method, const char* version, const char* uploadData,
                                    size_t* uploadDataSize, void** exchange);
    static void EndRequest(void* self, MHD_Connection* connection, void** exchange,
                           MHD_RequestTerminationCode why);
    static void ConnectionChanged(void* self, MHD_Connection* connection, void** visitor,
                                  MHD_ConnectionNotificationCode change);

    MHD_Result Handle(MHD_Connection* connection, Exchange& exchange);
    std::optional<WebResponse> Refusal(MHD_Connection* connection, const Exchange& exchange);
    MHD_Result Send(MHD_Connection* connection, Exchange& exchange, const WebResponse& answer,
                    const DatabaseVersion::Tag* tag, bool close = false);
    void Compute(MHD_Connection* connection, Exchange& exchange, WebRequest request);

    const ServeOptions m_options;
    ConnectionPool m_pool;
    StatisticsRoutes m_routes;
    DatabaseVersion m_version;
    ComputationQueue m_computations;
    MHD_Daemon* m_daemon = nullptr;

    std::mutex m_visitorsMutex;
    std::map<std::string, size_t> m_connectionsByAddress;
    size_t m_connections = 0;
    std::atomic<size_t> m_suspended{0};
};

// Every response says the same about what the browser may do with it: nothing but
// this server's own style sheet and script, no framing, no sniffing; and it asks again
// (cheaply, by its version) before it shows a page it keeps.
void AddSecurityHeaders(MHD_Response* response)
{
    MHD_add_response_header(response, "Content-Security-Policy",
                            "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                            "base-uri 'none'; form-action 'self'");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "X-Frame-Options", "DENY");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "Cache-Control", "no-cache");
}

std::string HeaderValue(MHD_Connection* connection, const char* name)
{
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// The site's own files change only with the program: their version is their content.
DatabaseVersion::Tag AssetTag(const std::string& body)
{
    return {FormatString("\"file-%zx\"", std::hash<std::string>()(body)).str(), ""};
}

// Whether the browser's copy, named by its tag or its date, is the current one.
bool StillCurrent(MHD_Connection* connection, const DatabaseVersion::Tag& tag)
{
    const std::string match = HeaderValue(connection, "If-None-Match");
    if (!match.empty())
        // Any tag of the list, weak (W/"...") or not; the quotes keep one tag from
        // matching within another.
        return match == "*" || match.find(tag.etag) != std::string::npos;
    // The date as this server wrote it: browsers send it back as they got it.
    return !tag.lastModified.empty() &&
           HeaderValue(connection, "If-Modified-Since") == tag.lastModified;
}

int WebServer::Start()
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(m_options.port);
    if (getaddrinfo(m_options.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return 0;
    const bool ipv6 = found->ai_family == AF_INET6;
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);

    // Connections past the limits are still accepted, to be told so (503); only a flood
    // far past them is turned away unanswered. Each needs a descriptor.
    const unsigned int hardTotal = static_cast<unsigned int>(m_options.maxConnections + 64);
    const unsigned int hardPerAddress =
        static_cast<unsigned int>(m_options.maxConnectionsPerAddress + 16);
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < hardTotal + 64 &&
        files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, hardTotal + 64);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO |
                               MHD_ALLOW_SUSPEND_RESUME | (ipv6 ? MHD_USE_IPv6 : 0);
    // clang-format off
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &WebServer::HandleRequest, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, static_cast<unsigned int>(SOMAXCONN),
        MHD_OPTION_CONNECTION_LIMIT, hardTotal,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, hardPerAddress,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(m_options.idleTimeout.count()),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, m_options.requestHeadBytes,
        // NOTE: the library's strict mode answers a request without Host with its own
        // head sent twice; the Host is checked here instead.
        MHD_OPTION_STRICT_FOR_CLIENT, 0,
        MHD_OPTION_URI_LOG_CALLBACK, &WebServer::BeginRequest, this,
        MHD_OPTION_NOTIFY_COMPLETED, &WebServer::EndRequest, this,
        MHD_OPTION_NOTIFY_CONNECTION, &WebServer::ConnectionChanged, this,
        MHD_OPTION_END);
    // clang-format on
    if (!m_daemon) return 0;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

void WebServer::Stop()
{
    m_computations.Stop();
    // The library refuses to stop with a connection still suspended: the answers of the
    // stopped computations are let out first (each is on its way already).
    for (int i = 0; i < 500 && m_suspended > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_daemon) MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

void WebServer::ConnectionChanged(void* self, MHD_Connection* connection, void** visitor,
                                  MHD_ConnectionNotificationCode change)
{
    WebServer& server = *static_cast<WebServer*>(self);
    std::lock_guard lock(server.m_visitorsMutex);
    if (change == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        auto* added = new Visitor{AddressText(info ? info->client_addr : nullptr)};
        const size_t fromThere = ++server.m_connectionsByAddress[added->address];
        added->overLimit = ++server.m_connections > server.m_options.maxConnections ||
                           fromThere > server.m_options.maxConnectionsPerAddress;
        *visitor = added;
        return;
    }
    auto* gone = static_cast<Visitor*>(*visitor);
    if (!gone) return;
    --server.m_connections;
    if (--server.m_connectionsByAddress[gone->address] == 0)
        server.m_connectionsByAddress.erase(gone->address);
    delete gone;
    *visitor = nullptr;
}

void* WebServer::BeginRequest(void*, const char* uri, MHD_Connection*)
{
    auto* exchange = new Exchange;
    exchange->target = uri ? uri : "";
    return exchange;
}

void WebServer::EndRequest(void*, MHD_Connection* connection, void** context,
                           MHD_RequestTerminationCode)
{
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) return;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    const auto* visitor = info ? static_cast<const Visitor*>(info->socket_context) : nullptr;
    const std::string took =
        exchange->status
            ? FormatString(
                  "%.1f ms",
                  std::chrono::duration<double, std::milli>(Clock::now() - exchange->start).count())
                  .str()
            : "-";
    // A request the library refused itself was never seen whole: "-" for what is unknown.
    const auto shown = [](const std::string& text) {
        return text.empty() ? std::string("-") : LogEscaped(text);
    };
    std::fprintf(stderr, "%s \"%s %s %s\" %s %zu %s\n", visitor ? visitor->address.c_str() : "-",
                 shown(exchange->method).c_str(), shown(exchange->target).c_str(),
                 shown(exchange->version).c_str(),
                 exchange->status ? std::to_string(exchange->status).c_str() : "-", exchange->bytes,
                 took.c_str());
    delete exchange;
    *context = nullptr;
}

MHD_Result WebServer::HandleRequest(void* self, MHD_Connection* connection, const char*,
                                    const char* method, const char* version, const char*, size_t*,
                                    void** context)
{
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) return MHD_NO;
    WebServer& server = *static_cast<WebServer*>(self);
    switch (exchange->stage) {
        case Exchange::Stage::Arrived:
            // The head alone: a refusal is answered now, before the library reads a
            // body, which also makes it close the connection after the answer. Anything
            // else is answered at the next call, which keeps the connection open.
            exchange->method = method ? method : "";
            exchange->version = version ? version : "";
            if (const std::optional<WebResponse> refused = server.Refusal(connection, *exchange))
                return server.Send(connection, *exchange, *refused, nullptr, true);
            exchange->stage = Exchange::Stage::Accepted;
            return MHD_YES;
        case Exchange::Stage::Accepted:
            return server.Handle(connection, *exchange);
        case Exchange::Stage::Computing:
            // Called again once the worker resumed the connection.
            if (!exchange->computed) return MHD_YES;
            --server.m_suspended;
            const bool ok = exchange->computed->status == 200;
            return server.Send(connection, *exchange, *exchange->computed,
                               ok ? &exchange->tag : nullptr);
    }
    return MHD_NO;
}

// What the request is refused with before anything reads it, if it is refused.
std::optional<WebResponse> WebServer::Refusal(MHD_Connection* connection, const Exchange& exchange)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    const auto* visitor = info ? static_cast<const Visitor*>(info->socket_context) : nullptr;
    if (visitor && visitor->overLimit)
        return WebResponse{503, kText,
                           "Too many connections are open; close some and try again in a "
                           "moment.\n"};
    if (exchange.version == MHD_HTTP_VERSION_1_1 &&
        !MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST))
        return WebResponse{400, kText, "An HTTP/1.1 request names its Host.\n"};
    if (exchange.method != "GET" && exchange.method != "HEAD")
        return WebResponse{405, kText, "Only GET and HEAD are answered here.\n"};
    // Nothing here reads a body: the request is refused before it is read, and its
    // connection closed, so that its bytes are never taken for a request of their own.
    const std::string length = HeaderValue(connection, "Content-Length");
    if (!HeaderValue(connection, "Transfer-Encoding").empty() || (!length.empty() && length != "0"))
        return WebResponse{413, kText, "A request here has no body.\n"};
    return std::nullopt;
}

MHD_Result WebServer::Handle(MHD_Connection* connection, Exchange& exchange)
{
    std::optional<WebRequest> request = RequestFromTarget(exchange.target);
    if (!request)
        return Send(connection, exchange,
                    {400, kText, "The address is no path of UTF-8 text without NUL.\n"}, nullptr);

    // A browser that has the current version is told so without a body; a tag is
    // only given with a 200, and one version's answers do not change.
    if (const SiteAsset* asset = FindSiteAsset(request->path)) {
        const DatabaseVersion::Tag fileTag = AssetTag(asset->body);
        if (StillCurrent(connection, fileTag))
            return Send(connection, exchange, {304, "", ""}, &fileTag);
        return Send(connection, exchange, {200, asset->contentType, asset->body}, &fileTag);
    }
    const DatabaseVersion::Tag tag = m_version.Current();
    if (StillCurrent(connection, tag)) return Send(connection, exchange, {304, "", ""}, &tag);
    if (std::optional<WebResponse> kept = m_routes.Kept(*request))
        return Send(connection, exchange, *kept, kept->status == 200 ? &tag : nullptr);
    Compute(connection, exchange, std::move(*request));
    return MHD_YES;
}

void WebServer::Compute(MHD_Connection* connection, Exchange& exchange, WebRequest request)
{
    exchange.stage = Exchange::Stage::Computing;
    exchange.tag = m_version.Current();
    ++m_suspended;
    MHD_suspend_connection(connection);
    const auto queued = Clock::now();
    const auto finish = [connection, &exchange](WebResponse answer) {
        exchange.computed = std::move(answer);
        MHD_resume_connection(connection);
    };
    const bool taken =
        m_computations.Submit([this, queued, finish, request = std::move(request)](bool run) {
            // A request that waited longer than a connection may be waited for is told to
            // come back, as one that found every connection busy is.
            if (!run || Clock::now() - queued > m_options.limits.connectionWait)
                return finish({503, kText, "The server is busy; try again in a moment.\n"});
            finish(m_routes.Answer(request));
        });
    if (!taken) finish({503, kText, "The server is busy; try again in a moment.\n"});
}

MHD_Result WebServer::Send(MHD_Connection* connection, Exchange& exchange,
                           const WebResponse& answer, const DatabaseVersion::Tag* tag, bool close)
{
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    AddSecurityHeaders(response);
    if (!answer.contentType.empty())
        MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    if (tag) {
        MHD_add_response_header(response, "ETag", tag->etag.c_str());
        if (!tag->lastModified.empty())
            MHD_add_response_header(response, "Last-Modified", tag->lastModified.c_str());
    }
    if (answer.status == 405) MHD_add_response_header(response, "Allow", "GET, HEAD");
    if (close) MHD_add_response_header(response, "Connection", "close");
    exchange.status = answer.status;
    exchange.bytes = answer.body.size();
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned int>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
}

}  // namespace

int RunWebServer(const ServeOptions& options, ConnectionPool::Opener open)
{
    // The stop signals are taken by a thread of their own; no other thread sees them,
    // and the library's own threads are started with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away while its answer is sent must not end the server.
    std::signal(SIGPIPE, SIG_IGN);

    WebServer server(options, std::move(open));
    const int port = server.Start();
    if (port == 0) {
        std::fprintf(stderr, "fragora-stats: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
        return 1;
    }
    std::fprintf(stderr, "fragora-stats: serving on http://%s:%d/ (stop with Ctrl-C)\n",
                 options.host.c_str(), port);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    std::fprintf(stderr, "fragora-stats: stopped\n");
    return 0;
}
