#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace ombrix {

// Every failure an operation can signal. Callers that turn failures into a
// result or a message catch this type and nothing wider.
class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& text) : std::runtime_error(text), text_(text) {}
    // The whole text; what() ends at a NUL byte that a path may hold.
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// What a window needs to say an Overflow of a header field in its own words:
// the key that names the field, its value, why, and the range that holds it
// or the console type it needs.
struct FieldRefusal {
    enum class Why { needsNes20, doesNotFit, needsConsole };
    std::string key;
    std::uint64_t value = 0;
    Why why = Why::doesNotFit;
    std::string detail;
};

// A number outside the range of the result type. Where the caller knows which
// field held the number, the text says so and gives the range; a header
// field's also carries its refusal, which outlives a copy as an Overflow.
class Overflow : public Failure {
  public:
    Overflow() : Failure("Overflow") {}
    explicit Overflow(const std::string& text) : Failure(text) {}
    Overflow(const std::string& text, FieldRefusal refusal)
        : Failure(text), refusal_(std::move(refusal)) {}
    const std::optional<FieldRefusal>& refusal() const { return refusal_; }

  private:
    std::optional<FieldRefusal> refusal_;
};

// A start position below 1, a negative length, a text without the blank a split needs.
class InvalidArgument : public Failure {
  public:
    explicit InvalidArgument(const std::string& what) : Failure("Invalid argument: " + what) {}
};

// A field read after the end of a text file.
class InputPastEnd : public Failure {
  public:
    InputPastEnd() : Failure("Input past end of file") {}
};

// A field of a text file that runs past the reader's length limit.
class FieldTooLong : public Failure {
  public:
    explicit FieldTooLong(std::size_t limit)
        : Failure("a field longer than " + std::to_string(limit) + " bytes") {}
};

// A file that could not be opened, read, written or closed, with the system's reason.
class FileError : public Failure {
  public:
    FileError(std::string path, std::string reason, int errorNumber = 0)
        : Failure(path + ": " + reason),
          path_(std::move(path)),
          reason_(std::move(reason)),
          errorNumber_(errorNumber) {}

    // The failure for the errno value of a failed system call.
    static FileError FromErrno(const std::string& path, int errorNumber);

    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
    // The errno value behind the failure; 0 when the program itself refused.
    int errorNumber() const { return errorNumber_; }

  private:
    std::string path_;
    std::string reason_;
    int errorNumber_;
};

// A file that took its name whole in a folder that could not be synced
// after: the name may yet be lost in a crash, so it is a failure all the same.
class FolderNotSynced : public FileError {
  public:
    using FileError::FileError;
};

}  // namespace ombrix
