#include "gamedb/rom_hashes.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/file_handle.h"
#include "core/header_bytes.h"
#include "core/ines_signature.h"
#include "core/saturating.h"
#include "gamedb/data_hash.h"

namespace ombrix {
namespace {

constexpr std::size_t chunkSize = 1024 * 1024;
constexpr std::uint64_t noEnd = std::numeric_limits<std::uint64_t>::max();
// Data without a trainer comes in whole 8 KiB banks, so 512 bytes over
// shows a trainer the header may not flag.
constexpr std::uint64_t romBank = chrRomUnit;

// Where each digest of a file begins and ends, from its header and size,
// before any of its data is read.
struct HashPlan {
    bool declaredTrainer = false;  // the declared data starts after a trainer
    bool wholeTrainer = false;     // the first 512 bytes after the header are one
    std::uint64_t wholeBegin = 0;
    std::uint64_t declaredBegin = 0;
    std::uint64_t prgEnd = 0;
    std::uint64_t chrEnd = 0;
    std::uint64_t declaredEnd = 0;  // past chrEnd by the misc ROMs
    std::uint64_t chrSize = 0;
    // The declared data is a prefix of the whole unless they disagree on the trainer.
    bool separateDeclared = false;
    // The whole file is hashed as ROM data too, its first 512 bytes a trainer or not.
    bool headerless = false;
    bool headerlessTrainer = false;
    // Where a piece fed must end: the edges of both trainers and the three ends
    // above, in order.
    std::array<std::uint64_t, 6> cuts{};
};

HashPlan PlanHashes(const HeaderBytes& header, std::uint64_t size) {
    DeclaredSizes declared = DeclaredSizesOf(header);
    bool roomForTrainer = size >= headerSize + trainerSize;
    std::uint64_t data = size - std::min<std::uint64_t>(size, headerSize);
    HashPlan plan;
    plan.declaredTrainer = declared.trainer && roomForTrainer;
    plan.declaredBegin = headerSize + (plan.declaredTrainer ? trainerSize : 0);
    plan.prgEnd = SaturatingSum(plan.declaredBegin, declared.prg);
    plan.chrEnd = SaturatingSum(plan.prgEnd, declared.chr);
    plan.declaredEnd = declared.miscRoms ? std::max(plan.chrEnd, size) : plan.chrEnd;
    plan.chrSize = declared.chr;
    bool wholeTrainer = data % romBank == trainerSize ? true
                        : data % romBank == 0         ? false
                                                      : declared.trainer;
    plan.wholeTrainer = wholeTrainer && roomForTrainer;
    plan.wholeBegin = headerSize + (plan.wholeTrainer ? trainerSize : 0);
    plan.separateDeclared = plan.declaredTrainer != plan.wholeTrainer;
    plan.headerless = !StartsWithInesSignature(header);
    plan.headerlessTrainer = plan.headerless && size % romBank == trainerSize;
    plan.cuts = {headerSize,       headerSize + trainerSize,
                 plan.prgEnd,      plan.chrEnd,
                 plan.declaredEnd, plan.headerlessTrainer ? trainerSize : headerSize};
    std::sort(plan.cuts.begin(), plan.cuts.end());
    return plan;
}

// One stretch of the file being hashed, [begin, end).
struct Track {
    std::uint64_t begin;
    std::uint64_t end;
    DataHash hash;

    void Feed(std::uint64_t offset, std::span<const std::uint8_t> piece) {
        if (offset >= begin && offset < end) {
            hash.Update(piece);
        }
    }
};

RomDigest WithTrainer(DataHash hash, bool trainer, std::span<const std::uint8_t> bytes) {
    if (trainer) {
        hash.Update(bytes);
    }
    return hash.Digest();
}

// Feeds the bytes of a file, front to back, to the digests its plan calls
// for, and takes each digest where its stretch ends. A database hashes the
// trainer last, so the trainer is kept and added when the digests are taken.
class HashFeeder {
  public:
    explicit HashFeeder(const HashPlan& plan) : plan_(plan), whole_{plan.wholeBegin, noEnd, {}} {
        if (plan.separateDeclared) {
            separate_ = Track{plan.declaredBegin, plan.declaredEnd, {}};
        }
        if (plan.headerless) {
            headerless_ = Track{plan.headerlessTrainer ? trainerSize : 0, noEnd, {}};
        }
    }

    void Feed(std::uint64_t position, std::span<const std::uint8_t> bytes) {
        std::uint64_t end = position + bytes.size();
        for (std::uint64_t at = position; at < end;) {
            auto next = std::upper_bound(plan_.cuts.begin(), plan_.cuts.end(), at);
            std::uint64_t stop = next == plan_.cuts.end() ? end : std::min(end, *next);
            FeedPiece(at, bytes.subspan(at - position, stop - at));
            at = stop;
            Reached(at);
        }
    }

    void Finish(RomHashes& hashes) const {
        hashes.fileSize = whole_.hash.size() + whole_.begin;
        hashes.wholeHasTrainer = plan_.wholeTrainer;
        hashes.whole = WithTrainer(whole_.hash, plan_.wholeTrainer, trainer_);
        hashes.dataCrc32 = hashes.whole.crc32;
        if (plan_.wholeTrainer) {
            DataHash trainer;
            trainer.Update(trainer_);
            hashes.dataCrc32 = DataHash::Crc32OfBoth(
                trainer.Digest().crc32, whole_.hash.Digest().crc32, whole_.hash.size());
        }
        if (declared_) {
            hashes.declared = WithTrainer(*declared_, plan_.declaredTrainer, trainer_);
        }
        hashes.prg = prg_;
        hashes.chrSize = chrSize_;
        hashes.chrCrc32 = chrCrc32_;
        if (headerless_) {
            hashes.headerless =
                WithTrainer(headerless_->hash, plan_.headerlessTrainer, headerlessTrainer_);
        }
    }

  private:
    Track& DeclaredTrack() { return separate_ ? *separate_ : whole_; }

    void FeedPiece(std::uint64_t at, std::span<const std::uint8_t> piece) {
        if (at >= headerSize && at < headerSize + trainerSize) {
            std::copy(piece.begin(), piece.end(), trainer_.begin() + (at - headerSize));
        }
        whole_.Feed(at, piece);
        if (separate_) {
            separate_->Feed(at, piece);
        }
        if (headerless_) {
            if (plan_.headerlessTrainer && at < trainerSize) {
                std::copy(piece.begin(), piece.end(), headerlessTrainer_.begin() + at);
            }
            headerless_->Feed(at, piece);
        }
    }

    // The PRG ROM's digest where it ends; where the CHR ROM ends, its CRC-32
    // worked out from the running CRCs; where the declared data ends, its digest.
    void Reached(std::uint64_t offset) {
        if (offset == plan_.prgEnd) {
            prg_ = DeclaredTrack().hash.Digest();
        }
        if (offset == plan_.chrEnd && plan_.chrSize > 0) {
            chrSize_ = plan_.chrSize;
            chrCrc32_ = DataHash::Crc32OfRest(DeclaredTrack().hash.Digest().crc32, prg_->crc32,
                                              plan_.chrSize);
        }
        if (offset == plan_.declaredEnd) {
            declared_ = DeclaredTrack().hash;
        }
    }

    HashPlan plan_;
    Track whole_;
    std::optional<Track> separate_;
    std::array<std::uint8_t, trainerSize> trainer_{};
    std::optional<Track> headerless_;
    std::array<std::uint8_t, trainerSize> headerlessTrainer_{};
    std::optional<RomDigest> prg_;
    std::optional<DataHash> declared_;
    std::optional<std::uint64_t> chrSize_;
    std::optional<std::uint32_t> chrCrc32_;
};

}  // namespace

DeclaredSizes DeclaredSizesOf(const HeaderBytes& header) {
    // The marker alone decides: a file too short for its NES 2.0 sizes still
    // declares them, and so has no declared data.
    HeaderVersion version = HasNes20Marker(header) ? HeaderVersion::nes20 : HeaderVersion::ines;
    DeclaredSizes sizes;
    sizes.trainer = FieldValue(header, HeaderField::trainer, version) != 0;
    sizes.prg = PrgRomSize(header, version);
    sizes.chr = ChrRomSize(header, version);
    sizes.miscRoms = FieldValue(header, HeaderField::miscRoms, version) != 0;
    return sizes;
}

RomHashes HashRomFile(const std::string& path, FileSystem& files) {
    FileHandle file = FileHandle::OpenForReading(path, files);
    RomHashes hashes;
    hashes.stamp = file.stamp();
    hashes.status = file.status();
    std::vector<std::uint8_t> buffer(chunkSize);
    std::size_t count = file.ReadAt(signatureOffset, buffer);
    if (count < headerSize) {
        throw NotARom(path, "shorter than an iNES header (16 bytes)");
    }
    std::copy_n(buffer.begin(), headerSize, hashes.header.begin());

    HashFeeder feeder(PlanHashes(hashes.header, file.size()));
    for (std::uint64_t position = 0; count > 0;) {
        feeder.Feed(position, std::span(buffer).first(count));
        position += count;
        count = file.ReadAt(position, buffer);
    }
    file.Close();
    feeder.Finish(hashes);
    return hashes;
}

}  // namespace ombrix
