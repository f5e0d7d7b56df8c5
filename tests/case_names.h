// Test cases from a table carry a name; printing a case as its name keeps test listings (and the
// CTest names made from them) readable. Included inside a test file's unnamed namespace, where
// the case structs live, so that GoogleTest finds it.
#pragma once

#include <ostream>

template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}
