// Display pictures: how a value is shown in an entry field or a list column
// and how typed text is read back.
//
//   n[-][_|0]W[.D][b]  number: "-" allows a minus sign, "_" fills with blanks
//                      and "0" with zeros (either one turns the thousands
//                      commas off), W is the total width, D the decimal
//                      places, "b" shows zero as blank. "n-19.2b", "n09b".
//   sW                 text of W characters. "s255".
//   D6, d6[b]          date as dd/mm/yyyy; a 0 tens digit of the day is shown
//                      blank; "b" shows no date as blank.
//   D4[b]              long date: full month name, day, year ("Март 5, 2026").
//   T4[b]              time of day hh:mm:ss; the value is seconds after
//                      midnight; "b" shows 0 as blank.
//
// Dates are day numbers (dictionary/day_number.h). All text is Windows-1251.
// Numbers are rounded half away from zero to the picture's decimals; a number
// too wide for its picture shows as '#' characters. A date outside
// 4..2994626 (0 included) has no calendar date and shows blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fb::dict {

class Picture {
  public:
    enum class Kind { Number, Text, Date, LongDate, Time };

    // Reads a picture token; an optional leading '@' is allowed. Nothing for
    // a malformed token.
    static std::optional<Picture> parse(std::string_view token);

    Kind kind() const { return kind_; }
    int width() const { return width_; }  // characters shown; 0 for D4 (it varies)
    int decimals() const { return decimals_; }
    bool allows_minus() const { return minus_; }
    char fill() const { return fill_; }  // ' ' or '0'
    bool thousands() const { return thousands_; }
    bool blank_when_zero() const { return blank_zero_; }

  private:
    Kind kind_ = Kind::Text;
    int width_ = 0;
    int decimals_ = 0;
    bool minus_ = false;
    char fill_ = ' ';
    bool thousands_ = false;
    bool blank_zero_ = false;
};

// --- Showing a value -------------------------------------------------------
// Number, date (day number) and time (seconds) pictures take a number; a
// text picture shows the number as plain decimal text.
std::string format(const Picture& picture, double value);
// A text picture cuts or pads the text to its width; the other pictures read
// the text as a number first (blank or not a number: 0), as for an account
// number held in a text field and shown as "n09b".
std::string format(const Picture& picture, std::string_view text);

// The same with the picture given as its token; a malformed token shows
// nothing.
std::string format(std::string_view picture, double value);
std::string format(std::string_view picture, std::string_view text);

// --- Reading typed text ----------------------------------------------------
// Each returns nothing when the typed text is refused: the field then keeps
// its value. Leading and trailing blanks are ignored.
//
// Numbers: blank is 0; digits with an optional '.' and decimals (rounded to
// the picture's places); commas only as thousands separators in groups of
// three; a leading '-' only when the picture allows a minus; the result must
// fit the picture's width. Dates: blank is 0 (no date); day, month and year
// separated by '/', '.' or '-', a year of four digits (two digits mean
// 19xx from 50 up, else 20xx); the date must exist and lie in 1801..9999.
// Long dates: month name (full or short, any case), day, year. Times: blank
// is 0; hh:mm or hh:mm:ss of a 24-hour day. A text picture reads the text as
// a plain number.
std::optional<double> parse(const Picture& picture, std::string_view typed);

// Typed text for a text field. A text picture takes the text when it fits
// its width (trailing blanks removed); any other picture reads the value as
// above and gives its decimal text ("123"; blank typed text gives an empty
// field). A number picture takes no more decimal places than it shows (none
// for a whole-number picture such as an account number's "n09b") and no
// commas unless it shows thousands, so nothing typed is rounded or regrouped.
std::optional<std::string> parse_text(const Picture& picture, std::string_view typed);

}  // namespace fb::dict
