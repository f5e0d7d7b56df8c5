// Every table of cases names its cases the same way: each case carries a name, which GoogleTest
// prints for the case and uses in the test's name, so listings and CTest names stay readable and
// the same from build to build. Included inside a test file's unnamed namespace, where the case
// structs live, so that GoogleTest finds PrintTo.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

template <class Case>
requires requires(const Case& c) {
    c.name;
}
std::string CaseNameOf(const Case& c) {
    return c.name;
}

inline std::string CaseNameOf(int number) {
    return std::to_string(number);
}

// A case made of several tables (testing::Combine) is named by its parts, in order.
template <class... Parts>
std::string CaseNameOf(const std::tuple<Parts...>& parts) {
    std::string name;
    std::apply(
        [&name](const auto&... part) {
            (name.append(name.empty() ? "" : "_").append(CaseNameOf(part)), ...);
        },
        parts);
    return name;
}

// The name generator every INSTANTIATE_TEST_SUITE_P passes.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        return CaseNameOf(info.param);
    }
};
