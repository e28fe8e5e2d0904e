#pragma once

#include <cstdint>
#include <functional>

namespace ombrix::testing {

// Runs `body` in a forked child whose writes at or past `limit` bytes into any
// file are refused (RLIMIT_FSIZE, with SIGXFSZ ignored so the write fails with
// EFBIG instead of killing the child). Returns the child's exit status, the
// value `body` returned, or -1 when the child did not exit normally. The body
// must report through its result only: test assertions do not cross the fork.
int RunWithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body);

}  // namespace ombrix::testing
