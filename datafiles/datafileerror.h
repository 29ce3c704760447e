// A failed input/output step of a data-file pass, with the file it failed on. Its message and
// number are those of the input/output error (platform/ioerror.h), unchanged, so the program
// reports it as it always has; the content maker's tool names the file as well.
#pragma once

#include "platform/ioerror.h"

#include <string>
#include <utility>

class DataFileError : public InOutError {
public:
    DataFileError(int errorCode, std::string path) : InOutError(errorCode), path(std::move(path)) {}
    std::string path;
};

// Runs step; an InOutError it raises goes on as an DataFileError naming path.
template <class Step> decltype(auto) onDataFile(const std::string& path, Step&& step) {
    try {
        return step();
    } catch (const DataFileError&) {
        throw;
    } catch (const InOutError& e) {
        throw DataFileError(e.errorCode, path);
    }
}
