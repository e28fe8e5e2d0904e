/*
 * Decodes the iNES fields of a header into plain values, and separately looks up the two mirroring
 * bits that a database code means for a mapper.
 */
#include "gamedb/ines_fields.h"

#include <algorithm>

namespace ombrix {
namespace {

// Stands for every mapper without rows of its own; a real mapper number is not negative.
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

InesFields InesFieldsOf(const HeaderBytes& header) {
    // The version is given as iNES here, not detected from the header.
    HeaderFields decoded(header, HeaderVersion::ines);
    auto number = [&](HeaderField field) { return static_cast<int>(decoded[field]); };
    auto flag = [&](HeaderField field) { return decoded[field] != 0; };
    InesFields fields;
    fields.mapper = number(HeaderField::mapper);
    fields.prg = number(HeaderField::prgRom);
    fields.chr = number(HeaderField::chrRom);
    fields.vertical = flag(HeaderField::verticalMirroring);
    fields.battery = flag(HeaderField::battery);
    fields.trainer = flag(HeaderField::trainer);
    fields.fourScreen = flag(HeaderField::fourScreen);
    return fields;
}

std::optional<MirroringBits> MirroringBitsOf(char code, int mapper) {
    // Mappers 30 and 218 do not fall back to the general rows: '4' gives both bits for 30, the
    // four-screen bit alone for mapper 4, and nothing for 218.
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
