/*
 * Holds chosen file opens at a gate until a test lets them go, so that the test can act while
 * another thread is stopped there. Both kinds of open go through Wait first, and the other calls
 * pass straight to the files below. The mutex guards the flags shared between the threads.
 */
#include "tests/support/gated_files.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace ombrix::testing {

bool GatedFiles::Waiting() {
    std::lock_guard lock(mutex_);
    // Stays true once an open has reached the gate, even after it was let through.
    return waiting_;
}

void GatedFiles::Release() {
    std::lock_guard lock(mutex_);
    // The gate stays open from here on, so later opens do not stop either.
    open_ = true;
    released_.notify_all();
}

void GatedFiles::ReleaseWhen(std::function<bool()> when) {
    std::lock_guard lock(mutex_);
    // No notification is needed, because a waiting open looks at the condition again about every
    // millisecond.
    when_ = std::move(when);
}

void GatedFiles::Wait(const std::string& path) {
    if (!gates_(path)) {
        return;
    }
    std::unique_lock lock(mutex_);
    waiting_ = true;
    // The condition is called with mutex_ held, so it must not call back into Waiting or Release.
    while (!open_ && !(when_ && when_())) {
        released_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

std::unique_ptr<OpenFile> GatedFiles::Open(const std::string& path, FileAccess access) {
    Wait(path);
    return below_.Open(path, access);
}

std::unique_ptr<OpenFile> GatedFiles::OpenIfExists(const std::string& path, FileAccess access) {
    Wait(path);
    return below_.OpenIfExists(path, access);
}

bool GatedFiles::Exists(const std::string& path) {
    return below_.Exists(path);
}

std::string GatedFiles::FinalPath(const std::string& path) {
    return below_.FinalPath(path);
}

int GatedFiles::List(const std::string& folder,
                     const std::function<void(std::string_view name, bool folder)>& each) {
    return below_.List(folder, each);
}

std::unique_ptr<OpenFile> GatedFiles::CreateBeside(const std::string& path) {
    return below_.CreateBeside(path);
}

void GatedFiles::Rename(const std::string& from, const std::string& to) {
    below_.Rename(from, to);
}

void GatedFiles::Move(const std::string& from, const std::string& to) {
    below_.Move(from, to);
}

bool GatedFiles::MakeFolder(const std::string& path) {
    return below_.MakeFolder(path);
}

bool GatedFiles::RemoveEmptyFolder(const std::string& path) {
    return below_.RemoveEmptyFolder(path);
}

void GatedFiles::Remove(const std::string& path) {
    below_.Remove(path);
}

void GatedFiles::SyncFolderOf(const std::string& path) {
    below_.SyncFolderOf(path);
}

NameLimits GatedFiles::LimitsIn(const std::string& folder) {
    return below_.LimitsIn(folder);
}

GatedFiles::Gate NumberedRomsFrom(int first) {
    char from[32];
    // Padding to five digits makes text order equal number order: for 7 the bound is "00007.nes",
    // which "00012.nes" passes and "00003.nes" does not.
    std::snprintf(from, sizeof from, "%05d.nes", first);
    return [from = std::string(from)](const std::string& path) {
        const std::string name = std::filesystem::path(path).filename().string();
        return name.size() == from.size() && name.ends_with(".nes") && name >= from;
    };
}

}  // namespace ombrix::testing
