#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/header_fix.h"
#include "check/rom_paths.h"
#include "core/file_system.h"
#include "gamedb/check_rom.h"
#include "gamedb/game_database.h"
#include "gamedb/verdict.h"

namespace ombrix {

// One ROM file as the check saw it.
struct CheckedRom {
    std::string path;  // as collected
    CheckResult result;
    // Whether a fix script has something to change: always for a ROM that
    // differs; a match can carry a fix too (a header of another format than
    // the target's).
    bool toFix = false;
    HeaderFix fix;
    // Its file changed after the check read it (the stamp says so): the row
    // is out of date until the ROM is checked again.
    bool changed = false;
    // Why no fix script entry could reach the file: the absolute path they
    // name is longer than the system takes; "" when it is not. Any fix is
    // left out for it.
    std::string pathTooLong = {};
    // Why the name a new file in its place has beside it first is too long,
    // as the check found the folder; "" when it is not. Looked at for a
    // headerless ROM, and for the others where the check's target takes
    // headers off.
    std::string rewriteNameTooLong = {};
    // The verdict, differences, game's values and what NES 2.0 would add as
    // the check found them, before a target saw them (SeeAsTarget); set by
    // the first AimFix.
    struct AsChecked {
        Verdict verdict;
        std::vector<FieldDifference> differences;
        FieldValues game;
        std::vector<std::string> nes20WouldAdd;
    };
    std::optional<AsChecked> asChecked = {};
    // Where the fix script renames it (absolute), after making the folders in
    // `foldersFirst` (outermost first); "" for no rename.
    std::string renameTo = {};
    std::vector<std::string> foldersFirst = {};
    // Why it is not given the database's name, when that was asked, as one
    // line (OneLineText) that is shown as it is; "" otherwise.
    std::string renameLeftOut = {};
    // Another ROM of the check holds the same game: "same game as /roms/a.nes,
    // differs only in its header"; "" for the first of a game's copies.
    std::string copyOf = {};
};

// Gives `rom` its fix to the `target` format and its verdict as the target
// sees it, from what the check saw; the file is not read again. A fix that
// puts a new file in its place is left out where one could not take it
// (more than one hard link, an owner it could not keep).
void AimFix(CheckedRom& rom, HeaderTarget target);

struct CheckSummary {
    std::size_t roms = 0;
    std::array<std::size_t, verdictCount> verdicts{};
    std::size_t toFix = 0;

    std::size_t Count(Verdict verdict) const { return verdicts[static_cast<std::size_t>(verdict)]; }
    bool Any(VerdictClass weighs) const;
};

CheckSummary Summarize(const std::vector<CheckedRom>& roms);

// What a caller hears while the check runs; `checked` and `progress` come on
// the thread that called CheckRoms, so a caller needs no lock of its own.
struct CheckListener {
    // Each ROM once it and every ROM before it are checked, in order.
    std::function<void(const CheckedRom& rom)> checked = nullptr;
    // How many of `total` are checked; a few times a second.
    std::function<void(std::size_t done, std::size_t total)> progress = nullptr;
    // Asked before each file is begun, on any of the check's threads at once,
    // so that a cancel begins no further file from the moment it is given.
    std::function<bool()> cancel = nullptr;
};

struct CheckRun {
    // The ROMs in the order given; after a cancel, those before the first
    // that was not checked.
    std::vector<CheckedRom> roms;
    bool cancelled = false;
};

// For which ROMs the check looks at the name a new file in their place
// would have (a look at the file system each): those whose fix under the
// check's target may replace the file, or those whose fix under any target
// may, for a caller that can aim the fixes at another target afterwards.
enum class NewNameLooks { forTarget, forEveryTarget };

// Checks the files on all cores, each with its fix to the `target` format. A
// path with a walk error is the error verdict with that reason. Read on `files`.
CheckRun CheckRoms(const GameDatabase& database, const std::vector<RomPath>& paths,
                   const CheckListener& listener = {}, HeaderTarget target = HeaderTarget::keep,
                   FileSystem& files = SystemFiles(), NewNameLooks looks = NewNameLooks::forTarget);

}  // namespace ombrix
