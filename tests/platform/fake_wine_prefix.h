// A Wine-prefix-shaped temporary folder (drive_c, dosdevices/c: -> ../drive_c),
// made the current prefix through WINEPREFIX for the test's lifetime.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

class FakeWinePrefix {
public:
    FakeWinePrefix()
    {
        std::filesystem::create_directories(m_dir.file("drive_c"));
        std::filesystem::create_directories(m_dir.file("dosdevices"));
        std::filesystem::create_directory_symlink("../drive_c", m_dir.file("dosdevices/c:"));
        setenv("WINEPREFIX", m_dir.path().c_str(), 1);
    }
    ~FakeWinePrefix() { unsetenv("WINEPREFIX"); }

    const std::string& path() const { return m_dir.path(); }
    // Writes a file below drive_c (e.g. "Soldat/Soldat.INI") and returns its Linux path.
    std::string writeOnC(const std::string& name, const std::string& bytes) const
    {
        return m_dir.write("drive_c/" + name, bytes);
    }
    std::string onC(const std::string& name) const { return m_dir.file("drive_c/" + name); }
    // Writes a file at the prefix's top (system.reg, user.reg).
    std::string write(const std::string& name, const std::string& bytes) const
    {
        return m_dir.write(name, bytes);
    }

private:
    TempDir m_dir;
};
