// A full disk without needing one: while a FullDisk lives, every write to a file whose path
// holds the given name fails with ENOSPC. Only files opened while it lives are seen by name.
#pragma once

#include "platform/fileio.h"

#include <cerrno>
#include <string>

class FullDisk : public FileOpObserver {
public:
    explicit FullDisk(std::string name = {}) : m_name(std::move(name)) { setFileOpObserver(this); }
    ~FullDisk() override { setFileOpObserver(nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    int beforeFileOp(FileOp op, const std::string& path) override {
        return op == FileOp::Write && path.find(m_name) != std::string::npos ? ENOSPC : 0;
    }

private:
    std::string m_name;
};
