/*
 * Runs a function in a forked child under a lowered RLIMIT_FSIZE, so that the limit never applies
 * to the calling process, and returns the child's exit status.
 */
#include "tests/support/file_size_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace ombrix::testing {

int RunWithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
            ::_exit(126);
        }
        // _exit: the child must not run the parent's exit handlers or flush its streams.
        ::_exit(body());
    }
    int status = 0;
    // A signal handler can interrupt the wait with EINTR; only then is it tried again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // An exit status keeps the low 8 bits: a body that returns 256 is seen as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ombrix::testing
