#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ombrix::testing {

// Names each case of a parameterized test after the `name` of its parameter, so test
// listings and CTest show "Backslashes", not an index:
// INSTANTIATE_TEST_SUITE_P(RomPaths, SomeTest, ::testing::Values(...), CaseName());
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace ombrix::testing
