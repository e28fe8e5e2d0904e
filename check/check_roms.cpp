#include "check/check_roms.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "check/rom_paths.h"
#include "core/failure.h"
#include "core/replace_whole.h"
#include "rom/rewrite_rom.h"

namespace ombrix {
namespace {

bool InMyGroups(std::uint32_t group) {
    if (group == ::getegid()) {
        return true;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(count, 0), group) != groups.end();
}

// The path a fix script's entries name the ROM by, too long for the system to take.
std::string PathTooLongForScript(const std::string& path, FileSystem& files) {
    try {
        return PathTooLong(files, AbsolutePath(path));
    } catch (const FileError&) {
        return "";  // the working folder is gone: writing the script says so
    }
}

// What putting a new file in the ROM's place would refuse, foreseen so that
// the fix script leaves it out with the reason rather than fail there, in
// the order the run would meet them. `how` names the new file ("given a header").
std::string NotReplaceable(const CheckedRom& rom, const std::string& how) {
    if (!rom.pathTooLong.empty()) {
        return rom.pathTooLong;
    }
    if (!rom.result.status) {
        return "";  // no file was read, so none is replaced
    }
    const FileStatus& status = *rom.result.status;
    if (status.links > 1) {
        return "it has " + std::to_string(status.links) + " hard links, and a file " + how +
               " in its place would leave the other names with the old content";
    }
    // A new file is this user's, and only root may give it to another owner
    // or to a group this user is not in.
    if (::geteuid() != 0 && (status.owner != ::geteuid() || !InMyGroups(status.group))) {
        return "it belongs to user " + std::to_string(status.owner) + ", group " +
               std::to_string(status.group) + ", which a file " + how + " in its place by user " +
               std::to_string(::geteuid()) + " could not keep";
    }
    return rom.rewriteNameTooLong;
}

// Whether the name a new file in the ROM's place has beside it first is
// too long, looked at only where the target's fix may replace the file: the
// folder's limits cost a look at the file system for each ROM.
void LookAtNewName(CheckedRom& rom, FileSystem& files) {
    try {
        rom.rewriteNameTooLong = RewriteNameTooLong(AbsolutePath(rom.path), files);
    } catch (const FileError&) {
        rom.rewriteNameTooLong = "";
    }
}

CheckedRom Checked(const GameDatabase& database, const RomPath& rom, HeaderTarget target,
                   FileSystem& files, NewNameLooks looks) {
    CheckedRom checked;
    checked.path = rom.path;
    if (rom.walkError) {
        checked.result.verdict = Verdict::error;
        checked.result.remarks.push_back(*rom.walkError);
    } else {
        checked.result = CheckRomFile(database, rom.path, files);
    }
    checked.pathTooLong = PathTooLongForScript(rom.path, files);
    Verdict verdict = checked.result.verdict;
    bool takesHeaderOff =
        (looks == NewNameLooks::forEveryTarget || ProfileOf(target).format == TargetFormat::none) &&
        (verdict == Verdict::match || verdict == Verdict::differs);
    // A trim replaces the file too; only a ROM with bytes after its data may get one.
    bool mayTrim = checked.result.trailing != 0 && checked.result.entry != nullptr;
    if (verdict == Verdict::headerless || takesHeaderOff || mayTrim) {
        LookAtNewName(checked, files);
    }
    AimFix(checked, target);
    return checked;
}

}  // namespace

void AimFix(CheckedRom& rom, HeaderTarget target) {
    CheckResult& result = rom.result;
    if (!rom.asChecked) {
        rom.asChecked = {result.verdict, result.differences, result.game, result.nes20WouldAdd};
    } else {
        result.verdict = rom.asChecked->verdict;
        result.differences = rom.asChecked->differences;
        result.game = rom.asChecked->game;
        result.nes20WouldAdd = rom.asChecked->nes20WouldAdd;
    }
    SeeAsTarget(result, target);
    rom.fix = FixFor(result, target);
    if (rom.fix.Any() && rom.fix.leftOut.empty()) {
        rom.fix.leftOut =
            !rom.fix.Replaces()
                ? rom.pathTooLong
                : NotReplaceable(rom, rom.fix.addHeader ? "given a header" : "without its header");
    }
    if (rom.fix.trimTo) {
        // A trim replaces the file too, when it is asked for.
        if (std::string why = NotReplaceable(rom, "cut short"); !why.empty()) {
            rom.fix.notTrimmed = why;
            rom.fix.trimTo.reset();
        }
    }
    rom.toFix = ClassOf(rom.result.verdict) == VerdictClass::toFix || rom.fix.Any();
}

bool CheckSummary::Any(VerdictClass weighs) const {
    // The array index is the verdict's numeric value, as Summarize counts it.
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        if (verdicts[i] != 0 && ClassOf(static_cast<Verdict>(i)) == weighs) {
            return true;
        }
    }
    return false;
}

CheckSummary Summarize(const std::vector<CheckedRom>& roms) {
    CheckSummary summary;
    summary.roms = roms.size();
    for (const CheckedRom& rom : roms) {
        ++summary.verdicts[static_cast<std::size_t>(rom.result.verdict)];
        summary.toFix += rom.toFix ? 1 : 0;
    }
    return summary;
}

CheckRun CheckRoms(const GameDatabase& database, const std::vector<RomPath>& paths,
                   const CheckListener& listener, HeaderTarget target, FileSystem& files,
                   NewNameLooks looks) {
    std::vector<CheckedRom> results(paths.size());
    std::vector<bool> done(paths.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::size_t checked = 0;
    // A cancel seen by any thread stops them all.
    auto stopping = [&] {
        if (!stop && listener.cancel && listener.cancel()) {
            stop = true;
        }
        return stop.load();
    };
    auto work = [&] {
        for (std::size_t i; !stopping() && (i = next++) < paths.size();) {
            CheckedRom rom = Checked(database, paths[i], target, files, looks);
            std::lock_guard lock(mutex);
            results[i] = std::move(rom);
            done[i] = true;
            ++checked;
            finished.notify_one();
        }
    };
    std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                  std::max<std::size_t>(paths.size(), 1));
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }
    CheckRun run;
    std::size_t told = 0;
    while (told < paths.size()) {
        std::size_t ready = told;
        std::size_t checkedNow;
        {
            std::unique_lock lock(mutex);
            if (!run.cancelled) {
                finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done[told]; });
            }
            while (ready < paths.size() && done[ready]) {
                ++ready;
            }
            checkedNow = checked;
        }
        // Results before `ready` are final: no worker writes them again.
        for (; told < ready; ++told) {
            if (listener.checked) {
                listener.checked(results[told]);
            }
        }
        if (listener.progress) {
            listener.progress(checkedNow, paths.size());
        }
        if (run.cancelled) {
            break;
        }
        if (told < paths.size() && stopping()) {
            // Once the workers are gone, one more pass tells the files they finished.
            workers.clear();
            run.cancelled = true;
        }
    }
    results.resize(told);
    run.roms = std::move(results);
    return run;
}

}  // namespace ombrix
