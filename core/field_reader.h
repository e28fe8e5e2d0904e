#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_handle.h"

namespace ombrix {

// Reads a text file as a sequence of fields, the way mappers.dat and script
// files are read:
// - fields end at a comma or a line end (CR, CR LF or a lone LF), which is
//   consumed with the field; a comma always starts one more field;
// - blanks and tabs in front of a field are skipped, and blanks at the end of
//   an unquoted field are dropped;
// - a field that begins with a double quote runs to the next double quote
//   (commas and line ends inside belong to it); what follows the closing
//   quote up to the next comma or line end is dropped;
// - a file whose last line ends with a line end has no empty field after it.
// The file is read in chunks as fields are asked for, never all at once.
class FieldReader {
  public:
    // Throws FileError when the file cannot be opened.
    static FieldReader OpenFile(const std::string& path);
    // Fields of a text held in memory.
    explicit FieldReader(std::string_view text);

    // Whether every field has been read. Throws FileError when reading fails.
    bool AtEnd();
    // The next field. Throws InputPastEnd when AtEnd, FileError when reading fails.
    std::string ReadField();
    // Closes the file, reporting a failure of the close.
    void Close();

  private:
    explicit FieldReader(FileHandle file);

    // The character at the reading position, or nothing at the end of the text.
    std::optional<char> Peek();
    void Advance() { ++position_; }
    // Consumes the comma or line end at the reading position, if any.
    void SkipDelimiter();

    std::optional<FileHandle> file_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool moreFieldFollows_ = false;
};

}  // namespace ombrix
