// The tests' one kind of temporary folder: a fresh folder, under the system's temporary folder
// ($TMPDIR, else /tmp) or under a folder the test names, removed with everything in it when the
// object goes; small helpers to write and read whole files in it; a scoped change of the working
// directory (the data files are named relative to it); and the two together.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
    // A fresh folder inside base. Throws when it cannot be made.
    explicit TempDir(const std::filesystem::path& base) {
        std::string pattern = (base / "sovel-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(),
                                    "cannot make a folder like " + pattern);
        // The path as the working directory reports it once a test has moved in.
        m_path = std::filesystem::canonical(pattern).string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Where to put folders that many runs write and read quickly: /dev/shm (in memory) when it
    // is there and writable, otherwise the system's temporary folder.
    static std::filesystem::path inMemoryBase() {
        if (std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0)
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    std::string path(const std::string& name = {}) const {
        return name.empty() ? m_path : m_path + "/" + name;
    }
    // Writes bytes as the whole file name (a path relative to the folder); throws on failure.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + path(name));
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::string m_path;
};

// Makes dir the working directory until the end of the scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() {
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path m_old;
};

// A fresh temporary folder that is the working directory while the object lives; the old
// working directory comes back before the folder is removed.
class TempWorkDir {
public:
    TempWorkDir() : m_cwd(m_dir.path()) {}
    explicit TempWorkDir(const std::filesystem::path& base) : m_dir(base), m_cwd(m_dir.path()) {}

    const TempDir& dir() const { return m_dir; }
    std::string path(const std::string& name = {}) const { return m_dir.path(name); }

private:
    TempDir m_dir; // made first, removed last
    ScopedCwd m_cwd;
};
