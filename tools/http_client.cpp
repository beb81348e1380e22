/*
 * Sends raw request bytes over a blocking loopback socket and splits what comes back into answers.
 * ReadMore alone reads the socket, adding to m_received and noting how the stream ended. Receive
 * cuts one answer off the front of that buffer and leaves the rest for the next call, so answers
 * come out in the order they arrived.
 */
#include "tools/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// The first of several equal names wins. An empty result can also mean an empty value; HasHeader
// tells the two apart.
std::string HttpResponse::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
}

bool HttpResponse::HasHeader(const std::string& name) const
{
    for (const auto& header : headers) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

LoopbackConnection::LoopbackConnection(int port, const std::string& source, int timeoutSeconds)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0) return;
    timeval timeout{timeoutSeconds, 0};
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // The port stays 0, so the system picks a free one.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(m_socket);
        // Marks the connection as failed for the other methods and keeps the destructor from
        // closing the descriptor again.
        m_socket = -1;
    }
}

LoopbackConnection::~LoopbackConnection()
{
    if (m_socket >= 0) ::close(m_socket);
}

bool LoopbackConnection::Send(const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE that would end the process.
        const ssize_t n =
            m_socket < 0 ? -1
                         : ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool LoopbackConnection::ReadMore()
{
    // Once ended, even by a timeout, the socket is not read again.
    if (m_socket < 0 || m_ended) return false;
    char buffer[16384];
    const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
    if (n <= 0) {
        // The end, a reset, or the timeout: nothing more comes either way, but only
        // the first two are the server's closing.
        m_ended = true;
        m_closed = n == 0 || errno == ECONNRESET;
        return false;
    }
    m_received.append(buffer, static_cast<size_t>(n));
    return true;
}

std::optional<HttpResponse> LoopbackConnection::Receive(bool head)
{
    size_t headEnd;
    while ((headEnd = m_received.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadMore()) return std::nullopt;
    }
    HttpResponse response;
    // Keeps the last header's line end, so each search for one below succeeds.
    const std::string lines = m_received.substr(0, headEnd + 2);
    if (lines.rfind("HTTP/1.", 0) != 0 || lines.size() < 12) return std::nullopt;
    // The status follows the nine characters of "HTTP/1.1 ".
    response.status = std::atoi(lines.c_str() + 9);
    for (size_t start = lines.find("\r\n") + 2; start < lines.size();) {
        const size_t end = lines.find("\r\n", start);
        const std::string line = lines.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t value = line.find_first_not_of(' ', colon + 1);
        response.headers.emplace_back(line.substr(0, colon),
                                      value == std::string::npos ? "" : line.substr(value));
    }
    m_received.erase(0, headEnd + 4);
    // Such answers may state a Content-Length although no body follows; waiting for it would last
    // until the timeout.
    const bool bodiless =
        head || response.status == 304 || response.status == 204 || response.status / 100 == 1;
    if (bodiless) return response;
    if (response.HasHeader("Content-Length")) {
        const size_t length = std::strtoull(response.Header("Content-Length").c_str(), nullptr, 10);
        while (m_received.size() < length) {
            if (!ReadMore()) return std::nullopt;
        }
        response.body = m_received.substr(0, length);
        // Bytes past the length belong to the next answer and stay buffered.
        m_received.erase(0, length);
        return response;
    }
    // No length: the body ends with the connection.
    while (ReadMore()) {
    }
    response.body.swap(m_received);
    return response;
}

std::string LoopbackConnection::ReceiveUntilClosed()
{
    while (ReadMore()) {
    }
    std::string received;
    received.swap(m_received);
    return received;
}

bool LoopbackConnection::ClosedByServer()
{
    // The bytes read here stay in m_received, where ReceiveUntilClosed can still fetch them.
    while (ReadMore()) {
    }
    return m_closed;
}

std::optional<HttpResponse> HttpGet(int port, const std::string& target,
                                    const std::vector<std::string>& headers, int timeoutSeconds)
{
    LoopbackConnection connection(port, "127.0.0.1", timeoutSeconds);
    // Asking the server to close lets a body without a length end there, not at the timeout.
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& header : headers) request += header + "\r\n";
    // The added line end makes the blank line that finishes the head. A failed connection also
    // shows here, as Send then returns false.
    if (!connection.Send(request + "\r\n")) return std::nullopt;
    return connection.Receive();
}
