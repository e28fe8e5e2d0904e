/*
 * Leaves an undo script behind for a change and runs such scripts later. WriteUndoInFolder turns a
 * plan into script files named by the time, trying numbered names until one is free.
 * UndoFirstFiles wraps the file system for a command that writes in place: it describes the first
 * write to a callback before the bytes go out, so an undo can be on disk by then. RunLeftUndo runs
 * an undo and, before its first entry, writes the redo from that run's own plan through
 * WriteUndoInFolder, so a redo is itself an undo that can be run.
 */
#include "script/state_undo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/cancelling_prompts.h"
#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/forwarding_file.h"
#include "core/header_bytes.h"
#include "rom/expect_rom.h"
#include "script/part_head.h"
#include "script/script_parts.h"
#include "script/undo_script.h"
#include "script/workspace.h"

namespace ombrix {
namespace fs = std::filesystem;

namespace {

// "2027-01-03T21-27-10", in the user's own time: the name a user looks for.
std::string DateTimeName(std::chrono::system_clock::time_point now) {
    // Whole seconds only, so two changes in one second, or in an hour repeated when the clocks go
    // back, give the same name; WriteUndoInFolder then counts on from it.
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &local);
    return text;
}

// An earlier undo's name, or one of its parts'.
bool Taken(const std::string& path, FileSystem& files) {
    return files.Exists(path) || !StaleParts(path, 1, files).empty();
}

// What the change must not start without, and why.
Failure NoUndo(const std::string& why) {
    return Failure("its undo could not be written, so nothing was changed: " + why);
}

void MakeFolder(const std::string& folder) {
    std::error_code error;
    bool made = fs::create_directories(folder, error);
    if (error) {
        throw NoUndo(folder + ": " + error.message());
    }
    // `made` is false for a folder that was there before, whose permissions stay as they are.
    if (made) {
        // The undo names every ROM the user changed: nobody else's business.
        fs::permissions(folder, fs::perms::owner_all, error);
    }
}

}  // namespace

std::optional<std::string> StateFolderOf(const char* xdgStateHome, const char* home) {
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') {
        return (fs::path(xdgStateHome) / "corvalen-ombrix").string();
    }
    if (home != nullptr && home[0] == '/') {
        return (fs::path(home) / ".local" / "state" / "corvalen-ombrix").string();
    }
    return std::nullopt;
}

std::string ProgramStateFolder() {
    std::optional<std::string> folder =
        StateFolderOf(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (!folder) {
        throw NoUndo("there is no state folder: neither XDG_STATE_HOME nor HOME names one");
    }
    return *folder;
}

LeftUndo WriteUndoInFolder(const RunPlan& plan, const std::string& change,
                           const std::string& folder, std::chrono::system_clock::time_point now,
                           FileSystem& files) {
    LeftUndo left{change, {}, plan.writes, {}};
    const std::string stem = (fs::path(folder) / DateTimeName(now)).string();
    auto name = [&stem](int number) {
        return stem + (number == 1 ? "" : "." + std::to_string(number)) + ".undo.crs";
    };
    const std::string checkId = NewCheckId();
    // A first draft, used only to learn whether there is anything to take back before a folder is
    // made for it. Its text is dropped, since the names of cut files depend on the number that
    // turns out to be free; the check id is shared by the draft and the later tries.
    UndoScript script = WriteUndoScript(plan, checkId, name(1));
    left.notUndone = script.notUndone;
    if (script.blocks == 0) {
        return left;
    }
    MakeFolder(folder);
    // Another undo of this second, also one another instance of the program
    // is writing now: the next number.
    constexpr int tries = 1000;
    for (int number = 1; number <= tries; ++number) {
        std::string path = name(number);
        try {
            if (Taken(path, files)) {
                continue;
            }
            // The bytes a trim's undo keeps are named after the undo.
            left.parts = WriteUndoFiles(path, WriteUndoScript(plan, checkId, path), files);
            return left;
        } catch (const FileError& error) {
            // The look above is made without the lock, so another writer can take the name before
            // WriteUndoFiles has it. A name that is still free means the trouble lies elsewhere,
            // such as a full disk, and another number would not help.
            if (!Taken(path, files)) {
                throw NoUndo(error.text());
            }
        }
    }
    throw NoUndo(stem + ".undo.crs: " + std::to_string(tries) +
                 " undo scripts of this second are there already");
}

// An open file whose first write is told first.
class UndoFirstFiles::Watched : public ForwardingFile {
  public:
    Watched(UndoFirstFiles& owner, std::unique_ptr<OpenFile> file, bool existed)
        : ForwardingFile(std::move(file)), owner_(owner), existed_(existed) {}

    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        owner_.BeforeWrite(forwarded(), existed_, offset, bytes);
        ForwardingFile::WriteAt(offset, bytes);
    }

  private:
    // A reference, so the UndoFirstFiles must outlive the files it hands out.
    UndoFirstFiles& owner_;
    bool existed_;
};

UndoFirstFiles::UndoFirstFiles(FileSystem& files, std::string entry,
                               std::function<void(const PlannedWrite&)> beforeFirstWrite)
    : files_(files), entry_(std::move(entry)), beforeFirstWrite_(std::move(beforeFirstWrite)) {}

std::unique_ptr<OpenFile> UndoFirstFiles::Watch(std::unique_ptr<OpenFile> file, bool existed) {
    if (file == nullptr) {
        return file;
    }
    return std::make_unique<Watched>(*this, std::move(file), existed);
}

std::unique_ptr<OpenFile> UndoFirstFiles::Open(const std::string& path, FileAccess access) {
    if (access != FileAccess::update) {
        return files_.Open(path, access);
    }
    // Asked before the open: if the open makes the file, a later look would find it there, and the
    // undo would take it for an older ROM.
    bool existed = files_.Exists(path);
    return Watch(files_.Open(path, access), existed);
}

std::unique_ptr<OpenFile> UndoFirstFiles::OpenIfExists(const std::string& path, FileAccess access) {
    if (access != FileAccess::update) {
        return files_.OpenIfExists(path, access);
    }
    return Watch(files_.OpenIfExists(path, access), true);
}

void UndoFirstFiles::BeforeWrite(OpenFile& file, bool existed, std::uint64_t offset,
                                 std::span<const std::uint8_t> bytes) {
    // told_ belongs to the UndoFirstFiles, not to one open file, so a write to a second file is
    // refused as well.
    if (told_) {
        throw Failure(file.path() + ": a second change in one command, which its undo misses");
    }
    // A write may end exactly at the header's end: 12 bytes at offset 4 pass, 13 do not.
    if (offset + bytes.size() > headerSize) {
        throw Failure(file.path() + ": a write past the header, which its undo would miss");
    }
    PlannedWrite write;
    write.entry = entry_;
    write.path = files_.FinalPath(file.path());
    write.existed = existed;
    HeaderBytes header{};
    write.before.assign(header.begin(),
                        header.begin() + static_cast<std::ptrdiff_t>(file.ReadAt(0, header)));
    write.sizeBefore = file.size();
    // A write beyond the end of a short file leaves zeros in the gap. With 10 bytes there and 2
    // written at offset 12, sizeAfter is max(10, 14) = 14, `after` grows to 14 bytes, 10 and 11
    // stay zero, and 12 and 13 take the new bytes.
    write.sizeAfter = std::max<std::uint64_t>(write.sizeBefore, offset + bytes.size());
    write.after = write.before;
    write.after.resize(std::min<std::uint64_t>(write.sizeAfter, headerSize), 0);
    for (std::size_t i = 0; i < bytes.size() && offset + i < headerSize; ++i) {
        write.after[offset + i] = bytes[i];
    }
    // Read before the write and still right after it, because the check above keeps the write
    // inside the header.
    write.dataCrc32After = DataCrc32(file);
    told_ = true;
    beforeFirstWrite_(write);
}

UndoRun RunLeftUndo(const LeftUndo& undo, const std::string& redoChange, const std::string& folder,
                    FileSystem* files) {
    // Nobody answers inside the run: an undo script asks nothing.
    CancellingPrompts prompts;
    Workspace workspace(prompts);
    UndoRun run;
    // Set before the run, so a run that stops before its first entry still names its redo, with no
    // parts.
    run.redo.change = redoChange;
    RunOptions options{
        .explain = [&run](const std::string& line) { run.explained.push_back(line); },
        .files = files,
        .beforeFirstEntry =
            [&](const RunPlan& plan) {
                run.redo =
                    WriteUndoInFolder(plan, redoChange, folder, std::chrono::system_clock::now(),
                                      files != nullptr ? *files : SystemFiles());
            },
        .planEveryRun = true,
    };
    run.outcome = RunScriptFiles(workspace.panel, prompts, undo.parts, options);
    return run;
}

}  // namespace ombrix
