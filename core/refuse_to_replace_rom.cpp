/*
 * Guards a path about to be overwritten: it reads the start of the file there and throws at the
 * first sign of a ROM. The signature is tested first, then the name, then the content, so the
 * error gives the first reason that holds.
 */
#include "core/refuse_to_replace_rom.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/failure.h"
#include "core/ines_signature.h"
#include "core/text_ops.h"

namespace ombrix {
namespace {

// Enough of the start of any ROM to reach its data, and little to read.
constexpr std::size_t lookedAt = 64 * 1024;

bool HasRomName(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.size() >= 4 && UpperCaseText(name.substr(name.size() - 4)) == ".NES";
}

}  // namespace

void RefuseToReplaceRom(FileSystem& files, const std::string& path, const std::string& writer) {
    std::unique_ptr<OpenFile> file = files.OpenIfExists(path, FileAccess::read);
    if (!file) {
        return;
    }
    std::vector<std::uint8_t> start(lookedAt);
    // Cut to the bytes read, or the buffer's own zeros would make a short text file look binary.
    start.resize(file->ReadAt(0, start));
    file->Close();
    std::string never = ", which " + writer + " never replaces";
    if (StartsWithInesSignature(start)) {
        throw FileError(path, "Is an iNES ROM" + never);
    }
    if (HasRomName(path)) {
        throw FileError(path, "Has the name of a ROM (.nes)" + never);
    }
    if (std::find(start.begin(), start.end(), std::uint8_t{0}) != start.end()) {
        throw FileError(path, "Holds binary data, as a ROM does" + never);
    }
}

}  // namespace ombrix
