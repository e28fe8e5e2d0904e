#pragma once

#include <optional>
#include <utility>

#include "core/failure.h"

namespace ombrix {

// A value worked out ahead, or the Overflow a use of it throws: a text that
// cannot be converted fails only where its value is needed.
template <typename Value>
class Reading {
  public:
    Reading(Value value) : value_(std::move(value)) {}
    Reading(Overflow failure) : failure_(std::move(failure)) {}

    // The value; throws the failure of a reading that failed.
    const Value& operator*() const {
        if (failure_) {
            throw *failure_;
        }
        return *value_;
    }
    const Value* operator->() const { return &**this; }
    const std::optional<Overflow>& failure() const { return failure_; }

  private:
    std::optional<Value> value_;
    std::optional<Overflow> failure_;
};

}  // namespace ombrix
