#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rom/add_header.h"
#include "rom/expect_rom.h"
#include "rom/trim_rom.h"

namespace ombrix {

class FileSystem;
struct SavePlan;

// A file as a dry run sees it before or after a command: whether it is
// there, its size and its first 16 bytes (fewer for a shorter file).
struct FileGlimpse {
    bool exists = false;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> header;
};

// Nothing when the file cannot be read (the command then fails on it).
FileGlimpse Glimpse(const std::string& path, FileSystem& files);

// What a dry run says of a SAVE or CLEAN: "writes PATH: header 4E 45 ... ->
// 4E 45 ...", "--" standing for a byte past the end of the file.
std::string HeaderWriteText(const std::string& path, const FileGlimpse& before,
                            const FileGlimpse& after);

// What a dry run says of an IS.
std::string InfosheetWriteText(const std::string& path, const FileGlimpse& before,
                               const FileGlimpse& after);

// What a dry run says of an ADDHEADER: the header, the file the path leads
// to where that is another, and the size before and after.
std::string AddHeaderText(const std::string& path, const HeaderRewrite& added);

// What a dry run says of a REMOVEHEADER: the header, the file the path leads
// to where that is another, and the size before and after.
std::string RemoveHeaderText(const std::string& path, const HeaderRewrite& removed);

// What a dry run says of a RENAME: "renames FROM to TO", or "moves" to another folder.
std::string RenameText(const std::string& from, const std::string& to);
// What a dry run says of a TRIM: the file the path leads to where that is
// another, the size before and after, and how many bytes go.
std::string TrimText(const std::string& path, const RewrittenRom& trimmed);

// What a dry run says of an APPEND: as for TRIM, and the file the bytes come from.
std::string AppendText(const std::string& path, const std::string& cutPath,
                       const RewrittenRom& appended);

// What a dry run says of an EXPECT that found the file as expected.
std::string ExpectText(const std::string& path, const ExpectedRom& expected);

// For a SAVE: which of the PRG, CHR and mapper texts are empty and so written
// as 0 (a count with a size in bytes beside it is not); "" when none is.
std::string EmptyFieldsText(const SavePlan& plan);

// For a SAVE of an iNES panel: the NES 2.0 fields it drops, "drops PRGRAM
// 8192, MISC 1"; "" when it drops none.
std::string DroppedFieldsText(const SavePlan& plan);

}  // namespace ombrix
