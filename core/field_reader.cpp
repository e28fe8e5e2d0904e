#include "core/field_reader.h"

#include "core/failure.h"

namespace ombrix {
namespace {

constexpr std::size_t chunkSize = 64 * 1024;

bool EndsLine(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

FieldReader FieldReader::OpenFile(const std::string& path) {
    return FieldReader(FileHandle::OpenForReading(path));
}

FieldReader::FieldReader(std::string_view text) : buffer_(text) {}

FieldReader::FieldReader(FileHandle file) : file_(std::move(file)) {}

std::optional<char> FieldReader::Peek() {
    if (position_ == buffer_.size() && file_) {
        buffer_.resize(chunkSize);
        buffer_.resize(file_->ReadNext(buffer_));
        position_ = 0;
    }
    if (position_ == buffer_.size()) {
        return std::nullopt;
    }
    return buffer_[position_];
}

bool FieldReader::AtEnd() {
    return !moreFieldFollows_ && !Peek();
}

void FieldReader::SkipDelimiter() {
    std::optional<char> c = Peek();
    if (c == ',') {
        Advance();
        moreFieldFollows_ = true;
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
    moreFieldFollows_ = false;
    std::optional<char> c = Peek();
    while (c == ' ' || c == '\t') {
        Advance();
        c = Peek();
    }
    std::string field;
    if (c == '"') {
        Advance();
        for (c = Peek(); c && c != '"'; c = Peek()) {
            field += *c;
            Advance();
        }
        for (c = Peek(); c && *c != ',' && !EndsLine(*c); c = Peek()) {
            Advance();
        }
    } else {
        for (; c && *c != ',' && !EndsLine(*c); c = Peek()) {
            field += *c;
            Advance();
        }
        std::size_t last = field.find_last_not_of(' ');
        field.erase(last == std::string::npos ? 0 : last + 1);
    }
    SkipDelimiter();
    return field;
}

void FieldReader::Close() {
    if (file_) {
        file_->Close();
        file_.reset();
    }
}

}  // namespace ombrix
