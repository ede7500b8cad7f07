// Date and time texts after the "intl" settings, and hexadecimal conversion.
#include "common/formatting.h"

#include <ctime>

#include "common/intl_profile.h"
#include "common/short_string.h"

namespace kov {

namespace {

// The position of a character is its value, and both directions rely on it: HexWord and HexStr
// index the table, ParseHexInt searches it. Reordering the digits or adding lower-case ones would
// break both.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// Just fits a date such as "12/31/1999" or a time such as "12:34:56PM".
constexpr std::size_t kDateTimeMaximum = 10;

// value in decimal, right-aligned in at least width characters with spaces.
std::string Decimal(unsigned value, std::size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// value in decimal with a leading zero up to two digits when padded, else as it is.
std::string TwoDigits(unsigned value, bool padded)
{
    // A padded 7 becomes " 7" and then "07". With width 0 no blank is inserted, so there is
    // nothing to turn into a zero.
    std::string text = Decimal(value, padded ? 2 : 0);
    StrBlanksToZeros(text);
    return text;
}

// Drops the excess from the end, so a long suffix suffers first: "12:34:56 PM" becomes "12:34:56
// P", while "1:34:56 PM" just fits.
std::string Cut(std::string text)
{
    if (text.size() > kDateTimeMaximum) {
        text.resize(kDateTimeMaximum);
    }
    return text;
}

// The current local date and time.
std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

} // namespace

std::string FormatDate(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    const std::string separator = IntlString("sDate", "/", 1);
    const std::string picture = IntlString("sShortDate", "M/d/yy", 19);
    const int order = IntlInt("iDate", 0);

    // Without "yyyy" in the picture the first two digits are erased, so 1999 gives "99" and 2005
    // gives "05".
    std::string yearText = Decimal(year, 2);
    if (picture.find("yyyy") == std::string::npos) {
        yearText.erase(0, 2);
    }
    StrBlanksToZeros(yearText);
    const std::string monthText = TwoDigits(month, picture.find("MM") != std::string::npos);
    const std::string dayText = TwoDigits(day, picture.find("dd") != std::string::npos);

    // Only iDate decides the order. The picture contributes just the year length and the zero
    // padding, so a picture of "dd.MM.yyyy" with iDate 0 still puts the month first.
    switch (order) {
    case 1:
        return Cut(dayText + separator + monthText + separator + yearText);
    case 2:
        return Cut(yearText + separator + monthText + separator + dayText);
    default:
        return Cut(monthText + separator + dayText + separator + yearText);
    }
}

std::string FormatTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second)
{
    // A missing iTime counts as 0 and so selects the twelve-hour clock. In 24-hour mode the suffix
    // stays empty.
    const bool twelveHour = IntlInt("iTime", 0) == 0;
    const bool leadingZero = IntlInt("iTLZero", 0) != 0;
    const std::string separator = IntlString("sTime", ":", 1);

    std::string suffix;
    if (twelveHour) {
        suffix = IntlString("s2359", "PM", 4);
        // Noon keeps its hour and the afternoon suffix; midnight stays 0 before noon.
        if (hour > 12) {
            // 13 becomes 1 and keeps the afternoon suffix fetched above.
            hour = static_cast<std::uint16_t>(hour - 12);
        } else if (hour < 12) {
            suffix = IntlString("s1159", "AM", 4);
        }
    }
    return Cut(TwoDigits(hour, leadingZero) + separator + TwoDigits(minute, true) + separator +
               TwoDigits(second, true) + suffix);
}

std::string CurrentDateStr()
{
    const std::tm local = LocalNow();
    // std::tm counts years from 1900 and months from 0, while FormatDate expects the calendar
    // numbers.
    return FormatDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                      static_cast<std::uint16_t>(local.tm_mon + 1),
                      static_cast<std::uint16_t>(local.tm_mday));
}

std::string CurrentTimeStr()
{
    const std::tm local = LocalNow();
    return FormatTime(static_cast<std::uint16_t>(local.tm_hour),
                      static_cast<std::uint16_t>(local.tm_min),
                      static_cast<std::uint16_t>(local.tm_sec));
}

std::string HexWord(std::uint16_t value)
{
    std::string text(4, '0');
    for (int i = 0; i < 4; ++i) {
        // The shift runs 12, 8, 4, 0, highest digit first: for 0x1A2B, i = 1 shifts by 8 and picks
        // "A".
        text[static_cast<std::size_t>(i)] = kHexDigits[(value >> (12 - 4 * i)) & 0xF];
    }
    return text;
}

std::string HexAddress(std::uint32_t value)
{
    return HexWord(static_cast<std::uint16_t>(value >> 16)) + ":" +
           HexWord(static_cast<std::uint16_t>(value));
}

std::string HexStr(std::uint32_t value)
{
    std::string text;
    // The test comes after the body so that 0 still yields one digit. Digits appear lowest first,
    // hence the insertion at the front: 0x2F adds "F", then "2".
    do {
        text.insert(text.begin(), kHexDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

std::int32_t ParseHexInt(std::string_view value)
{
    // Unsigned, so that excess digits wrap instead of overflowing a signed type. "FFFFFFFF" comes
    // back as -1 after the final cast.
    std::uint32_t result = 0;
    for (char c : value) {
        const std::size_t digit = kHexDigits.find(AsciiUpper(c));
        if (digit == std::string_view::npos) {
            // "FFFF" gives this same number, so the result alone does not tell an invalid text
            // from that value.
            return 65535;
        }
        result = result * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(result);
}

} // namespace kov
