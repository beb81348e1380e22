// A small HTTP/1.1 client for the server on this machine, for the web server's tests and
// its benchmark: a request is bytes as written, so that a test can send what no
// browser would, and an answer is read by its Content-Length, so that answers sent one
// after another on one connection are told apart. Any address of 127.0.0.0/8 is this
// machine's, so one process can be many clients, each from an address of its own.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of a header (its name in any letter case); empty when there is none.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class LoopbackConnection {
public:
    // Connects to 127.0.0.1:port from `source`. Every read waits at most `timeoutSeconds`.
    explicit LoopbackConnection(int port, const std::string& source = "127.0.0.1",
                                int timeoutSeconds = 30);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    bool Connected() const { return m_socket >= 0; }
    // False when not all of it could be sent (the server closed the connection).
    bool Send(const std::string& bytes);
    // The next answer; `head` for the answer to a HEAD, which has no body. Nothing when
    // the server closed or went quiet before a whole answer came.
    std::optional<HttpResponse> Receive(bool head = false);
    // Every byte not read yet, until the server closes (or goes quiet).
    std::string ReceiveUntilClosed();
    // Whether the server closes the connection (within the timeout), after any bytes
    // not yet read.
    bool ClosedByServer();

private:
    bool ReadMore();

    int m_socket = -1;
    std::string m_received;
    bool m_ended = false;
    bool m_closed = false;
};

// One GET on a connection of its own, with `headers` ("Name: value" lines) added.
std::optional<HttpResponse> HttpGet(int port, const std::string& target,
                                    const std::vector<std::string>& headers = {},
                                    int timeoutSeconds = 30);
