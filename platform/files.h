// File names and existence tests. Every data file is named relative to the current working
// directory at the moment it is used; nothing here changes the directory.
#pragma once

#include <string>
#include <string_view>

// The current working directory, read now, a "/" and fileName.
std::string currentDirPath(std::string_view fileName);
// True for an existing file that is not a folder.
bool fileExists(const std::string& path);
// Deletes the file; false when it could not be deleted.
bool deleteFile(const std::string& path);
