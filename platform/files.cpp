// File names and existence tests over POSIX calls.
#include "platform/files.h"

#include "platform/fileio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// Starts with a 4096-byte buffer and doubles it each time getcwd reports ERANGE; any other failure
// gives the relative name "./fileName" instead.
std::string currentDirPath(std::string_view fileName) {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE)
            return "./" + std::string(fileName); // the folder was removed under us
        buf.resize(buf.size() * 2);
    }
    std::string path(buf.data());
    // The check stops the root folder "/" from giving "//fileName".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += fileName;
    return path;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a file counts and a dangling link does not.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool deleteFile(const std::string& path) {
    return fileio::remove(path) == 0;
}
