#pragma once

namespace ombrix {

// How ombrix-run ends. A script run ends with success, stopped or cannotRun;
// a check adds up the flags from toFix on, as fsck does, so one status can
// say that some ROMs differ and others are unknown.
//
// stopped and toFix are both 1: a run is a script run or a check, never
// both, and each 1 is documented (the manual, --help) for its own kind of
// run, so neither may move to tell them apart.
enum class ExitStatus : int {
    success = 0,
    stopped = 1,    // the script was halted or aborted
    cannotRun = 2,  // a usage error, output that cannot be written, no usable database
    toFix = 1,      // some ROM differs or has something to fix
    unplaced = 4,   // some ROM is unknown, ambiguous or unreadable, or a PATH is not there
    noRoms = 8,     // no ROM file at the paths given
};

constexpr ExitStatus operator|(ExitStatus a, ExitStatus b) {
    return static_cast<ExitStatus>(static_cast<int>(a) | static_cast<int>(b));
}

constexpr ExitStatus& operator|=(ExitStatus& a, ExitStatus b) {
    return a = a | b;
}

constexpr int Code(ExitStatus status) {
    return static_cast<int>(status);
}

}  // namespace ombrix
