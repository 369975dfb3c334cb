// Numbers as the calculator writes them on its display and in its memory:
// plain decimal text with a "." point, at most 15 significant digits, no
// trailing zeros after the point and no point for whole numbers ("0", "-5",
// "2.5", "0.3" for 0.1 + 0.2). Magnitudes of 1e15 and above or below 1e-7
// are written with an exponent ("1.5e+20"), which the evaluator reads back,
// so that no value ever needs more than 22 characters.
#pragma once

#include <string>

namespace fb::tools {

// The value as text; `value` must be finite.
std::string number_text(double value);

}  // namespace fb::tools
