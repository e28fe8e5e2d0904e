/*
 * Builds a FileError whose reason is the system's text for an errno value.
 */
#include "core/failure.h"

#include <cstring>

namespace ombrix {

FileError FileError::FromErrno(const std::string& path, int errorNumber) {
    return FileError(path, std::strerror(errorNumber), errorNumber);
}

}  // namespace ombrix
