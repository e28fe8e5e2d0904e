#include "script/undo_script.h"

#include <filesystem>
#include <optional>

#include "core/failure.h"
#include "core/file_lock.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "core/ines_signature.h"
#include "rom/expect_rom.h"
#include "script/part_head.h"
#include "script/rename_entry.h"
#include "script/run_script.h"
#include "script/script_lines.h"
#include "script/script_parts.h"

namespace ombrix {
namespace {

// Why a write cannot be taken back by the words a script has; "" when it can.
std::string WhyNot(const PlannedWrite& write) {
    if (!write.existed) {
        return "made by " + write.entry + "; remove it to take it back";
    }
    if (write.sizeBefore < headerSize && write.kind != PlannedWrite::Kind::renamed) {
        return "was " + std::to_string(write.sizeBefore) + " bytes long, shorter than a header, " +
               "before " + write.entry + "; no script word makes a file shorter";
    }
    if (write.after.size() < headerSize) {
        return write.entry + " leaves it shorter than a header, which no EXPECT can bind";
    }
    if (write.kind == PlannedWrite::Kind::headerRemoved && StartsWithInesSignature(write.after)) {
        return write.entry + " leaves it starting with a header again, which ADDHEADER refuses";
    }
    return "";
}

// A write that leaves the file as it was needs no undo.
bool ChangesNothing(const PlannedWrite& write) {
    return write.kind == PlannedWrite::Kind::inPlace && write.before == write.after &&
           write.sizeBefore == write.sizeAfter;
}

// The entries that take back `write`; nothing when a path cannot be spelled.
std::optional<std::vector<std::string>> Block(const PlannedWrite& write) {
    std::optional<std::string> expect =
        EntryLine("EXPECT " + write.path + " " + HexBytes(write.after) + " " +
                  Crc32Text(write.dataCrc32After));
    std::optional<std::string> header =
        EntryLine("HEADER " + write.path + " " + HexBytes(write.before));
    std::optional<std::string> add = EntryLine("ADDHEADER " + write.path);
    std::optional<std::string> remove = EntryLine("REMOVEHEADER " + write.path);
    std::optional<std::string> back = RenameLine(write.path, write.renamedFrom);
    if (!expect || !header || !add || !remove ||
        (write.kind == PlannedWrite::Kind::renamed && !back)) {
        return std::nullopt;
    }
    // "entry 4, SAVE a.nes" as a remark, which a comma would end.
    std::string entry = write.entry;
    if (std::size_t comma = entry.find(", "); comma != std::string::npos) {
        entry.replace(comma, 2, ": ");
    }
    std::vector<std::string> lines{RemarkLine("takes back " + entry), *expect};
    switch (write.kind) {
        case PlannedWrite::Kind::inPlace:
            lines.push_back(*header);
            break;
        case PlannedWrite::Kind::headerAdded:
            lines.push_back(*remove);
            break;
        case PlannedWrite::Kind::headerRemoved:
            // Any header first, for ADDHEADER gives the one the fields say; then the old bytes.
            lines.push_back(*add);
            lines.push_back(*header);
            break;
        case PlannedWrite::Kind::renamed:
            lines.push_back(*back);
            break;
    }
    return lines;
}

std::string ScriptList(const RunPlan& plan) {
    std::string list;
    for (const std::string& script : plan.scripts) {
        list += (list.empty() ? "" : " ") + script;
    }
    return list;
}

}  // namespace

UndoScript WriteUndoScript(const RunPlan& plan, const std::string& checkId) {
    const std::string afterHead = RemarkLine(
        "Each block puts a ROM back as that run found it unless it changed since. Read it; run "
        "it with --dry-run; then run it.");
    constexpr std::size_t openingEntries = 2;
    UndoScript undo;
    std::vector<std::string>& parts = undo.parts;
    std::size_t entries = 0;
    bool fixScript = plan.fixScript;
    for (std::size_t script = plan.scripts.size(); script-- > 0;) {
        bool partStarted = false;
        auto startPart = [&] {
            parts.push_back(afterHead);
            entries = openingEntries;
            partStarted = true;
        };
        if (fixScript) {
            startPart();
        }
        for (auto write = plan.writes.rbegin(); write != plan.writes.rend(); ++write) {
            if (write->script != script || ChangesNothing(*write)) {
                continue;
            }
            std::string why = WhyNot(*write);
            std::optional<std::vector<std::string>> lines;
            if (why.empty() && !(lines = Block(*write))) {
                why = "a script cannot spell this path";
            }
            if (!why.empty()) {
                undo.notUndone.push_back(write->path + ": " + why);
                continue;
            }
            if (!partStarted || entries + lines->size() > maxScriptEntries) {
                startPart();
            }
            for (const std::string& line : *lines) {
                parts.back() += line;
            }
            entries += lines->size();
            ++undo.blocks;
        }
    }
    if (parts.empty()) {
        parts.push_back(afterHead +
                        RemarkLine("The run changes no ROM: there is nothing to take back."));
    }
    for (std::size_t part = 0; part < parts.size(); ++part) {
        parts[part].insert(0, RemarkLine(PartHeadText({checkId, part + 1, parts.size()}) +
                                         " (needs ombrix-run " + undoScriptRunner +
                                         " or later): takes back the run of " + ScriptList(plan)));
    }
    return undo;
}

std::string DefaultUndoPath(const std::string& firstPart) {
    std::filesystem::path name(firstPart);
    return (name.parent_path() / (name.stem().string() + ".undo" + name.extension().string()))
        .string();
}

void RefuseTakenUndoNames(const std::string& path, FileSystem& files) {
    std::vector<std::string> taken = StaleParts(path, 1, files);
    if (files.Exists(path)) {
        taken.insert(taken.begin(), path);
    }
    if (taken.empty()) {
        return;
    }
    std::string names;
    for (const std::string& name : taken) {
        names += (names.empty() ? "" : ", ") + name;
    }
    throw FileError(path, "the undo script cannot be written: " + names +
                              (taken.size() == 1 ? " is" : " are") +
                              " there already, perhaps the undo of an earlier run, which is "
                              "kept; move it away or name another with --undo FILE");
}

std::vector<std::string> WriteUndoFiles(const std::string& path, const UndoScript& undo,
                                        FileSystem& files) {
    FileLock lock = LockParts(path);
    RefuseTakenUndoNames(path, files);
    return WriteScriptParts(path, undo.parts, files, "an undo script");
}

}  // namespace ombrix
