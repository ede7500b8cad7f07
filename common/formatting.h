// Date and time texts after the user's international settings, and hexadecimal conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

// The date after the "intl" settings sDate, sShortDate and iDate; at most 10 characters.
std::string FormatDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
// The time after iTime, iTLZero, sTime, s1159 and s2359; at most 10 characters.
std::string FormatTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second);
// Today's date and the current local time, formatted as above.
std::string CurrentDateStr();
std::string CurrentTimeStr();

// Exactly four upper-case hex digits.
std::string HexWord(std::uint16_t value);
// High word, ":", low word: "1A2B:000C".
std::string HexAddress(std::uint32_t value);
// Hex digits without leading zeros ("0" for 0); the value is taken as unsigned.
std::string HexStr(std::uint32_t value);
// Reads an already extracted value as a hex number (either case); an invalid character gives
// 65535, an empty value 0; digits beyond 32 bits are lost from the top.
std::int32_t ParseHexInt(std::string_view value);

} // namespace kov
