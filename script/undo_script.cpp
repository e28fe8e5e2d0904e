/*
 * Turns the writes of a run's plan into a script that takes them back, and puts that script on
 * disk. WriteUndoScript goes through scripts and writes from last to first, asks WhyNot whether a
 * write can be taken back and has Block spell the entries; a write that cannot is listed in
 * notUndone with its reason. Bytes that a trim removed travel in UndoScript beside the text and
 * end up in files of their own, which the script's APPEND entries name. WriteUndoFiles then holds
 * the lock while it checks that the names are free, writes the cut files and, last, the script
 * parts.
 */
#include "script/undo_script.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "core/file_lock.h"
#include "core/header_bytes.h"
#include "core/hex_bytes.h"
#include "core/ines_signature.h"
#include "rom/expect_rom.h"
#include "rom/trim_rom.h"
#include "script/part_head.h"
#include "script/rename_entry.h"
#include "script/run_script.h"
#include "script/script_lines.h"
#include "script/script_parts.h"

namespace ombrix {
namespace {

// Why a write cannot be taken back by the words a script has; "" when it can.
std::string WhyNot(const PlannedWrite& write, const std::string& undoPath) {
    if (write.kind == PlannedWrite::Kind::folderMade) {
        return "";
    }
    if (!write.existed) {
        return "made by " + write.entry + "; remove it to take it back";
    }
    // A rename is let through because RENAME alone puts it back and no length has to be restored.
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
    if (write.kind == PlannedWrite::Kind::trimmed && undoPath.empty()) {
        return write.entry + " cuts bytes off, and this undo has no folder to keep them in";
    }
    return "";
}

// A write that leaves the file as it was needs no undo.
bool ChangesNothing(const PlannedWrite& write) {
    // The kind is tested too, since a rename can leave bytes and sizes equal and still needs its
    // undo.
    return write.kind == PlannedWrite::Kind::inPlace && write.before == write.after &&
           write.sizeBefore == write.sizeAfter;
}

// The entries that take back `write`; nothing when a path cannot be spelled.
// A trim's cut bytes are kept in `cutPath`, which an APPEND names by its
// name alone: the undo finds it in its own folder.
std::optional<std::vector<std::string>> Block(const PlannedWrite& write,
                                              const std::string& cutPath) {
    // Built from `after`, the state the run left, not from `before`: the block is meant for a ROM
    // that nobody has touched since.
    std::optional<std::string> expect =
        EntryLine("EXPECT " + write.path + " " + HexBytes(write.after) + " " +
                  Crc32Text(write.dataCrc32After));
    if (write.kind == PlannedWrite::Kind::folderMade) {
        // No EXPECT: a folder holds no ROM to bind, and one that holds
        // anything is left. It follows the block that moved its ROMs out.
        std::optional<std::string> removeFolder = EntryLine("REMOVEFOLDER " + write.path);
        if (!removeFolder) {
            return std::nullopt;
        }
        return std::vector<std::string>{*removeFolder};
    }
    // Only the lines this kind of write needs: a plan of a thousand writes spells each.
    std::vector<std::optional<std::string>> back;
    switch (write.kind) {
        case PlannedWrite::Kind::inPlace:
            back.push_back(EntryLine("HEADER " + write.path + " " + HexBytes(write.before)));
            break;
        case PlannedWrite::Kind::headerAdded:
            back.push_back(EntryLine("REMOVEHEADER " + write.path));
            break;
        case PlannedWrite::Kind::headerRemoved:
            // Any header first, for ADDHEADER gives the one the fields say; then the old bytes.
            back.push_back(EntryLine("ADDHEADER " + write.path));
            back.push_back(EntryLine("HEADER " + write.path + " " + HexBytes(write.before)));
            break;
        case PlannedWrite::Kind::renamed:
            back.push_back(RenameLine(write.path, write.renamedFrom));
            break;
        case PlannedWrite::Kind::trimmed:
            back.push_back(EntryLine(
                "APPEND " + write.path + " " + std::filesystem::path(cutPath).filename().string() +
                " " + std::to_string(write.cut.size()) + " " + Crc32Text(BytesCrc32(write.cut))));
            break;
        case PlannedWrite::Kind::appended:
            // Cutting to the old size drops what was added: a file that grew from 40976 to 49168
            // bytes gets "TRIM path 40976".
            back.push_back(
                EntryLine("TRIM " + write.path + " " + std::to_string(write.sizeBefore)));
            break;
        case PlannedWrite::Kind::folderMade:
            break;
    }
    // One line that cannot be spelled drops the whole block, for a part of it would leave the ROM
    // between its two states.
    if (!expect || std::ranges::any_of(back, [](const auto& line) { return !line; })) {
        return std::nullopt;
    }
    // "entry 4, SAVE a.nes" as a remark, which a comma would end.
    std::string entry = write.entry;
    if (std::size_t comma = entry.find(", "); comma != std::string::npos) {
        entry.replace(comma, 2, ": ");
    }
    // The remark and the EXPECT are the 2 that UndoEntries adds for each write. That sum, its
    // table and the lines pushed above have to change together.
    std::vector<std::string> lines{RemarkLine("takes back " + entry), *expect};
    for (const std::optional<std::string>& line : back) {
        lines.push_back(*line);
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

// Estimates from the script text alone, before there is a plan, how many entries its undo takes. A
// line counts by its first word, after an opening quote if it has one: a SAVE and a REMOVEHEADER
// give (2 + 1) + (2 + 2) = 7. Writes that turn out to change nothing are counted too, and the
// opening remarks of a part are not.
std::size_t UndoEntries(const std::vector<std::string>& lines) {
    // The words whose write Block takes back, with the entries it puts back by.
    constexpr std::array<std::pair<std::string_view, std::size_t>, 8> writes{{
        {"SAVE", 1},
        {"CLEAN", 1},
        {"HEADER", 1},
        {"ADDHEADER", 1},
        {"REMOVEHEADER", 2},
        {"TRIM", 1},
        {"APPEND", 1},
        {"RENAME", 1},
    }};
    std::size_t entries = 0;
    for (std::string_view line : lines) {
        if (line.starts_with('"')) {
            line.remove_prefix(1);
        }
        std::string_view word = line.substr(0, line.find(' '));
        for (auto [writing, back] : writes) {
            if (word == writing) {
                entries += 2 + back;
            }
        }
    }
    return entries;
}

UndoScript WriteUndoScript(const RunPlan& plan, const std::string& checkId,
                           const std::string& undoPath) {
    const std::string afterHead = RemarkLine(
        "Each block puts a ROM back as that run found it unless it changed since. Read it; run "
        "it with --dry-run; then run it.");
    // The head line, put in front at the end of this function, and the `afterHead` remark: both
    // count towards a part's limit.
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
        // A fix script gets a part for each of its scripts, even one with nothing to take back.
        // Otherwise a part starts with the first block that needs it. Either way no part mixes
        // blocks of two scripts.
        if (fixScript) {
            startPart();
        }
        // Backwards, because each EXPECT holds only once the later writes to the same ROM are
        // undone. If a run changed a header from A to B and then to C, the first block expects C
        // and puts B back, and the second expects B and puts A back.
        for (auto write = plan.writes.rbegin(); write != plan.writes.rend(); ++write) {
            if (write->script != script || ChangesNothing(*write)) {
                continue;
            }
            std::string why = WhyNot(*write, undoPath);
            bool cuts = write->kind == PlannedWrite::Kind::trimmed;
            // The number is used up only when the block is kept, so a trim that is refused leaves
            // no gap: the cut files count 1, 2, 3 in the order of their blocks.
            std::string cutPath =
                cuts && why.empty() ? CutPath(undoPath, undo.cuts.size() + 1) : "";
            std::optional<std::vector<std::string>> lines;
            if (why.empty() && !(lines = Block(*write, cutPath))) {
                why = "a script cannot spell this path";
            }
            if (!why.empty()) {
                undo.notUndone.push_back(write->path + ": " + why);
                continue;
            }
            // A block goes whole into one part, so its EXPECT stays with the entries it guards.
            // One that reaches the limit exactly still fits.
            if (!partStarted || entries + lines->size() > maxScriptEntries) {
                startPart();
            }
            for (const std::string& line : *lines) {
                parts.back() += line;
            }
            entries += lines->size();
            ++undo.blocks;
            if (cuts) {
                undo.cuts.push_back({cutPath, write->cut});
            }
        }
    }
    if (parts.empty()) {
        // `blocks` stays 0 here, which is how WriteUndoInFolder knows to write no file although
        // there is a part.
        parts.push_back(afterHead +
                        RemarkLine("The run changes no ROM: there is nothing to take back."));
    }
    // The heads come last because each one states how many parts there are, known only now.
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

std::string CutPath(const std::string& undoPath, std::size_t cut) {
    // An APPEND entry holds this name between blanks, so blanks, commas and quotes in it become
    // underscores: "my fix.undo.crs" with cut 1 gives "my_fix.undo.cut-1.bin". The folder is left
    // alone, since the entry does not spell it.
    std::filesystem::path name(undoPath);
    std::string stem = name.stem().string();
    std::replace_if(
        stem.begin(), stem.end(), [](char c) { return c == ' ' || c == ',' || c == '"'; }, '_');
    return (name.parent_path() / (stem + ".cut-" + std::to_string(cut) + ".bin")).string();
}

namespace {

// The cut files of an undo at `path` that are there: any number, whatever
// gaps lie between them, as StaleParts finds parts.
std::vector<std::string> CutFilesThere(const std::string& path, FileSystem& files) {
    std::string first = CutPath(path, 1);
    std::filesystem::path folder = std::filesystem::path(first).parent_path();
    std::string name = std::filesystem::path(first).filename().string();
    std::string prefix = name.substr(0, name.size() - std::string_view("1.bin").size());
    std::vector<std::string> there;
    files.List(folder.empty() ? "." : folder.string(), [&](std::string_view entry, bool) {
        std::string_view number = entry;
        if (!number.starts_with(prefix) || !number.ends_with(".bin")) {
            return;
        }
        // The 4 is the length of ".bin". The prefix ends in "-", which ".bin" lacks, so the two
        // cannot overlap and the length cannot fall below zero. "fix.undo.cut-12.bin" leaves "12";
        // names with no digits there, or with other characters, are passed over.
        number = number.substr(prefix.size(), number.size() - prefix.size() - 4);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos) {
            there.push_back((folder / entry).string());
        }
    });
    // Sorted as text, so the message does not hang on the listing's order; cut-10 comes before
    // cut-2.
    std::sort(there.begin(), there.end());
    return there;
}

}  // namespace

// Gathers all the taken names before it throws, the first part's name in front, so that one
// message shows everything to move away.
void RefuseTakenUndoNames(const std::string& path, FileSystem& files) {
    std::vector<std::string> taken = StaleParts(path, 1, files);
    std::vector<std::string> cuts = CutFilesThere(path, files);
    taken.insert(taken.end(), cuts.begin(), cuts.end());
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
    // Taken before the names are checked and held until the files are written; otherwise two
    // writers could both find the same name free.
    FileLock lock = LockParts(path);
    RefuseTakenUndoNames(path, files);
    // The cut bytes first: an undo script is never there without them.
    std::vector<std::string> written;
    auto removeWritten = [&] {
        for (const std::string& cut : written) {
            try {
                files.Remove(cut);
            } catch (const FileError&) {
                // Kept: the next run names it as taken, so it is not lost unseen.
            }
        }
    };
    try {
        for (const CutFile& cut : undo.cuts) {
            // Written and synced under another name first, so the cut file's own name appears only
            // on complete bytes. It joins `written` after the rename, when there is something
            // under that name to remove.
            std::unique_ptr<OpenFile> file = files.CreateBeside(cut.path);
            file->WriteAt(0, cut.bytes);
            file->Sync();
            file->Close();
            files.Rename(file->path(), cut.path);
            written.push_back(cut.path);
        }
        // The parts' own folder sync makes the cut files' names last too.
        return WriteScriptParts(path, undo.parts, files, "an undo script");
    } catch (const FolderNotSynced&) {
        // The parts have their names by now, so the cut files stay: without them the script's
        // APPEND entries would have nothing to read.
        throw;
    } catch (const FileError&) {
        removeWritten();
        throw;
    }
}

}  // namespace ombrix
