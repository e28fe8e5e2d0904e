#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/file_system.h"

namespace ombrix::testing {

// The system's files (or those of `below`), but every open of a gated file
// waits until Release: a test catches a run with that file in hand, and
// looks at the program meanwhile. Over one another, they hold a run at two files.
class GatedFiles final : public FileSystem {
  public:
    // Which files' opens wait.
    using Gate = std::function<bool(const std::string& path)>;

    explicit GatedFiles(std::string gated) : gates_(Only(std::move(gated))) {}
    GatedFiles(std::string gated, FileSystem& below)
        : below_(below), gates_(Only(std::move(gated))) {}
    // Gates each file that `gates` says yes to: a run on several threads
    // waits with one such file in each.
    explicit GatedFiles(Gate gates) : gates_(std::move(gates)) {}

    // Whether an open of a gated file is waiting (or has waited).
    bool Waiting();
    void Release();
    // Releases the open once `when` says so, asked on the waiting thread: a
    // test whose own thread is kept waiting meanwhile cannot Release.
    void ReleaseWhen(std::function<bool()> when);

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override;
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override;
    bool Exists(const std::string& path) override;
    std::string FinalPath(const std::string& path) override;
    int List(const std::string& folder,
             const std::function<void(std::string_view name, bool folder)>& each) override;
    std::unique_ptr<OpenFile> CreateBeside(const std::string& path) override;
    void Rename(const std::string& from, const std::string& to) override;
    void Move(const std::string& from, const std::string& to) override;
    bool MakeFolder(const std::string& path) override;
    bool RemoveEmptyFolder(const std::string& path) override;
    void Remove(const std::string& path) override;
    void SyncFolderOf(const std::string& path) override;
    NameLimits LimitsIn(const std::string& folder) override;

  private:
    static Gate Only(std::string gated) {
        return [gated = std::move(gated)](const std::string& path) { return path == gated; };
    }
    void Wait(const std::string& path);

    FileSystem& below_ = SystemFiles();
    Gate gates_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool waiting_ = false;
    bool open_ = false;
    std::function<bool()> when_;
};

// For a folder of ROMs numbered "00000.nes" on: gates those from number
// `first` on, and no other file (not the database the check reads first).
GatedFiles::Gate NumberedRomsFrom(int first);

}  // namespace ombrix::testing
