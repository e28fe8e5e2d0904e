#pragma once

#include <string>

#include "core/header_bytes.h"

namespace ombrix {

class FieldPanel;

// The Save command's checks in order: the message of the first that refuses
// a value, null when none does.
const char* SaveRejection(const FieldPanel& panel);

// The offsets 4 to 7 a save has always written, and the mapper's hex text it
// shows until the reset. Throws Overflow for a count or mapper these bytes
// cannot hold; a save of an NES 2.0 target keeps that to throw only if the
// target turns out to need them.
struct InesFields {
    HeaderBytes header{};
    std::string hex;
    std::string digits;
};
InesFields TodaysFields(const FieldPanel& panel);

}  // namespace ombrix
