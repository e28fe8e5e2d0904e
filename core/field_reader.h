#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_handle.h"

namespace ombrix {

// Reads a text file as a sequence of fields, the way mappers.dat and script
// files are read:
// - fields end at a comma or a line end (CR, CR LF or a lone LF), which is
//   consumed with the field; the end of the file ends the last field, also
//   right after a comma;
// - a UTF-8 byte-order mark at the start of the file is not part of the text;
// - blanks and tabs in front of a field are skipped, and blanks at the end of
//   an unquoted field are dropped;
// - a field that begins with a double quote runs to the next double quote
//   (commas and line ends inside belong to it); what follows the closing
//   quote up to the next comma or line end is dropped;
// - a file whose last line ends with a line end has no empty field after it;
// - a field that runs longer than maxFieldLength bytes (its leading blanks
//   included) fails with FieldTooLong, so a file without separators, or
//   /dev/zero, costs bounded memory and time.
// The file is read in chunks as fields are asked for, never all at once.
class FieldReader {
  public:
    // Longer by far than any path or mapper name a file can usefully hold.
    static constexpr std::size_t maxFieldLength = 1024 * 1024;

    // A regular file. Throws FileError when it cannot be opened or is none.
    static FieldReader OpenFile(const std::string& path);
    // Any readable file: a regular file, a pipe, a terminal.
    static FieldReader OpenStream(const std::string& path);
    // Fields of a text held in memory.
    explicit FieldReader(std::string_view text);

    // Whether every field has been read. Throws FileError when reading fails.
    bool AtEnd();
    // The next field. Throws InputPastEnd when AtEnd, FieldTooLong when it
    // runs too long, FileError when reading fails.
    std::string ReadField();
    // Closes the file, reporting a failure of the close.
    void Close();
    // Whether the text comes from a regular file (or from memory).
    bool FromRegularFile() const { return !file_ || file_->regular(); }

  private:
    explicit FieldReader(FileHandle file);

    // Whether `count` characters are there from the reading position on;
    // fewer only at the end of the text.
    bool Fill(std::size_t count);
    // The character at the reading position, or nothing at the end of the text.
    std::optional<char> Peek();
    void Advance() { ++position_; }
    // Advances past a character of the field being read, within its length limit.
    void Consume();
    // Consumes the characters up to the first for which `stop` holds or the
    // end of the text, adding them to `field` when it is given, within the
    // length limit.
    template <typename Stop>
    void ConsumeUntil(Stop stop, std::string* field);
    // Consumes the comma or line end at the reading position, if any.
    void SkipDelimiter();
    void SkipByteOrderMark();

    std::optional<FileHandle> file_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::size_t fieldLength_ = 0;
};

}  // namespace ombrix
