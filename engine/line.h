// One column or row of the board while a move works on it: up to four values whose length changes
// as empty cells are dropped and put back. Fixed capacity, so a move allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace engine {

class Line {
  public:
    static constexpr int kCapacity = 4;

    Line() = default;
    Line(std::initializer_list<std::int32_t> values);

    int Length() const { return length_; }
    // Positions count from 1; one outside the line is a fatal error.
    std::int32_t& operator()(int position);
    std::int32_t operator()(int position) const;

    // Removes the member at the position; those behind it move up one.
    void Erase(int position);
    // Puts a value at the position; those from it on move back one.
    void Insert(int position, std::int32_t value);

    friend bool operator==(const Line& a, const Line& b);

  private:
    std::array<std::int32_t, kCapacity> values_{};
    int length_ = 0;
};

}  // namespace engine
