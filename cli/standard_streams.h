#pragma once

namespace ombrix {

// A closed standard stream would be the next file opened: a ROM would become
// standard output. A placeholder that cannot be written keeps the number taken,
// so writing there still fails as it should.
void OccupyClosedStandardStreams();

// The exit status, unless standard output could not be written: then 2, as
// GNU tools do, with the reason on standard error.
int FinishOutput(int status);

}  // namespace ombrix
