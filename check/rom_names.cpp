/*
 * Works out the path each ROM that holds a game is to be renamed to, or why it gets none. A first
 * pass builds each target and files the ROM under it as a claim; a second looks at each target
 * once every claim is known, so that rivals for one name are all refused. Nothing is renamed here:
 * the results are left in the ROM's own fields. The ROMs' header fixes must be settled before, as
 * the choice between .nes and .unh reads them.
 */
#include "check/rom_names.h"

#include <sys/stat.h>

#include <map>
#include <memory>

#include "check/rom_paths.h"
#include "core/failure.h"
#include "core/folder_of.h"
#include "core/move_refusals.h"
#include "core/printable_line.h"
#include "core/replace_whole.h"
#include "core/text_ops.h"
#include "gamedb/game_file_name.h"
#include "script/rename_entry.h"
#include "script/script_lines.h"

namespace ombrix {
namespace {

// An entry alone is not enough: a ROM with another verdict, such as ambiguous, gets no name.
bool HoldsAGame(const CheckedRom& rom) {
    Verdict verdict = rom.result.verdict;
    return rom.result.entry != nullptr &&
           (verdict == Verdict::match || verdict == Verdict::differs ||
            verdict == Verdict::headerless);
}

// Why the folders of `file` below `dest` cannot take the ROM; "" when they
// can, with the ones not there yet added to `rom.foldersFirst`.
std::string AimFolders(CheckedRom& rom, const std::string& dest, const GameFileName& file,
                       FileSystem& files) {
    struct stat home {};
    // A rename cannot cross file systems, so the devices are compared. Where `dest` cannot be
    // looked up, this test is passed over. A link at `dest` itself is followed, unlike one in the
    // folders below it.
    if (::stat(dest.c_str(), &home) == 0 && rom.result.stamp &&
        home.st_dev != rom.result.stamp->identity.device) {
        return dest + " lies on another file system than the ROM: a copy is not a rename";
    }
    std::string folder = dest;
    for (const std::string& part : file.folders) {
        folder += "/" + part;
        // Below a missing folder nothing can exist, so the rest are listed unasked, parents first:
        // with /d/A missing, folders A and B give /d/A, then /d/A/B. This relies on the list being
        // empty at the start.
        if (!rom.foldersFirst.empty() || !files.Exists(folder)) {
            rom.foldersFirst.push_back(folder);
            continue;
        }
        struct stat named {};
        if (::lstat(folder.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
            return folder + " is a symbolic link: nothing is moved through a link";
        }
        if (::lstat(folder.c_str(), &named) == 0 && !S_ISDIR(named.st_mode)) {
            return folder + " is there and is no folder";
        }
    }
    return "";
}

// Why `target` is no name to give the ROM: another file has it; "" when none does.
std::string TakenBy(const CheckedRom& rom, const std::string& target, FileSystem& files) {
    struct stat named {};
    // lstat looks at a link itself, so a link that leads nowhere still takes the name.
    if (::lstat(target.c_str(), &named) != 0) {
        return "";
    }
    std::unique_ptr<OpenFile> there;
    try {
        there = files.OpenIfExists(target, FileAccess::read);
    } catch (const FileError& error) {
        return "its name from the database is taken: " + error.text();
    }
    // One name in other letter case, where the file system ignores case.
    if (there && rom.result.stamp && there->identity() == rom.result.stamp->identity &&
        OtherCaseOnly(AbsolutePath(rom.path), target)) {
        // Renaming game.nes to Game.nes finds the ROM itself there, which is no obstacle. The same
        // identity under a name that differs in more than case still counts as taken.
        return "";
    }
    return "another file has its name from the database, " + target +
           ", and a rename never replaces a file";
}

// Whether the ROM has no header once its fix ran: it has none and gets none,
// or its fix takes its header off, once a trim has cut what followed its game.
bool HeaderlessAfterFix(const CheckedRom& rom, const NameAim& aim) {
    if (rom.result.foundBy == FoundBy::headerless) {
        return !(aim.headersGiven && rom.fix.addHeader && rom.fix.leftOut.empty());
    }
    // Asked before `leftOut` is looked at: a fix that waits for the trim has a reason there too,
    // and the last test would call the ROM headered.
    if (aim.trimmed && rom.fix.trimTo && rom.fix.removeHeaderAfterTrim) {
        return true;
    }
    return rom.fix.removeHeader && rom.fix.leftOut.empty();
}

// Letter case is ignored, so GAME.NES ends in .nes. The name must be longer than the extension,
// which keeps the callers' cut within it.
bool EndsIn(const std::string& name, std::string_view extension) {
    return name.size() > extension.size() &&
           UpperCaseText(name.substr(name.size() - extension.size())) == UpperCaseText(extension);
}

constexpr std::string_view nesExtension = ".nes";
constexpr std::string_view unhExtension = ".unh";

}  // namespace

void AimNames(std::vector<CheckedRom>& roms, const NameAim& aim, FileSystem& files) {
    std::map<std::string, std::vector<CheckedRom*>> wanted;
    for (CheckedRom& rom : roms) {
        if (!HoldsAGame(rom)) {
            continue;
        }
        std::string path = AbsolutePath(rom.path);
        // A ROM already named .unh keeps that extension without being asked, as long as it ends up
        // without a header; one that gets a header does not.
        bool unh = HeaderlessAfterFix(rom, aim) && (aim.unh || EndsIn(path, unhExtension));
        if (!aim.databaseNames) {
            if (unh && EndsIn(path, nesExtension)) {
                // Only the extension changes: /r/Game.NES becomes /r/Game.unh.
                std::string target =
                    path.substr(0, path.size() - nesExtension.size()) + std::string(unhExtension);
                if (!RenameLine(path, target)) {
                    rom.renameLeftOut = "a script cannot spell the rename to " + target;
                } else {
                    wanted[target].push_back(&rom);
                }
            }
            continue;
        }
        GameFileName file = FileNameOf(*rom.result.entry);
        if (unh && file.refused.empty()) {
            file.name.replace(file.name.size() - nesExtension.size(), nesExtension.size(),
                              unhExtension);
        }
        if (!file.refused.empty()) {
            rom.renameLeftOut = file.refused;
            continue;
        }
        std::string target;
        if (aim.dest) {
            std::string why = AimFolders(rom, *aim.dest, file, files);
            // One folder the script cannot spell leaves the ROM out, and its whole list is dropped
            // so that no folder is made for a rename that does not happen.
            for (const std::string& folder : rom.foldersFirst) {
                if (why.empty() && !EntryLine("FOLDER " + folder)) {
                    why = "a script cannot spell the folder " + folder;
                }
            }
            if (!why.empty()) {
                rom.foldersFirst.clear();
                rom.renameLeftOut = why;
                continue;
            }
            target = *aim.dest;
            for (const std::string& part : file.folders) {
                target += "/" + part;
            }
            target += "/" + file.name;
        } else {
            target = FolderOf(AbsolutePath(rom.path)) + "/" + file.name;
        }
        // A ROM already at its target makes no claim; another that wants the same path is stopped
        // by TakenBy, which finds this file there.
        if (target == AbsolutePath(rom.path)) {
            rom.foldersFirst.clear();
            continue;
        }
        if (std::string why = NewNameTooLong(files, target); !why.empty()) {
            rom.foldersFirst.clear();
            rom.renameLeftOut = "the system would refuse its new name " + target + ": " + why;
            continue;
        }
        if (!RenameLine(AbsolutePath(rom.path), target)) {
            rom.foldersFirst.clear();
            rom.renameLeftOut = "a script cannot spell the rename to " + target;
            continue;
        }
        wanted[target].push_back(&rom);
    }
    // Two ROMs of one game aimed at the same path are both refused, so the outcome does not hang
    // on their order. A file already at the target is the reason given first, even where there are
    // rivals too.
    for (auto& [target, claims] : wanted) {
        for (CheckedRom* rom : claims) {
            std::string why = TakenBy(*rom, target, files);
            if (why.empty() && claims.size() > 1) {
                why = std::to_string(claims.size()) +
                      " ROMs of this check want its name from "
                      "the database, " +
                      target + "; none is given it";
            }
            if (!why.empty()) {
                rom->foldersFirst.clear();
                rom->renameLeftOut = why;
                continue;
            }
            rom->renameTo = target;
            // A rename alone is enough to mark the ROM, even where its header needs nothing.
            rom->toFix = true;
        }
    }
    // Escaped here alone, so that the report and the script show a name
    // from the database as it has it, backslashes and all.
    for (CheckedRom& rom : roms) {
        rom.renameLeftOut = OneLineText(rom.renameLeftOut);
    }
}

}  // namespace ombrix
