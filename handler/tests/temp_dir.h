/*
 * Throws from the constructor if no directory can be made, and deletes the directory tree in the
 * destructor, so each object owns exactly one directory for its lifetime.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

/// A fresh directory under the system's temporary directory, removed with its content.

namespace quistor_testing
{

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quistor-test-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so `pattern` then holds the created path.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    // Copies would remove the same directory twice.
    TempDir(const TempDir &) = delete;
    TempDir & operator=(const TempDir &) = delete;

    const std::string & path() const { return _path; }
    std::string file(const std::string & name) const { return _path + "/" + name; }

private:
    std::string _path;
};

}
