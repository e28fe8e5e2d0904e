#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/file_system.h"
#include "script/run_plan.h"

namespace ombrix {

// The files of a run whose undo was written before it: a write by an entry
// the plan noted no write for is refused before it reaches the file, since
// that undo could not take it back (the file changed between plan and run).
class PlannedFiles final : public FileSystem {
  public:
    PlannedFiles(FileSystem& files, const RunPlan& plan);
    PlannedFiles(const PlannedFiles&) = delete;
    PlannedFiles& operator=(const PlannedFiles&) = delete;

    // The entry that runs now, named as the plan names it.
    void Enter(std::size_t script, std::string entry) {
        script_ = script;
        entry_ = std::move(entry);
    }

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override {
        return Watch(files_.Open(path, access), access);
    }
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override {
        return Watch(files_.OpenIfExists(path, access), access);
    }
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
    void Move(const std::string& from, const std::string& to) override {
        Planned(from);
        files_.Move(from, to);
    }
    bool MakeFolder(const std::string& path) override {
        if (!files_.Exists(path)) {  // one there already is not made
            Planned(path);
        }
        return files_.MakeFolder(path);
    }
    bool RemoveEmptyFolder(const std::string& path) override {
        return files_.RemoveEmptyFolder(path);
    }
    void Remove(const std::string& path) override { files_.Remove(path); }
    void SyncFolderOf(const std::string& path) override { files_.SyncFolderOf(path); }
    NameLimits LimitsIn(const std::string& folder) override { return files_.LimitsIn(folder); }

  private:
    class Watched;
    std::unique_ptr<OpenFile> Watch(std::unique_ptr<OpenFile> file, FileAccess access);
    // A file changed, moved or made: this entry must have planned a write.
    void Planned(const std::string& path);

    FileSystem& files_;
    std::set<std::pair<std::size_t, std::string>> planned_;
    std::size_t script_ = 0;
    std::string entry_;
};

}  // namespace ombrix
