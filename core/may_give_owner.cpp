#include "core/may_give_owner.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ombrix {

bool MayGiveOwner(uid_t owner, gid_t group) {
    if (::geteuid() == 0) {
        return true;
    }
    if (owner != ::geteuid()) {
        return false;
    }
    if (group == ::getegid()) {
        return true;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return count >= 0 &&
           std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

}  // namespace ombrix
