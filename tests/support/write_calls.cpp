/*
 * Counts the write system calls made while a callback runs, as the difference of the process's
 * syscw figure in /proc/self/io before and after it. Writes of other threads in that time are
 * counted too.
 */
#include "tests/support/write_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace ombrix::testing {
namespace {

// Read with plain system calls: the sanitizers' first-use checks in streams write too.
std::optional<long> WriteCalls() {
    int descriptor = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::array<char, 512> text{};
    // One byte short of the zeroed buffer, so that strstr always meets a terminator.
    ssize_t count = ::read(descriptor, text.data(), text.size() - 1);
    ::close(descriptor);
    const char* key = count > 0 ? std::strstr(text.data(), "syscw: ") : nullptr;
    if (key == nullptr) {
        return std::nullopt;
    }
    return std::strtol(key + std::strlen("syscw: "), nullptr, 10);
}

}  // namespace

std::optional<long> WriteCallsDuring(const std::function<void()>& body) {
    std::optional<long> before = WriteCalls();
    body();
    std::optional<long> after = WriteCalls();
    if (!before || !after) {
        return std::nullopt;
    }
    return *after - *before;
}

}  // namespace ombrix::testing
