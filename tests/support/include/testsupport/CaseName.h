#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Names each row of a table of cases by the row's own `name`, so that a
// failure says which case it was: INSTANTIATE_TEST_SUITE_P(..., CaseName()).
struct CaseName
{
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& row) const
    {
        return row.param.name;
    }
};

} // namespace testsupport
