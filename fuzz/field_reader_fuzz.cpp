// Arbitrary bytes read as fields. A file and the same text in memory must give
// the same fields, also when a field straddles the file reader's chunk
// boundary; every field is consumed and the reader ends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/field_reader.h"
#include "fuzz/scratch_dir.h"

namespace {

// The reader fetches files in chunks of this size.
constexpr std::size_t chunkSize = 64 * 1024;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::string> AllFields(ombrix::FieldReader reader, std::size_t textSize) {
    std::vector<std::string> fields;
    std::size_t characters = 0;
    while (!reader.AtEnd()) {
        fields.push_back(reader.ReadField());
        characters += fields.back().size();
        // Each field consumes a character or follows a comma, so this bounds any loop.
        Require(fields.size() <= textSize + 1 && characters <= textSize);
    }
    try {
        reader.ReadField();
        std::abort();
    } catch (const ombrix::InputPastEnd&) {
    }
    reader.Close();
    return fields;
}

std::vector<std::string> FileFields(const ombrix::testing::TempDir& dir, std::string_view text) {
    std::string path = dir.File("fields.txt");
    ombrix::testing::WriteFileBytes(path, text);
    return AllFields(ombrix::FieldReader::OpenFile(path), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ombrix::testing::TempDir& dir = ombrix::fuzzing::ScratchDir();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields = AllFields(ombrix::FieldReader(text), size);
    Require(FileFields(dir, text) == fields);

    // With a first byte of 1, the input again behind one long line, placed so
    // that the first chunk boundary falls after `split` of its bytes: the
    // reader meets the boundary in whatever state that start leaves it, and
    // must still give the long line and then the same fields.
    if (size > 1 && data[0] == 1) {
        std::size_t split = data[1] % size;
        std::string line(chunkSize - split - 1, 'x');
        fields.insert(fields.begin(), line);
        Require(FileFields(dir, line + "\n" + std::string(text)) == fields);
    }
    return 0;
}
