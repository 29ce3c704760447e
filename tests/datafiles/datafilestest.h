// Shared by the data-file tests: a fixture that runs each test inside a fresh temporary folder
// (the data files are always named relative to the working directory) and restores the working
// directory afterwards, plus small whole-file helpers.
#pragma once

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace datafilestest {

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path); // anything at path, a dangling link included

class InTempFolder : public ::testing::Test {
public:
    // The full path of name inside the folder, as the program's messages show it.
    std::string full(const std::string& name) const { return m_dir.string() + "/" + name; }
    const std::filesystem::path& dir() const { return m_dir; }

protected:
    void SetUp() override;
    // The same in a fresh folder under base.
    void setUpIn(const std::filesystem::path& base);
    void TearDown() override;

private:
    std::optional<TempWorkDir> m_work;
    std::filesystem::path m_dir;
};

} // namespace datafilestest
