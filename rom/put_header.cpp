/*
 * Overwrites the 16 header bytes of an existing file in a single write, once checks have turned
 * away a missing or too short one.
 */
#include "rom/put_header.h"

#include <cerrno>
#include <memory>

#include "core/failure.h"

namespace ombrix {

void PutHeader(const std::string& path, const HeaderBytes& header, FileSystem& files) {
    std::unique_ptr<OpenFile> file = files.OpenIfExists(path, FileAccess::update);
    if (!file) {
        throw FileError::FromErrno(path, ENOENT);
    }
    // A file of exactly 16 bytes passes: the write then covers all of it.
    if (file->size() < headerSize) {
        throw FileError(file->path(), "Is " + std::to_string(file->size()) +
                                          " bytes long, shorter than a header: HEADER writes "
                                          "over the 16 bytes of one and never past its end");
    }
    file->WriteAt(signatureOffset, header);
    file->Close();
}

}  // namespace ombrix
