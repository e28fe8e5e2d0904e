/*
 * Cuts text into fields over a sliding buffer. Fill drops what has been read and appends the next
 * chunk, and each look at unread text goes through it first, so a field or a CR LF may straddle
 * two chunks. ReadField takes the blanks, the quoted or plain text and then the delimiter, with
 * fieldLength_ counting across the steps before the delimiter. A reader of memory has no file_, so
 * its buffer is the whole text.
 */
#include "core/field_reader.h"

#include <algorithm>

#include "core/failure.h"

namespace ombrix {
namespace {

constexpr std::size_t chunkSize = 64 * 1024;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool EndsField(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

bool EndsQuote(char c) {
    return c == '"';
}

}  // namespace

FieldReader FieldReader::OpenFile(const std::string& path) {
    return FieldReader(FileHandle::OpenForReading(path));
}

FieldReader FieldReader::OpenStream(const std::string& path) {
    return FieldReader(FileHandle::OpenStream(path));
}

FieldReader::FieldReader(std::string_view text) : buffer_(text) {
    SkipByteOrderMark();
}

FieldReader::FieldReader(FileHandle file) : file_(std::move(file)) {
    SkipByteOrderMark();
}

void FieldReader::SkipByteOrderMark() {
    if (Fill(byteOrderMark.size()) &&
        std::string_view(buffer_).substr(position_, byteOrderMark.size()) == byteOrderMark) {
        position_ += byteOrderMark.size();
    }
}

// Erasing moves the unread bytes to the front, so a view or index into buffer_ taken before a call
// must not be used after it.
bool FieldReader::Fill(std::size_t count) {
    while (buffer_.size() - position_ < count && file_) {
        // Keep the unread rest and read the next chunk behind it.
        buffer_.erase(0, position_);
        position_ = 0;
        std::size_t kept = buffer_.size();
        buffer_.resize(kept + chunkSize);
        std::size_t read = file_->ReadNext(std::span(buffer_).subspan(kept));
        buffer_.resize(kept + read);
        if (read == 0) {
            break;
        }
    }
    return buffer_.size() - position_ >= count;
}

std::optional<char> FieldReader::Peek() {
    if (!Fill(1)) {
        return std::nullopt;
    }
    return buffer_[position_];
}

bool FieldReader::AtEnd() {
    return !Peek();
}

void FieldReader::Consume() {
    if (++fieldLength_ > maxFieldLength) {
        throw FieldTooLong(maxFieldLength);
    }
    Advance();
}

template <typename Stop>
void FieldReader::ConsumeUntil(Stop stop, std::string* field) {
    // A run of the buffer at a time: a script holds a thousand fields.
    while (Fill(1)) {
        std::string_view rest = std::string_view(buffer_).substr(position_);
        auto count =
            static_cast<std::size_t>(std::find_if(rest.begin(), rest.end(), stop) - rest.begin());
        // Checked before the append, so the field never grows past the limit; exactly
        // maxFieldLength bytes still pass.
        if (fieldLength_ + count > maxFieldLength) {
            throw FieldTooLong(maxFieldLength);
        }
        if (field != nullptr) {
            field->append(rest.substr(0, count));
        }
        fieldLength_ += count;
        position_ += count;
        // A stop character was found and stays unread; otherwise the run reached the buffer's end
        // and the next chunk may continue it.
        if (count < rest.size()) {
            return;
        }
    }
}

void FieldReader::SkipDelimiter() {
    std::optional<char> c = Peek();
    if (c == ',') {
        Advance();
    } else if (c == '\r') {
        Advance();
        if (Peek() == '\n') {
            Advance();
        }
    } else if (c == '\n') {
        Advance();
    }
}

std::string FieldReader::ReadField() {
    if (AtEnd()) {
        throw InputPastEnd();
    }
    fieldLength_ = 0;
    std::optional<char> c = Peek();
    while (c == ' ' || c == '\t') {
        Consume();
        c = Peek();
    }
    std::string field;
    if (c == '"') {
        // The opening quote goes first, or the search for the closing one would stop on it. The
        // text "a,b" x,c gives a,b and then c.
        Consume();
        ConsumeUntil(EndsQuote, &field);
        // The closing quote and whatever follows it up to the delimiter.
        ConsumeUntil(EndsField, nullptr);
    } else {
        ConsumeUntil(EndsField, &field);
        // Leading blanks are gone already, so npos means an empty field.
        std::size_t last = field.find_last_not_of(' ');
        field.erase(last == std::string::npos ? 0 : last + 1);
    }
    SkipDelimiter();
    // A long field kept among a thousand must not keep its growth room too.
    if (field.capacity() > field.size() + field.size() / 4 + 64) {
        field.shrink_to_fit();
    }
    return field;
}

// What is still buffered stays readable and becomes the rest of the text.
void FieldReader::Close() {
    if (file_) {
        file_->Close();
        file_.reset();
    }
}

}  // namespace ombrix
