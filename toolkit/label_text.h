// How a label fits a line of text that is wider than itself, the same in every backend. Internal
// to the toolkit.
#pragma once

#include <algorithm>

namespace tk::detail {

// A single line wider than its label (a tile of 16384 or more, say) is drawn in a smaller size of
// the same font rather than cut off at both ends: scaled to the label's width, and then to nine
// tenths of that, so the text keeps a margin on either side. Never below 1 pixel.
inline constexpr int kFitNumerator = 9;
inline constexpr int kFitDenominator = 10;

inline int FittedTextSize(int pixelSize, int labelWidth, int textWidth) {
    const long long scaled = static_cast<long long>(pixelSize) * labelWidth * kFitNumerator /
                             (static_cast<long long>(textWidth) * kFitDenominator);
    return std::max(1, static_cast<int>(scaled));
}

}  // namespace tk::detail
