#pragma once

#include <functional>
#include <optional>

namespace ombrix::testing {

// How many write system calls (write, pwrite and their kin) `body` made, from
// the process's I/O accounting; nothing when the system does not keep it.
// The sanitizers' first-use checks (a virtual call, a stream) write into a
// pipe of their own: run the same calls once before, on a scratch file.
std::optional<long> WriteCallsDuring(const std::function<void()>& body);

}  // namespace ombrix::testing
