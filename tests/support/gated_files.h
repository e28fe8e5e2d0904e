#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/file_system.h"

namespace ombrix::testing {

// The system's files (or those of `below`), but every open of `gated` waits
// until Release: a test catches a run with that file in hand, and looks at
// the program meanwhile. Over one another, they hold a run at two files.
class GatedFiles final : public FileSystem {
  public:
    explicit GatedFiles(std::string gated) : gated_(std::move(gated)) {}
    GatedFiles(std::string gated, FileSystem& below) : below_(below), gated_(std::move(gated)) {}

    // Whether an open of the gated file is waiting (or has waited).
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
    void Remove(const std::string& path) override;
    void SyncFolderOf(const std::string& path) override;

  private:
    void Wait(const std::string& path);

    FileSystem& below_ = SystemFiles();
    std::string gated_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool waiting_ = false;
    bool open_ = false;
    std::function<bool()> when_;
};

}  // namespace ombrix::testing
