// Sets or removes an environment variable for the object's lifetime.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// The constructor saves the current value before changing it and the destructor puts it back, so
// objects for the same name must end in reverse order of creation.
class EnvironmentVariable {
public:
    // nullopt removes the variable.
    EnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : m_name(std::move(name))
    {
        // Copied at once, because the change made by Set may invalidate the pointer from getenv.
        if (const char* previous = std::getenv(m_name.c_str())) m_previous = previous;
        Set(value);
    }
    ~EnvironmentVariable() { Set(m_previous); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) const
    {
        if (value) {
            setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

    std::string m_name;
    std::optional<std::string> m_previous;
};
