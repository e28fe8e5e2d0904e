#include "gamedb/ines_fields.h"

#include <algorithm>

namespace ombrix {
namespace {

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

InesFields InesFieldsOf(const std::array<std::uint8_t, 16>& header) {
    InesFields fields;
    fields.mapper = (header[7] & 0xF0) | (header[6] >> 4);
    fields.prg = header[4];
    fields.chr = header[5];
    fields.vertical = (header[6] & 0x01) != 0;
    fields.battery = (header[6] & 0x02) != 0;
    fields.trainer = (header[6] & 0x04) != 0;
    fields.fourScreen = (header[6] & 0x08) != 0;
    return fields;
}

std::optional<MirroringBits> MirroringBitsOf(char code, int mapper) {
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
