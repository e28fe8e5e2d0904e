// Arbitrary contents of the mapper name file. Either the first 256 fields are
// the names, or the one "mappers.dat not found" message came and every name
// up to mapper 255 is "unknown"; entry 0 stays empty and no other prompt appears.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/field_reader.h"
#include "fuzz/scratch_dir.h"
#include "mappers/mapper_names.h"
#include "tests/support/scripted_prompts.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The names the file holds for mappers 0 to 255, read from memory; false when
// it has fewer than 256 fields. No second file lies beside it: the names above
// 255 stay empty.
bool ExpectedNames(std::string_view text, ombrix::MapperNames& names) {
    ombrix::FieldReader reader(text);
    for (std::size_t k = 1; k <= 256; ++k) {
        if (reader.AtEnd()) {
            return false;
        }
        names[k] = reader.ReadField();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ombrix::testing::TempDir& dir = ombrix::fuzzing::ScratchDir();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string path = dir.File("mappers.dat");
    ombrix::testing::WriteFileBytes(path, text);

    ombrix::testing::ScriptedPrompts prompts;
    ombrix::MapperNames names = ombrix::LoadMapperNames(path, prompts);

    ombrix::MapperNames expected;
    if (!ExpectedNames(text, expected)) {
        expected = {};
        std::fill(expected.begin() + 1, expected.begin() + 257, "unknown");
        Require(prompts.calls == std::vector{ombrix::testing::MessageCall(
                                     "mappers.dat not found", "Error",
                                     ombrix::MessageIcon::critical, ombrix::MessageButtons::ok)});
    } else {
        Require(prompts.calls.empty());
    }
    Require(names == expected);
    return 0;
}
