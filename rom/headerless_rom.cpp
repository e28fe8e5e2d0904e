/*
 * Keeps Save and Clean Header from writing over game data in a file that has no header. The guess
 * needs only a report's signature and size; RefuseHeaderless reads the file for it unless the
 * caller already knows the reason, and an empty reason means go ahead.
 */
#include "rom/headerless_rom.h"

#include <filesystem>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/prompts.h"

namespace ombrix {

std::string HeaderlessGuess(const HeaderReport& report) {
    // An empty file needs its own test, since 0 is a multiple of 8192 too. 40960 bytes are five
    // units; with a header they would be 40976.
    if (report.signatureIntact || report.fileSize == 0 || report.fileSize % chrRomUnit != 0) {
        return "";
    }
    return "probably: no \"NES\" 1A signature, and its " + std::to_string(report.fileSize) +
           " bytes are whole 8 KiB units, as a ROM's data alone is";
}

std::string HeaderlessRefusal(const std::string& path, const std::string& why) {
    return "Nothing written: " + std::filesystem::path(path).filename().string() +
           " has no header (" + why +
           "). Save and Clean Header would write one over the first 16 bytes of its game data; "
           "File, Check Folder with \"Give headerless ROMs a header\" gives it one.";
}

bool RefuseHeaderless(const std::string& path, const std::string& known, Prompts& prompts,
                      FileSystem& files) {
    // A known reason is used as given, without opening the file.
    std::string why = known;
    if (why.empty()) {
        try {
            HeaderBytes header{};
            FileHandle file = FileHandle::OpenForReading(path, files);
            file.ReadAt(signatureOffset, header);
            file.Close();
            why = HeaderlessGuess(DescribeHeader(header, file.size()));
        } catch (const FileError&) {
            return false;  // the write that follows says why it cannot be made
        }
    }
    if (why.empty()) {
        return false;
    }
    prompts.ShowMessage(HeaderlessRefusal(path, why), "No Header", MessageIcon::critical,
                        MessageButtons::ok);
    return true;
}

}  // namespace ombrix
