// A failed input/output step of a data-file pass, with the file it failed on. Its message and
// number are those of the input/output error (platform/ioerror.h), unchanged, so the program
// reports it as it always has; the content maker's tool names the file as well.
#pragma once

#include "platform/ioerror.h"

#include <string>
#include <utility>

class EDataFileError : public EInOutError {
public:
    EDataFileError(int errorCode, std::string path)
        : EInOutError(errorCode), Path(std::move(path)) {}
    std::string Path;
};

// Runs step; an EInOutError it raises goes on as an EDataFileError naming path.
template <class Step> decltype(auto) OnDataFile(const std::string& path, Step&& step) {
    try {
        return step();
    } catch (const EDataFileError&) {
        throw;
    } catch (const EInOutError& e) {
        throw EDataFileError(e.ErrorCode, path);
    }
}
