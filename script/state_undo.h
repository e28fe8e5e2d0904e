#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "script/run_plan.h"
#include "script/run_script.h"

namespace ombrix {

// The folder where the window keeps the undo of each change it makes:
// $XDG_STATE_HOME/corvalen-ombrix, else $HOME/.local/state/corvalen-ombrix.
// A relative XDG_STATE_HOME counts as unset, as the XDG rules say. Nothing
// when neither gives a folder.
std::optional<std::string> StateFolderOf(const char* xdgStateHome, const char* home);
// From the environment; throws Failure saying why when there is none.
std::string ProgramStateFolder();

// A change that left its undo behind, as the window lists it: what it was
// ("Save of Zelda.nes"), the undo script's parts and the writes it takes
// back, from the plan the undo was written from.
struct LeftUndo {
    std::string change;
    std::vector<std::string> parts;
    std::vector<PlannedWrite> writes;
    // What the undo cannot take back, each with why.
    std::vector<std::string> notUndone;
};

// Writes the undo of `plan` into `folder` (made when missing, for the owner
// alone), whole and synced, named by `now`'s date and time:
// "2027-01-03T21-27-10.undo.crs", then ".2.undo.crs" and on for more undos
// in the same second. A plan that changes no ROM leaves no file: parts is
// then empty. Throws Failure saying that the change must not start, and why.
LeftUndo WriteUndoInFolder(
    const RunPlan& plan, const std::string& change, const std::string& folder,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
    FileSystem& files = SystemFiles());

// The files of one command that writes in place (Save, Clean Header), with
// `beforeFirstWrite` told the write before it reaches the file: the first
// 16 bytes before and after it, the sizes and the CRC-32 of the data after
// the header. What it throws stops the write, with nothing written. Told
// once; a second write is refused, since the undo told of the first could
// not take it back.
class UndoFirstFiles final : public FileSystem {
  public:
    UndoFirstFiles(FileSystem& files, std::string entry,
                   std::function<void(const PlannedWrite&)> beforeFirstWrite);
    UndoFirstFiles(const UndoFirstFiles&) = delete;
    UndoFirstFiles& operator=(const UndoFirstFiles&) = delete;

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override;
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override;
    bool Exists(const std::string& path) override { return files_.Exists(path); }
    std::string FinalPath(const std::string& path) override { return files_.FinalPath(path); }
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override {
        return files_.List(folder, each);
    }
    std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override {
        return files_.CreateBeside(path);
    }
    void Rename(const std::string& from, const std::string& to) override {
        files_.Rename(from, to);
    }
    void Move(const std::string& from, const std::string& to) override { files_.Move(from, to); }
    bool MakeFolder(const std::string& path) override { return files_.MakeFolder(path); }
    bool RemoveEmptyFolder(const std::string& path) override {
        return files_.RemoveEmptyFolder(path);
    }
    void Remove(const std::string& path) override { files_.Remove(path); }
    void SyncFolderOf(const std::string& path) override { files_.SyncFolderOf(path); }
    NameLimits LimitsIn(const std::string& folder) override { return files_.LimitsIn(folder); }

    // Whether a write was told (and so went ahead or failed after the undo).
    bool Told() const { return told_; }

  private:
    class Watched;
    std::unique_ptr<OpenFile> Watch(std::unique_ptr<OpenFile> file, bool existed);
    void BeforeWrite(OpenFile& file, bool existed, std::uint64_t offset,
                     std::span<const std::uint8_t> bytes);

    FileSystem& files_;
    std::string entry_;
    std::function<void(const PlannedWrite&)> beforeFirstWrite_;
    bool told_ = false;
};

// What running an undo (or a redo) came to.
struct UndoRun {
    ScriptOutcome outcome = ScriptOutcome::ranThrough;
    // The undo of this run, "Undo of Save of Zelda.nes": its parts are empty
    // when it wrote no ROM.
    LeftUndo redo;
    // Why the run did not start (aborted), or what each refused block was
    // and, last, the count of blocks run and refused (partlyFixed).
    std::vector<std::string> explained;
};

// Runs the undo script `undo.parts` as ombrix-run runs a script, on fields of
// its own, after writing its own undo into `folder` as WriteUndoInFolder
// does: a ROM changed since the change is refused with its reason, the
// others are put back. `files` as RunOptions takes them.
UndoRun RunLeftUndo(const LeftUndo& undo, const std::string& redoChange, const std::string& folder,
                    FileSystem* files = nullptr);

}  // namespace ombrix
