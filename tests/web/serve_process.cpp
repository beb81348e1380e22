/*
 * Runs the stats program as a child process and finds its port by reading its standard error. The
 * constructor returns once the port is announced or the wait fails; what was read stays in m_log,
 * to which Log() adds. The destructor asks the process to end and expects exit code 0.
 */
#include "web/serve_process.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <fstream>

QProcessEnvironment ProgramEnvironment(const std::string& programDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FRAGORA_PROGRAM_DIR", QString::fromStdString(programDir));
    return environment;
}

ServeProcess::ServeProcess(const QStringList& arguments, const std::string& programDir,
                           const QStringList& serveArguments)
{
    m_process.setProcessEnvironment(ProgramEnvironment(programDir));
    m_process.setReadChannel(QProcess::StandardError);
    m_process.start(FRAGORA_STATS_PROGRAM,
                    arguments + QStringList{"serve", "--listen", "127.0.0.1:0"} + serveArguments);
    const QRegularExpression serving("serving on http://127\\.0\\.0\\.1:(\\d+)/");
    // The announcement may arrive in pieces, so the whole log is searched after each read; ten
    // seconds of silence leave the port 0.
    while (m_port == 0 && m_process.waitForReadyRead(10000)) {
        m_log += m_process.readAllStandardError().toStdString();
        const auto match = serving.match(QString::fromStdString(m_log));
        if (match.hasMatch()) m_port = match.captured(1).toInt();
    }
    EXPECT_NE(m_port, 0) << m_log;
}

ServeProcess::~ServeProcess()
{
    m_process.terminate();
    EXPECT_TRUE(m_process.waitForFinished(10000));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
}

std::string ServeProcess::Log()
{
    m_process.waitForReadyRead(200);
    return m_log += m_process.readAllStandardError().toStdString();
}

long long ServeProcess::ResidentBytes() const
{
    std::ifstream status("/proc/" + std::to_string(m_process.processId()) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The value follows the six characters of the label, in kB: 2048 becomes 2097152 bytes.
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return -1;
}
