#include "script/block_plan.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "core/cancelling_prompts.h"
#include "core/failure.h"
#include "core/file_stamp.h"
#include "core/header_bytes.h"
#include "core/text_ops.h"
#include "panel/field_panel.h"
#include "panel/save_plan.h"
#include "rom/clean_header.h"
#include "rom/load_header.h"
#include "rom/put_header.h"
#include "rom/write_header.h"
#include "script/entry_text.h"
#include "script/execute_command.h"
#include "script/expect_entry.h"
#include "script/part_head.h"
#include "script/script_path.h"
#include "script/split_at_first_blank.h"

namespace ombrix {
namespace {

// Thrown where a command needs more of the file than its first 16 bytes, or
// a block holds what this plan does not follow: the dry run plans the run.
struct NeedsDryRun {};

// A ROM as this plan holds it: its first 16 bytes, as the run will have left
// them, and what the system said of it at the one look.
struct HeldRom {
    HeaderBytes header{};
    std::uint64_t size = 0;
    FileStamp stamp;
};

// The one ROM a block works on, as the commands' file system: reads and
// writes within the first 16 bytes, and nothing else.
class HeldFiles final : public FileSystem {
  public:
    HeldFiles(const std::string& path, HeldRom& rom) : path_(path), rom_(rom) {}

    std::unique_ptr<OpenFile> Open(const std::string& path, FileAccess access) override {
        if (path != path_ || access == FileAccess::stream) {
            throw NeedsDryRun{};
        }
        return std::make_unique<File>(path_, rom_);
    }
    std::unique_ptr<OpenFile> OpenIfExists(const std::string& path, FileAccess access) override {
        return Open(path, access);
    }
    bool Exists(const std::string& path) override {
        if (path != path_) {
            throw NeedsDryRun{};
        }
        return true;
    }
    std::string FinalPath(const std::string&) override { throw NeedsDryRun{}; }
    int List(const std::string&, const std::function<void(std::string_view, bool)>&) override {
        throw NeedsDryRun{};
    }
    std::unique_ptr<OpenFile> CreateBeside(const std::string&) override { throw NeedsDryRun{}; }
    void Rename(const std::string&, const std::string&) override { throw NeedsDryRun{}; }
    void Move(const std::string&, const std::string&) override { throw NeedsDryRun{}; }
    bool MakeFolder(const std::string&) override { throw NeedsDryRun{}; }
    bool RemoveEmptyFolder(const std::string&) override { throw NeedsDryRun{}; }
    void Remove(const std::string&) override {}
    void SyncFolderOf(const std::string&) override { throw NeedsDryRun{}; }
    NameLimits LimitsIn(const std::string&) override { throw NeedsDryRun{}; }

  private:
    class File final : public OpenFile {
      public:
        File(const std::string& path, HeldRom& rom) : OpenFile(path), rom_(rom) {}
        std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
            if (offset + bytes.size() > headerSize) {
                throw NeedsDryRun{};
            }
            std::copy_n(rom_.header.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(),
                        bytes.begin());
            return bytes.size();
        }
        std::size_t ReadNext(std::span<char>) override { throw NeedsDryRun{}; }
        void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
            if (offset + bytes.size() > headerSize) {
                throw NeedsDryRun{};
            }
            std::ranges::copy(bytes, rom_.header.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        void Truncate(std::uint64_t) override { throw NeedsDryRun{}; }
        void Sync() override {}
        void Close() override {}
        std::uint64_t size() const override { return rom_.size; }
        bool regular() const override { return true; }
        FileIdentity identity() const override { return rom_.stamp.identity; }
        FileStatus status() const override { throw NeedsDryRun{}; }
        FileStamp stamp() const override { return rom_.stamp; }

      private:
        HeldRom& rom_;
    };

    const std::string& path_;
    HeldRom& rom_;
};

// The one look at a ROM: what the run's EXPECT will find of its header. A
// name no file has would be matched to one in another letter case, which the
// dry run follows.
std::optional<HeldRom> Look(const std::string& path) {
    std::unique_ptr<OpenFile> file = SystemFiles().OpenIfExists(path, FileAccess::read);
    if (!file) {
        throw NeedsDryRun{};
    }
    HeldRom rom{{}, file->size(), file->stamp()};
    std::size_t read = file->ReadAt(signatureOffset, rom.header);
    file->Close();
    if (read < headerSize) {
        return std::nullopt;
    }
    return rom;
}

std::vector<std::uint8_t> Bytes(const HeaderBytes& header) {
    return {header.begin(), header.end()};
}

class Planner {
  public:
    explicit Planner(const FieldPanel& panel) : panel_(panel.Unheard()) {}

    void Run(const PlannedScript& script, std::size_t index, const std::string& label,
             std::size_t firstEntry) {
        script_ = index;
        // A script's entries before its first EXPECT are no block's, whatever came before.
        path_.clear();
        failed_ = false;
        for (std::size_t i = 0; i < script.entries->size(); ++i) {
            std::string entry = TrimmedText((*script.entries)[i]);
            SplitText split = SplitAtFirstBlank(entry);  // a malformed entry: the dry run
            std::string word = UpperCaseText(TrimmedText(split.head));
            std::string argument = TrimmedText(split.tail);
            if (word == "REM") {
                continue;
            }
            if (word == "EXPECT") {
                // A block starts where the run starts one: at "EXPECT" and a space.
                if (!UpperCaseText(entry).starts_with("EXPECT ")) {
                    throw NeedsDryRun{};
                }
                Expect(argument);
                continue;
            }
            if (path_.empty()) {
                throw NeedsDryRun{};  // a command outside a block halts the run
            }
            if (failed_) {
                continue;
            }
            // Told only of a write: most entries make none.
            told_ = [&label, number = i + firstEntry, &entry] {
                return label + EntryLabel(number, entry);
            };
            try {
                Command(word, argument);
            } catch (const Failure&) {
                failed_ = true;
            }
        }
    }

    std::vector<PlannedWrite> writes;

  private:
    void Expect(const std::string& argument) {
        ExpectEntry expect;
        try {
            expect = ParseExpectEntry(argument);
        } catch (const Failure&) {
            throw NeedsDryRun{};
        }
        if (!IsPlainAbsolutePath(expect.path)) {
            throw NeedsDryRun{};
        }
        path_ = expect.path;
        crc_ = expect.rom.dataCrc32;
        failed_ = true;
        auto held = held_.find(path_);
        if (held == held_.end()) {
            std::optional<HeldRom> rom;
            try {
                rom = Look(path_);
            } catch (const FileError&) {
                return;  // the run's EXPECT fails the same way
            }
            if (!rom) {
                return;
            }
            held = held_.emplace(path_, *rom).first;
        }
        failed_ = held->second.header != expect.rom.header;
    }

    // What `argument` names must be the file of the block's EXPECT, spelled the same.
    void SamePath(const std::string& path) const {
        if (path != path_) {
            throw NeedsDryRun{};
        }
    }

    void Command(const std::string& word, const std::string& argument) {
        HeldRom& rom = held_.at(path_);
        HeldFiles files(path_, rom);
        if (word == "SET") {
            SetField(panel_, argument);
            return;
        }
        if (word == "OPEN") {
            SamePath(argument);
            LoadHeader(panel_, path_, files);
            return;
        }
        HeaderBytes before = rom.header;
        if (word == "SAVE") {
            SamePath(argument);
            CancellingPrompts quiet;
            WriteHeader(panel_, PlanSave(panel_), quiet, path_, Interaction::quiet, files);
        } else if (word == "CLEAN") {
            SamePath(argument);
            CleanHeader(path_, files);
        } else if (word == "HEADER") {
            HeaderEntry header = ParseHeaderEntry(argument);
            SamePath(header.path);
            PutHeader(path_, header.header, files);
        } else {
            throw NeedsDryRun{};
        }
        PlannedWrite& write = writes.emplace_back();
        write.script = script_;
        write.entry = told_();
        write.path = path_;
        write.before = Bytes(before);
        write.after = Bytes(rom.header);
        write.sizeBefore = rom.size;
        write.sizeAfter = rom.size;
        write.dataCrc32After = crc_;
    }

    FieldPanel panel_;
    std::map<std::string, HeldRom> held_;
    std::size_t script_ = 0;
    std::function<std::string()> told_;
    std::string path_;  // the file of the block that runs, "" before the first
    std::uint32_t crc_ = 0;
    bool failed_ = false;
};

}  // namespace

std::optional<std::vector<PlannedWrite>> PlanFixBlocks(const FieldPanel& panel,
                                                       const std::vector<PlannedScript>& scripts,
                                                       std::size_t firstEntry) {
    Planner planner(panel);
    try {
        for (std::size_t index = 0; index < scripts.size(); ++index) {
            const PlannedScript& script = scripts[index];
            if (script.entries->empty() || !ReadPartHead(TrimmedText(script.entries->front()))) {
                return std::nullopt;
            }
            planner.Run(script, index, scripts.size() > 1 ? *script.path + ": " : "", firstEntry);
        }
    } catch (const NeedsDryRun&) {
        return std::nullopt;
    } catch (const InvalidArgument&) {
        return std::nullopt;
    }
    return std::move(planner.writes);
}

}  // namespace ombrix
