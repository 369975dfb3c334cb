// Text conversion between the program's code pages.
//
// Record buffers and everything the program shows hold Windows-1251 ("ANSI")
// bytes; data files keep text in CP866 ("OEM"). Unicode appears only at the
// edge where text is shown or typed (UTF-8 here). All conversions give what
// 256-entry table lookups give; the 1251<->866 ones take sixteen bytes at a
// time where the Cyrillic letters' ranges allow (codepage.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fb::platform {

std::uint8_t ansi_to_oem(std::uint8_t c);
std::uint8_t oem_to_ansi(std::uint8_t c);

// In-place conversion of a byte range.
void ansi_to_oem(char* data, std::size_t size);
void oem_to_ansi(char* data, std::size_t size);

std::string ansi_to_oem(std::string_view text);
std::string oem_to_ansi(std::string_view text);

// Windows-1251 <-> UTF-8. Characters that Windows-1251 cannot hold become '?';
// malformed UTF-8 sequences become '?' as well.
std::string ansi_to_utf8(std::string_view text);
std::string utf8_to_ansi(std::string_view text);

// Unicode code point of one Windows-1251 byte.
char32_t ansi_to_unicode(std::uint8_t c);

}  // namespace fb::platform
