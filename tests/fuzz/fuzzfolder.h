// A private working folder for the data-file fuzz targets: the data files are named relative to
// the working directory, so each run moves into a temporary folder of its own, made once and
// removed when the process ends.
#pragma once

#include "tests/support/tempdir.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fuzzfolder {

// Moves into the private folder for one run and back out afterwards: libFuzzer writes its
// corpus under paths relative to the directory it was started in.
class Inside {
public:
    Inside() : m_back(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_back < 0 || chdir(folder().c_str()) != 0)
            std::abort();
    }
    ~Inside() {
        if (fchdir(m_back) != 0)
            std::abort();
        close(m_back);
    }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

private:
    // Made on the first run and removed, with what the last run left in it, when the process
    // exits.
    static const std::string& folder() {
        static const TempDir dir;
        static const std::string path = dir.path();
        return path;
    }
    int m_back;
};

inline void write(const char* name, const uint8_t* data, size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string read(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace fuzzfolder
