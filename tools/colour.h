// Colours as the windows of the tools give them: 0x00BBGGRR values, with one
// value that leaves a control its own (default) colour.
#pragma once

#include <cstdint>

namespace fb::tools {

using Colour = std::uint32_t;

inline constexpr Colour kDefaultColour = 0xFFFFFFFFu;
inline constexpr Colour kBlack = 0;
inline constexpr Colour kRed = 255;
inline constexpr Colour kGreen = 65280;   // 0x00FF00
inline constexpr Colour kYellow = 65535;  // 0x00FFFF
inline constexpr Colour kDarkRed = 128;

// The same colour as 0xRRGGBB, as the window model takes colours; -1 for the
// control's own colour.
constexpr std::int32_t rgb_of(Colour c) {
    if (c == kDefaultColour) return -1;
    const std::uint32_t r = c & 0xFFu, g = (c >> 8) & 0xFFu, b = (c >> 16) & 0xFFu;
    return static_cast<std::int32_t>((r << 16) | (g << 8) | b);
}

}  // namespace fb::tools
