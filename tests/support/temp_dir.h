// A temporary folder that is removed with everything in it when the test ends.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's Linux path, without a trailing slash.
    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes to a file below the folder (folders on the way are made) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The whole content of a file; empty when it cannot be read.
    static std::string read(const std::string& path);

private:
    std::string m_path;
};
