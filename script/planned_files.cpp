#include "script/planned_files.h"

#include <algorithm>
#include <vector>

#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/forwarding_file.h"

namespace ombrix {

PlannedFiles::PlannedFiles(FileSystem& files, const RunPlan& plan) : files_(files) {
    for (const PlannedWrite& write : plan.writes) {
        planned_.emplace(write.script, write.entry);
    }
}

class PlannedFiles::Watched final : public ForwardingFile {
  public:
    Watched(PlannedFiles& owner, std::unique_ptr<OpenFile> file)
        : ForwardingFile(std::move(file)), owner_(owner) {}
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        // Bytes written over themselves change nothing, which needs no undo.
        std::vector<std::uint8_t> there(bytes.size());
        if (ReadAt(offset, there) != bytes.size() ||
            !std::equal(there.begin(), there.end(), bytes.begin())) {
            owner_.Planned(path());
        }
        ForwardingFile::WriteAt(offset, bytes);
    }
    void Truncate(std::uint64_t length) override {
        owner_.Planned(path());
        ForwardingFile::Truncate(length);
    }

  private:
    PlannedFiles& owner_;
};

std::unique_ptr<OpenFile> PlannedFiles::Watch(std::unique_ptr<OpenFile> file, FileAccess access) {
    if (file == nullptr || access != FileAccess::update) {
        return file;
    }
    return std::make_unique<Watched>(*this, std::move(file));
}

void PlannedFiles::Planned(const std::string& path) {
    if (!planned_.contains({script_, entry_})) {
        throw Failure(path + ": its undo could not be planned, so it was not changed");
    }
}

}  // namespace ombrix
