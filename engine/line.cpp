// The fixed-capacity line a move lifts out of the board, with every position checked.
#include "engine/line.h"

#include <algorithm>

#include "toolkit/toolkit.h"

namespace engine {
namespace {

void RequireMember(int position, int length) {
    if (position < 1 || position > length) {
        tk::FatalError("line position out of range");
    }
}

}  // namespace

Line::Line(std::initializer_list<std::int32_t> values) {
    if (values.size() > kCapacity) {
        tk::FatalError("a line holds at most four values");
    }
    std::copy(values.begin(), values.end(), values_.begin());
    length_ = static_cast<int>(values.size());
}

std::int32_t& Line::operator()(int position) {
    RequireMember(position, length_);
    return values_[position - 1];
}

std::int32_t Line::operator()(int position) const {
    RequireMember(position, length_);
    return values_[position - 1];
}

void Line::Erase(int position) {
    RequireMember(position, length_);
    std::copy(values_.begin() + position, values_.begin() + length_,
              values_.begin() + position - 1);
    --length_;
}

void Line::Insert(int position, std::int32_t value) {
    // One past the last member appends; anything further, or a full line, is a fault.
    if (position < 1 || position > length_ + 1 || length_ == kCapacity) {
        tk::FatalError("line insert out of range");
    }
    std::copy_backward(values_.begin() + position - 1, values_.begin() + length_,
                       values_.begin() + length_ + 1);
    values_[position - 1] = value;
    ++length_;
}

bool operator==(const Line& a, const Line& b) {
    // Slots past the length hold whatever an erase left there; only the members count.
    return a.length_ == b.length_ &&
           std::equal(a.values_.begin(), a.values_.begin() + a.length_, b.values_.begin());
}

}  // namespace engine
