#pragma once

#include "tests/support/temp_dir.h"

namespace ombrix::fuzzing {

// The one private directory of a fuzzing process, RAM-backed where possible:
// every input writes files. Targets empty it when an input must not see the
// files of the one before.
inline const testing::TempDir& ScratchDir() {
    static const testing::TempDir dir(testing::FileExists("/dev/shm") ? "/dev/shm" : "");
    return dir;
}

}  // namespace ombrix::fuzzing
