#pragma once

namespace ombrix {

struct PanelValues;

// The Save command's checks in order: the message of the first that refuses
// a value, null when none does.
const char* SaveRejection(const PanelValues& values);

}  // namespace ombrix
