// `fragora-stats serve` as a process of its own, for the web server's tests: started on
// a free port of 127.0.0.1 with a program folder of its own, stopped with SIGTERM at the
// end (which must end it cleanly).
#pragma once

#include <QProcess>
#include <QStringList>
#include <string>

#include "tools/http_client.h"

// The program's environment with `programDir` as its folder.
QProcessEnvironment ProgramEnvironment(const std::string& programDir);

class ServeProcess {
public:
    // `arguments` come before the command (the database); `serveArguments` after it.
    ServeProcess(const QStringList& arguments, const std::string& programDir,
                 const QStringList& serveArguments = {});
    ~ServeProcess();

    std::optional<HttpResponse> Get(const std::string& target,
                                    const std::vector<std::string>& headers = {})
    {
        return HttpGet(m_port, target, headers);
    }
    int port() const { return m_port; }
    // What the server wrote on standard error so far.
    std::string Log();
    // The server's resident memory now, in bytes.
    long long ResidentBytes() const;

private:
    QProcess m_process;
    int m_port = 0;
    std::string m_log;
};
