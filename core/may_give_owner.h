#pragma once

#include <sys/types.h>

namespace ombrix {

// Whether the system lets this program give a file this owner and group: root
// gives any; anyone else only their own user and one of their groups. A file
// replaced whole must keep both, so the real run and the dry run ask alike.
bool MayGiveOwner(uid_t owner, gid_t group);

}  // namespace ombrix
