#pragma once

#include "cli/exit_status.h"

namespace ombrix {

// A closed standard stream would be the next file opened: a ROM would become
// standard output. A placeholder that cannot be written keeps the number taken,
// so writing there still fails as it should.
void OccupyClosedStandardStreams();

// A write past the file size limit (ulimit -f) then fails with "File too
// large", which the program reports and recovers from, instead of the signal
// killing it with a half-written file and its lock left behind.
void IgnoreFileSizeLimitSignal();

// The exit status, unless standard output could not be written: then
// cannotRun, as GNU tools do, with the reason on standard error.
int FinishOutput(ExitStatus status);

}  // namespace ombrix
