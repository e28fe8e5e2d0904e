/*
 * Guards the standard streams at the start of a run and checks standard output at its end.
 */
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ombrix {

void OccupyClosedStandardStreams() {
    // open takes the lowest free number, so going upwards from 0 makes each placeholder land on
    // the very descriptor found closed.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
    }
}

void IgnoreFileSizeLimitSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

int FinishOutput(ExitStatus status) {
    // The flush brings out errors of text still buffered; ferror finds earlier ones.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "ombrix-run: write error on standard output: %s\n",
                     std::strerror(errno));
        return Code(ExitStatus::cannotRun);
    }
    return Code(status);
}

}  // namespace ombrix
