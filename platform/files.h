// File names and existence tests. Every data file is named relative to the current working
// directory at the moment it is used; nothing here changes the directory.
#pragma once

#include <string>
#include <string_view>

// The current working directory, read now, a "/" and fileName.
std::string CurrentDirPath(std::string_view fileName);
// True for an existing file that is not a folder.
bool FileExists(const std::string& path);
// Deletes the file; false when it could not be deleted.
bool DeleteFile(const std::string& path);
