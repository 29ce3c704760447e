// Temporary folders and whole-file helpers for the data-file tests.
#include "datafilestest.h"

#include <fstream>
#include <sstream>

namespace datafilestest {

// A file that cannot be opened gives no characters and reads as "".
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed ASSERT here ends only this helper; the calling test carries on.
    ASSERT_TRUE(out.good()) << path;
}

bool exists(const std::string& path) {
    // symlink_status does not follow the link, so a dangling link still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

void InTempFolder::SetUp() {
    setUpIn(std::filesystem::temp_directory_path());
}

void InTempFolder::setUpIn(const std::filesystem::path& base) {
    // m_dir keeps the folder's path for full() and dir() while m_work holds the folder until
    // TearDown resets it.
    m_work.emplace(base);
    m_dir = m_work->path();
}

void InTempFolder::TearDown() {
    m_work.reset();
}

} // namespace datafilestest
