#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "core/file_system.h"

namespace ombrix {

// An open file that passes every call on to another, for a wrapper that
// changes only a few of them to override just those.
class ForwardingFile : public OpenFile {
  public:
    explicit ForwardingFile(std::unique_ptr<OpenFile> file)
        : OpenFile(file->path()), file_(std::move(file)) {}

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        return file_->ReadAt(offset, bytes);
    }
    std::size_t ReadNext(std::span<char> bytes) override { return file_->ReadNext(bytes); }
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        file_->WriteAt(offset, bytes);
    }
    void Truncate(std::uint64_t length) override { file_->Truncate(length); }
    void Sync() override { file_->Sync(); }
    void Close() override { file_->Close(); }
    std::uint64_t size() const override { return file_->size(); }
    bool regular() const override { return file_->regular(); }
    FileIdentity identity() const override { return file_->identity(); }
    FileStatus status() const override { return file_->status(); }
    FileStamp stamp() const override { return file_->stamp(); }

  protected:
    OpenFile& forwarded() const { return *file_; }

  private:
    std::unique_ptr<OpenFile> file_;
};

}  // namespace ombrix
