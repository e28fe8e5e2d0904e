#include "check/fix_script_files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "check/rom_paths.h"
#include "core/failure.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/replace_whole.h"
#include "script/run_script.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

// "fix.crs", then "fix-2.crs", "fix-3.crs" for a script of several parts.
std::string PartPath(const std::string& path, std::size_t part) {
    if (part == 0) {
        return path;
    }
    fs::path name(path);
    std::string suffix = "-" + std::to_string(part + 1);
    return (name.parent_path() / (name.stem().string() + suffix + name.extension().string()))
        .string();
}

std::vector<std::string> StaleParts(const std::string& path, std::size_t parts) {
    std::vector<std::string> stale;
    std::error_code error;
    for (std::size_t part = parts; fs::exists(fs::symlink_status(PartPath(path, part), error));
         ++part) {
        stale.push_back(PartPath(path, part));
    }
    return stale;
}

// Replaces an older file whole, so that a failure or a kill leaves it as it
// was or the new script whole, never a cut or a mix.
void WriteScriptFile(const std::string& path, const std::string& text, FileSystem& fileSystem) {
    if (std::unique_ptr<OpenFile> old = fileSystem.OpenIfExists(path, FileAccess::read)) {
        FileHandle file(std::move(old));
        std::array<std::uint8_t, inesSignature.size()> start{};
        std::size_t read = file.ReadAt(signatureOffset, start);
        file.Close();
        if (StartsWithInesSignature(std::span(start).first(read))) {
            throw FileError(path, "Is an iNES ROM, which a fix script never replaces");
        }
    }
    ReplaceWhole(fileSystem, path, text);
}

}  // namespace

FixScriptFiles WriteFixScriptFiles(const std::string& path, const std::vector<CheckedRom>& roms,
                                   const GameDatabase& database, FileSystem& fileSystem) {
    std::vector<CheckedRom> toFix;
    for (const CheckedRom& rom : roms) {
        if (rom.toFix) {
            toFix.push_back({AbsolutePath(rom.path), rom.result, rom.toFix});
        }
    }
    std::string name = fs::path(database.path()).filename().string();
    if (!database.date().empty()) {
        name += " (" + database.date() + ")";
    }
    FixScriptFiles files;
    files.script = WriteFixScript(toFix, name, maxScriptEntries, NewCheckId());
    files.stale = StaleParts(path, files.script.parts.size());
    if (!files.stale.empty()) {
        return files;
    }
    try {
        for (std::size_t part = 0; part < files.script.parts.size(); ++part) {
            WriteScriptFile(PartPath(path, part), files.script.parts[part], fileSystem);
            files.written.push_back(PartPath(path, part));
        }
    } catch (const FileError& failure) {
        files.failure = failure.text();
    }
    return files;
}

}  // namespace ombrix
