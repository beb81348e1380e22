// fragora-stats serve against the clients that a server facing the internet meets:
// slow ones, greedy ones, ones that smuggle a request in a body, pipeline, leave out the
// Host, send bytes that are no text, or come in crowds. Every client is on the loopback
// interface; one from an address of 127.0.0.0/8 of its own where addresses matter.
#include <gtest/gtest.h>

#include <QThread>
#include <memory>
#include <vector>

#include "support/test_database.h"
#include "web/serve_process.h"

namespace {

// A client that is not waited for in vain: a refusal or an answer comes within this.
constexpr int kPatienceSeconds = 10;

std::string Request(const std::string& target, const std::string& extraHeaders = "")
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extraHeaders + "\r\n";
}

class WebServerClients : public testing::Test {
protected:
    WebServerClients()
    {
        m_database.InsertKills({
            {20240301, 100000, "Ann", "Bob", "Gun"},
            {20240301, 100100, "Bob", "Ann", "Knife"},
            {20240302, 100200, "Jos\xE9", "Ann", "Gun"},
        });
        m_database.folder().write("Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\nDB_USER=admin\r\n");
    }

    std::unique_ptr<ServeProcess> Serve(const QStringList& serveArguments = {})
    {
        return std::make_unique<ServeProcess>(QStringList{}, m_database.folder().path(),
                                              serveArguments);
    }

    TestDatabase m_database;
};

// Slow clients hold a socket each, never a thread: with 200 of them in the middle of
// their request's head, another visitor is answered, and so are they once they finish.
TEST_F(WebServerClients, SlowHeadersHoldUpNobody)
{
    const auto server = Serve();
    std::vector<std::unique_ptr<LoopbackConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        // Four addresses, 50 from each, within the limit per address.
        const std::string source = "127.0.0." + std::to_string(10 + i % 4);
        slow.push_back(
            std::make_unique<LoopbackConnection>(server->port(), source, kPatienceSeconds));
        ASSERT_TRUE(slow.back()->Connected()) << i;
        ASSERT_TRUE(slow.back()->Send("GET /api/nicks HTTP/1.1\r\nHost: x\r\nX-Slow: 1\r\n"));
    }
    for (auto& connection : slow) ASSERT_TRUE(connection->Send("X-Slower: 2\r\n"));

    const auto answer = HttpGet(server->port(), "/api/players", {}, kPatienceSeconds);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    for (size_t i = 0; i < slow.size(); ++i) {
        ASSERT_TRUE(slow[i]->Send("\r\n"));
        const auto late = slow[i]->Receive();
        ASSERT_TRUE(late) << i;
        EXPECT_EQ(late->status, 200) << i;
        EXPECT_NE(late->body.find("\"Ann\""), std::string::npos) << i;
    }
}

// A request's head has a bounded room whatever the number or size of its headers: past
// it the request is refused and its connection closed, and the server's memory stays
// small however many clients try at once.
TEST_F(WebServerClients, ManyHeadersAreRefusedInBoundedMemory)
{
    const auto server = Serve();
    std::vector<std::unique_ptr<LoopbackConnection>> greedy;
    for (int i = 0; i < 8; ++i) {
        greedy.push_back(
            std::make_unique<LoopbackConnection>(server->port(), "127.0.0.20", kPatienceSeconds));
        greedy.back()->Send("GET / HTTP/1.1\r\nHost: x\r\n");
    }
    // 4 MB of short headers each, sent until the server stops taking them.
    std::string headers;
    for (int i = 0; i < 1000; ++i) headers += "X-H" + std::to_string(i) + ": a\r\n";
    std::vector<bool> sending(greedy.size(), true);
    for (int round = 0; round < 300; ++round) {
        for (size_t i = 0; i < greedy.size(); ++i) {
            if (sending[i]) sending[i] = greedy[i]->Send(headers);
        }
    }
    const long long resident = server->ResidentBytes();
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, 100LL * 1024 * 1024);
    for (size_t i = 0; i < greedy.size(); ++i) {
        SCOPED_TRACE(i);
        // Refused with 431 (or 400) if the refusal was read before the reset, and closed.
        if (const auto refusal = greedy[i]->Receive()) {
            EXPECT_TRUE(refusal->status == 431 || refusal->status == 400) << refusal->status;
        }
        EXPECT_TRUE(greedy[i]->ClosedByServer());
    }
    const auto after = server->Get("/api/nicks");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

// A request that is refused for its body is answered and its connection closed: the
// body, which here holds a request of its own, is never answered as one.
TEST_F(WebServerClients, ARefusedRequestsBodyIsNeverTakenForARequest)
{
    const auto server = Serve();
    const std::string smuggled = "GET /api/nicks HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string chunked = "24\r\n" + smuggled + "\r\n0\r\n\r\n";
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {Request("/", "Content-Length: 36\r\n") + smuggled, 413},
        {Request("/", "Content-Length: 36\r\nConnection: keep-alive\r\n") + smuggled, 413},
        {Request("/", "Transfer-Encoding: chunked\r\n") + chunked, 413},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 36\r\n\r\n" + smuggled, 405},
        {"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked, 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        LoopbackConnection connection(server->port(), "127.0.0.1", kPatienceSeconds);
        ASSERT_TRUE(connection.Send(c.request));
        const auto refusal = connection.Receive();
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->status, c.status);
        EXPECT_EQ(refusal->Header("Connection"), "close");
        EXPECT_EQ(connection.ReceiveUntilClosed(), "");
        EXPECT_TRUE(connection.ClosedByServer());
    }
    EXPECT_EQ(server->Log().find("\"GET /api/nicks"), std::string::npos);
}

// Requests sent one after another without waiting are answered in their order, the
// ones computed and the ones answered at once alike.
TEST_F(WebServerClients, PipelinedRequestsAreAnsweredInOrder)
{
    const auto server = Serve();
    const std::vector<std::pair<std::string, std::string>> asked = {
        {"/api/players?min-kills=0", "\"nick\": \"Ann\""},
        {"/style.css", "table"},
        {"/player/ann", "<h1>Ann</h1>"},
        {"/api/nicks?victims-of=ann", "\"Bob\""},
        {"/nothing", "There is no page"},
        {"/api/players?min-kills=0", "\"nick\": \"Ann\""},
    };
    std::string requests;
    for (const auto& [target, part] : asked) requests += Request(target);
    LoopbackConnection connection(server->port(), "127.0.0.1", kPatienceSeconds);
    ASSERT_TRUE(connection.Send(requests));
    for (const auto& [target, part] : asked) {
        SCOPED_TRACE(target);
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, target == "/nothing" ? 404 : 200);
        EXPECT_NE(answer->body.find(part), std::string::npos);
    }
}

// What the protocol itself asks of a request: a Host in HTTP/1.1; ranges, which these
// answers do not offer, are ignored.
TEST_F(WebServerClients, HostIsRequiredAndRangesAreIgnored)
{
    const auto server = Serve();
    const auto exchange = [&](const std::string& request) {
        LoopbackConnection connection(server->port(), "127.0.0.1", kPatienceSeconds);
        connection.Send(request);
        return connection.Receive();
    };
    LoopbackConnection connection(server->port(), "127.0.0.1", kPatienceSeconds);
    connection.Send("GET /api/nicks HTTP/1.1\r\n\r\n");
    const auto noHost = connection.Receive();
    ASSERT_TRUE(noHost);
    EXPECT_EQ(noHost->status, 400);
    EXPECT_NE(noHost->Header("Content-Security-Policy"), "");
    // One answer, and the connection closed after it.
    EXPECT_EQ(connection.ReceiveUntilClosed(), "");
    const auto oldClient = exchange("GET /api/nicks HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(oldClient);
    EXPECT_EQ(oldClient->status, 200);

    const auto whole = server->Get("/api/nicks");
    for (const char* range : {"Range: bytes=0-9", "Range: bytes=-5", "Range: bytes=5-2"}) {
        SCOPED_TRACE(range);
        const auto ranged = server->Get("/api/nicks", {range});
        ASSERT_TRUE(ranged);
        EXPECT_EQ(ranged->status, 200);
        EXPECT_FALSE(ranged->HasHeader("Content-Range"));
        EXPECT_EQ(ranged->body, whole->body);
    }
}

// A nickname or parameter that is no UTF-8 text, or holds a NUL, asks nothing: it is a
// bad request (or names no page), never a failure of the server, and the bytes are
// never sent back.
TEST_F(WebServerClients, NulAndInvalidUtf8AreRefusedWithoutEcho)
{
    const auto server = Serve();
    for (const char* target :
         {"/player/a%00b", "/player/%FF%FE", "/player/Jos%E9", "/player/%C0%AF",
          "/player/%ED%A0%80", "/versus/Ann/%F5%80%80%80", "/api/weapons?winner=%C3",
          "/api/trend?winner=Ann%00", "/api/nicks?victims-of=%80", "/?sort=%FF", "/%FF"}) {
        SCOPED_TRACE(target);
        const auto answer = server->Get(target);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->status == 400 || answer->status == 404) << answer->status;
        for (const char byte : answer->body) {
            const auto value = static_cast<unsigned char>(byte);
            EXPECT_TRUE(value != 0 && value != 0xFF && value != 0xFE && value != 0xE9 &&
                        value != 0xC0 && value != 0xF5)
                << static_cast<int>(value);
        }
    }
    EXPECT_EQ(server->Get("/player/Jos%C3%A9")->status, 200);
}

// The log is read in a terminal: no byte of a request reaches it as a control byte.
TEST_F(WebServerClients, TheRequestLogEscapesEveryControlByte)
{
    const auto server = Serve();
    for (const std::string& request :
         {std::string("GET /\x1b[2J\x07 HTTP/1.1\r\nHost: x\r\n\r\n"),
          std::string("G\x1b]0;title\x07T / HTTP/1.1\r\nHost: x\r\n\r\n"),
          std::string("GET /?x=\x7f\x9b HTTP/1.1\x1b\r\nHost: x\r\n\r\n"),
          std::string("GET /a\rb HTTP/1.1\r\nHost: x\r\n\r\n"),
          std::string("GET /%1B%07 HTTP/1.1\r\nHost: x\r\n\r\n")}) {
        LoopbackConnection connection(server->port(), "127.0.0.1", kPatienceSeconds);
        connection.Send(request);
        connection.Receive();
    }
    // The last one proves the log was written through; it holds only escaped bytes.
    ASSERT_EQ(server->Get("/api/nicks")->status, 200);
    std::string log;
    for (int wait = 0; wait < 50 && log.find("/api/nicks") == std::string::npos; ++wait)
        log = server->Log();
    ASSERT_NE(log.find("\"GET /api/nicks HTTP/1.1\" 200"), std::string::npos) << log;
    EXPECT_NE(log.find("\"GET /%1B%07 HTTP/1.1\" 404"), std::string::npos) << log;
    for (const char byte : log) {
        const auto value = static_cast<unsigned char>(byte);
        EXPECT_TRUE(byte == '\n' || (value >= 0x20 && value < 0x7F)) << static_cast<int>(value);
    }
}

// Connections beyond the limit of one address, or of all, are told so (503) and closed;
// other addresses, and everyone once the crowd is gone, are answered as before.
TEST_F(WebServerClients, ConnectionsBeyondTheLimitsAreAnswered503)
{
    const auto server = Serve({"--max-connections", "12", "--max-connections-per-address", "4"});
    const auto askFrom = [&](const std::string& source) {
        LoopbackConnection connection(server->port(), source, kPatienceSeconds);
        connection.Send(Request("/api/nicks", "Connection: close\r\n"));
        auto answer = connection.Receive();
        if (answer && answer->status == 503) {
            EXPECT_TRUE(connection.ClosedByServer());
        }
        return answer;
    };
    std::vector<std::unique_ptr<LoopbackConnection>> idle;
    // The server takes connections in the order they come, so each one asked from
    // later finds these counted.
    const auto openIdle = [&](const std::string& source, int count) {
        for (int i = 0; i < count; ++i) {
            idle.push_back(
                std::make_unique<LoopbackConnection>(server->port(), source, kPatienceSeconds));
            ASSERT_TRUE(idle.back()->Connected());
        }
    };

    openIdle("127.0.0.30", 4);
    const auto fifth = askFrom("127.0.0.30");
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->status, 503);
    EXPECT_NE(fifth->body.find("Too many connections"), std::string::npos);
    EXPECT_EQ(askFrom("127.0.0.31")->status, 200);

    openIdle("127.0.0.32", 4);
    openIdle("127.0.0.33", 4);
    const auto thirteenth = askFrom("127.0.0.34");
    ASSERT_TRUE(thirteenth);
    EXPECT_EQ(thirteenth->status, 503);

    idle.clear();
    bool answered = false;
    for (int wait = 0; wait < 50 && !answered; ++wait) {
        answered = askFrom("127.0.0.30")->status == 200;
        if (!answered) QThread::msleep(100);
    }
    EXPECT_TRUE(answered);
}

}  // namespace
