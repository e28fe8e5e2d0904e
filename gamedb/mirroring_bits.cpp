/*
 * Finds the two mirroring bits for a database code by searching a table, in which mappers 30 and
 * 218 have rows of their own.
 */
#include "gamedb/mirroring_bits.h"

#include <algorithm>
#include <array>

namespace ombrix {
namespace {

// Negative, so that it equals no real mapper number.
constexpr int otherMappers = -1;

struct MirroringRow {
    int mapper;
    char code;
    MirroringBits bits;
};

constexpr std::array<MirroringRow, 11> mirroringRows{{
    {otherMappers, 'H', {false, false}},
    {otherMappers, 'V', {false, true}},
    {otherMappers, '4', {true, false}},
    {30, 'H', {false, false}},
    {30, 'V', {false, true}},
    {30, '1', {true, false}},
    {30, '4', {true, true}},
    {218, 'H', {false, false}},
    {218, 'V', {false, true}},
    {218, '0', {true, false}},
    {218, '1', {true, true}},
}};

}  // namespace

std::optional<MirroringBits> MirroringBitsOf(char code, int mapper) {
    // There is no falling back to the shared rows: code 4 sets one bit for mapper 4, both for
    // mapper 30, and gives nothing for mapper 218.
    int table = mapper == 30 || mapper == 218 ? mapper : otherMappers;
    auto row = std::find_if(mirroringRows.begin(), mirroringRows.end(), [&](const MirroringRow& r) {
        return r.mapper == table && r.code == code;
    });
    if (row == mirroringRows.end()) {
        return std::nullopt;
    }
    return row->bits;
}

}  // namespace ombrix
