#include "gamedb/rom_hashes.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/file_handle.h"
#include "core/ines_signature.h"
#include "gamedb/data_hash.h"

namespace ombrix {
namespace {

constexpr std::size_t chunkSize = 1024 * 1024;
constexpr std::uint64_t headerSize = 16;
constexpr std::uint64_t trainerSize = 512;
constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() / 4;

// NES 2.0 sizes: a 12-bit count of units, or with the high nibble all ones
// 2^E * (2M + 1) bytes from the low byte.
std::uint64_t Nes20Size(std::uint8_t low, std::uint8_t high, std::uint64_t unit) {
    if (high != 0x0F) {
        return ((static_cast<std::uint64_t>(high) << 8) | low) * unit;
    }
    unsigned exponent = low >> 2;
    std::uint64_t multiplier = (low & 3u) * 2 + 1;
    return exponent >= 60 ? huge : (std::uint64_t{1} << exponent) * multiplier;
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

}  // namespace

DeclaredSizes DeclaredSizesOf(const std::array<std::uint8_t, 16>& header) {
    DeclaredSizes sizes;
    sizes.trainer = (header[6] & 0x04) != 0;
    if ((header[7] & 0x0C) == 0x08) {
        sizes.prg = Nes20Size(header[4], header[9] & 0x0F, 16384);
        sizes.chr = Nes20Size(header[5], header[9] >> 4, 8192);
    } else {
        sizes.prg = header[4] * std::uint64_t{16384};
        sizes.chr = header[5] * std::uint64_t{8192};
    }
    return sizes;
}

RomHashes HashRomFile(const std::string& path) {
    FileHandle file = FileHandle::OpenForReading(path);
    RomHashes hashes;
    std::vector<std::uint8_t> buffer(chunkSize);
    std::size_t count = file.ReadAt(0, buffer);
    if (count < headerSize) {
        throw NotARom(path, "shorter than an iNES header (16 bytes)");
    }
    std::copy_n(buffer.begin(), headerSize, hashes.header.begin());
    if (!StartsWithInesSignature(hashes.header)) {
        throw NotARom(path, "not an iNES file: it does not start with \"NES\" and 1A");
    }

    std::uint64_t size = file.size();
    std::uint64_t data = size - std::min(size, headerSize);
    DeclaredSizes declared = DeclaredSizesOf(hashes.header);
    bool declaredTrainer = declared.trainer && size >= headerSize + trainerSize;
    std::uint64_t declaredBegin = headerSize + (declaredTrainer ? trainerSize : 0);
    std::uint64_t prgEnd = std::min(declaredBegin + declared.prg, huge);
    std::uint64_t declaredEnd = std::min(prgEnd + declared.chr, huge);
    bool wholeTrainer = data % 8192 == trainerSize ? true
                        : data % 8192 == 0         ? false
                                                   : declared.trainer;
    wholeTrainer = wholeTrainer && size >= headerSize + trainerSize;
    hashes.wholeHasTrainer = wholeTrainer;

    Track whole{headerSize + (wholeTrainer ? trainerSize : 0), std::uint64_t(-1), {}};
    // The declared data is a prefix of the whole unless they disagree on the trainer.
    std::optional<Track> separate;
    if (declaredTrainer != wholeTrainer) {
        separate = Track{declaredBegin, declaredEnd, {}};
    }
    Track& declaredTrack = separate ? *separate : whole;
    std::array<std::uint8_t, trainerSize> trainer{};
    std::optional<DataHash> declaredHash;

    std::vector<std::uint64_t> cuts{headerSize, headerSize + trainerSize, prgEnd, declaredEnd};
    std::sort(cuts.begin(), cuts.end());
    auto reached = [&](std::uint64_t offset) {
        if (offset == prgEnd) {
            hashes.prg = declaredTrack.hash.Digest();
        }
        if (offset == declaredEnd) {
            declaredHash = declaredTrack.hash;
            if (declared.chr > 0) {
                hashes.chrSize = declared.chr;
                hashes.chrCrc32 = DataHash::Crc32OfRest(declaredHash->Digest().crc32,
                                                        hashes.prg->crc32, declared.chr);
            }
        }
    };
    for (std::uint64_t position = 0; count > 0;) {
        std::uint64_t end = position + count;
        for (std::uint64_t at = position; at < end;) {
            auto next = std::upper_bound(cuts.begin(), cuts.end(), at);
            std::uint64_t stop = next == cuts.end() ? end : std::min(end, *next);
            std::span<const std::uint8_t> piece(buffer.data() + (at - position), stop - at);
            if (at >= headerSize && at < headerSize + trainerSize) {
                std::copy(piece.begin(), piece.end(), trainer.begin() + (at - headerSize));
            }
            whole.Feed(at, piece);
            if (separate) {
                separate->Feed(at, piece);
            }
            at = stop;
            reached(at);
        }
        position = end;
        count = file.ReadAt(position, buffer);
    }
    file.Close();

    hashes.fileSize = whole.hash.size() + whole.begin;
    hashes.whole = WithTrainer(whole.hash, wholeTrainer, trainer);
    if (declaredHash) {
        hashes.declared = WithTrainer(*declaredHash, declaredTrainer, trainer);
    }
    return hashes;
}

}  // namespace ombrix
