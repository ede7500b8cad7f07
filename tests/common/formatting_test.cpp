// Tests of the date, time and hexadecimal formatting and of the intl value sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "common/formatting.h"
#include "common/intl_profile.h"
#include "tests/common/temp_dir.h"

namespace kov {
namespace {

// Installs a fixed set of intl entries for one test; the others read as missing.
class IntlScope
{
public:
    explicit IntlScope(std::map<std::string, std::string> entries)
    {
        // The provider is shared by the whole process and may be called until the scope ends, so
        // the lambda keeps its own copy of the entries. The key becomes a std::string because this
        // map can't be searched with a string_view.
        SetIntlProvider([entries](std::string_view key) -> std::optional<std::string> {
            const auto it = entries.find(std::string(key));
            if (it == entries.end()) {
                // No value means a missing entry, for which the caller's default applies; an empty
                // string would count as present.
                return std::nullopt;
            }
            return it->second;
        });
    }
    // A null provider brings back the system source that the SystemSource test reads. It doesn't
    // bring back an earlier provider, so scopes must not be nested.
    ~IntlScope() { SetIntlProvider(nullptr); }
};

using Entries = std::map<std::string, std::string>;

TEST(FormattingTest, DatePictures)
{
    // iDate sets the order: 1 is day first, 2 year first. sShortDate adds leading zeros and the
    // full year, not the order or the set of fields: "yyyy" alone still gives month and day. The
    // year is written with at least two digits and loses its first two without "yyyy", so 1994
    // gives "94", 94 gives nothing, and 5 with "yyyy" gives "05". Month and day are not
    // range-checked.
    const struct
    {
        Entries entries;
        int year, month, day;
        const char* expected;
    } cases[] = {
        {{}, 1994, 3, 7, "3/7/94"},
        {{{"sShortDate", "MM/dd/yyyy"}}, 1994, 3, 7, "03/07/1994"},
        {{{"iDate", "1"}, {"sDate", "."}}, 1994, 3, 7, "7.3.94"},
        {{{"iDate", "2"}, {"sShortDate", "yyyy-MM-dd"}, {"sDate", "-"}}, 1994, 3, 7, "1994-03-07"},
        {{}, 94, 3, 7, "3/7/"}, // a two-digit year leaves nothing once its century is cut
        {{{"sShortDate", "yyyy"}}, 5, 12, 25, "12/25/05"},
        {{{"sDate", "--"}}, 2001, 1, 2, "1-2-01"}, // the separator is one character
        {{{"iDate", "7"}}, 2001, 1, 2, "1/2/01"},  // an unknown order is month-day-year
        {{{"sShortDate", "MM/dd/yyyy"}}, 12345, 13, 40, "13/40/1234"}, // cut at 10
        {{{"sShortDate", "M/d/yy"}}, 2000, 1, 1, "1/1/00"},
    };
    for (const auto& c : cases) {
        IntlScope intl(c.entries);
        EXPECT_EQ(FormatDate(static_cast<std::uint16_t>(c.year),
                             static_cast<std::uint16_t>(c.month),
                             static_cast<std::uint16_t>(c.day)),
                  c.expected)
            << c.expected;
    }
}

TEST(FormattingTest, TimePictures)
{
    // Without iTime=1 the hour drops by 12 just above 12, so 13 gives 1, 12 stays 12 and 0 stays
    // 0. iTLZero pads the hour; minutes and seconds have two digits regardless. The result is cut
    // at 10 characters, suffix included: "12:30:00" leaves room for two letters of "p.m.",
    // "2:00:00" for three of "LONGER".
    const struct
    {
        Entries entries;
        int hour, minute, second;
        const char* expected;
    } cases[] = {
        {{}, 13, 5, 9, "1:05:09PM"},
        {{}, 0, 0, 0, "0:00:00AM"},
        {{}, 12, 30, 0, "12:30:00PM"},
        {{}, 11, 59, 59, "11:59:59AM"},
        {{{"iTime", "1"}, {"iTLZero", "1"}}, 9, 5, 0, "09:05:00"},
        {{{"iTime", "1"}}, 23, 0, 1, "23:00:01"},
        {{{"s2359", "p.m."}}, 12, 30, 0, "12:30:00p."},
        {{{"s1159", "vorm"}, {"sTime", "."}, {"iTLZero", "1"}}, 7, 8, 9, "07.08.09vo"},
        {{{"s2359", "LONGER"}}, 1, 0, 0, "1:00:00AM"},
        {{{"s2359", "LONGER"}}, 14, 0, 0, "2:00:00LON"},
        {{{"iTime", "1"}}, 25, 61, 99, "25:61:99"},
    };
    for (const auto& c : cases) {
        IntlScope intl(c.entries);
        EXPECT_EQ(FormatTime(static_cast<std::uint16_t>(c.hour),
                             static_cast<std::uint16_t>(c.minute),
                             static_cast<std::uint16_t>(c.second)),
                  c.expected)
            << c.expected;
    }
}

TEST(FormattingTest, CurrentDateAndTimeFollowTheSettings)
{
    // The clock's value is unknown, so just the shape is checked. '#' and '@' can't come from
    // digits, and iTime=1 leaves out the AM/PM text, so two separators mean three fields.
    IntlScope intl({{"sDate", "#"}, {"sTime", "@"}, {"iTime", "1"}});
    const std::string date = CurrentDateStr();
    const std::string time = CurrentTimeStr();
    EXPECT_EQ(std::count(date.begin(), date.end(), '#'), 2) << date;
    EXPECT_EQ(std::count(time.begin(), time.end(), '@'), 2) << time;
    EXPECT_LE(date.size(), 10u);
    EXPECT_LE(time.size(), 10u);
}

TEST(FormattingTest, Hex)
{
    EXPECT_EQ(HexStr(255), "FF");
    EXPECT_EQ(HexStr(static_cast<std::uint32_t>(-1)), "FFFFFFFF");
    EXPECT_EQ(HexStr(0), "0");
    EXPECT_EQ(HexStr(0x10), "10");
    EXPECT_EQ(HexWord(0), "0000");
    EXPECT_EQ(HexWord(0xABC), "0ABC");
    EXPECT_EQ(HexWord(0xFFFF), "FFFF");
    // The upper 16 bits stand before the colon and the lower 16 after it, padded to four digits:
    // 0x000C gives "000C".
    EXPECT_EQ(HexAddress(0x1A2B000C), "1A2B:000C");

    // A character that is no hex digit, a blank included, gives 65535, which "FFFF" gives as well,
    // so the value alone doesn't reveal an error. Longer input keeps its low 32 bits: "123456789"
    // loses the leading 1, and "ffffffff" reads as -1.
    const struct
    {
        const char* text;
        std::int32_t value;
    } cases[] = {{"1f", 31},      {"1G", 65535},    {"123456789", 0x23456789}, {"", 0},
                 {"FFFF", 65535}, {"ffffffff", -1}, {"7fffffff", 0x7fffffff},  {" 1", 65535},
                 {"0010", 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHexInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(IntlProfileTest, ProviderValuesAreCutAndDefaultsApply)
{
    IntlScope intl({{"sDate", "::"}, {"iDate", " 12x"}, {"iTime", "abc"}, {"neg", "-3"}});
    EXPECT_EQ(IntlString("sDate", "/", 1), ":");
    // The length limit applies to the default too: 4 characters of "default" remain.
    EXPECT_EQ(IntlString("sMissing", "default", 4), "defa");
    // Leading blanks are skipped and reading stops at the first non-digit, so " 12x" gives 12.
    EXPECT_EQ(IntlInt("iDate", 5), 12);
    EXPECT_EQ(IntlInt("iTime", 5), 0); // present without digits
    EXPECT_EQ(IntlInt("iMissing", 5), 5);
    EXPECT_EQ(IntlInt("neg", 0), -3);
}

TEST(IntlProfileTest, IniFileReading)
{
    test::TempDir dir;
    const std::string ini = dir.File("WIN.INI");
    // sDate also stands in [windows] with the value x, so a reader that ignored sections would
    // return the wrong one. Blanks around section names, keys and values don't count, nor does
    // case.
    test::WriteFile(ini, "; settings\r\n[windows]\r\nsDate=x\r\n[ Intl ]\r\n"
                         "  SDATE = .  \r\nsShortDate=dd.MM.yyyy\r\niDate=1\r\nempty=\r\n"
                         "[other]\r\niTime=1\r\n");
    EXPECT_EQ(ReadIniValue(ini, "intl", "sDate"), ".");
    EXPECT_EQ(ReadIniValue(ini, "INTL", "sshortdate"), "dd.MM.yyyy");
    EXPECT_EQ(ReadIniValue(ini, "intl", "empty"), "");
    // iTime exists just in [other], so it is missing here, while "empty=" is present with an empty
    // value. A missing file reads like a missing entry.
    EXPECT_EQ(ReadIniValue(ini, "intl", "iTime"), std::nullopt);
    EXPECT_EQ(ReadIniValue(dir.File("NONE.INI"), "intl", "sDate"), std::nullopt);
}

TEST(IntlProfileTest, SystemSource)
{
#ifdef _WIN32
    // The profile itself is shared by every program of the Wine prefix: only read it.
    EXPECT_EQ(IntlString("kovNoSuchEntry", "fallback", 19), "fallback");
    EXPECT_EQ(IntlInt("kovNoSuchEntry", 42), 42);
#else
    test::TempDir dir;
    const std::string ini = dir.File("WIN.INI");
    test::WriteFile(ini, "[intl]\nsShortDate=dd/MM/yyyy\niDate=1\nsDate=-\n");
    test::SetEnvironment("KOV_WININI", ini.c_str());
    // The day comes first through iDate, the zeros and the full year come from sShortDate, and "-"
    // from sDate replaces the "/" written in the picture.
    EXPECT_EQ(FormatDate(1994, 3, 7), "07-03-1994");
    // Values are read at every call.
    test::WriteFile(ini, "[intl]\niDate=2\n");
    EXPECT_EQ(FormatDate(1994, 3, 7), "94/3/7");
    // The variable belongs to the whole process and outlives this test's directory, so it must be
    // removed before later tests read settings.
    test::SetEnvironment("KOV_WININI", nullptr);
    EXPECT_EQ(FormatDate(1994, 3, 7), "3/7/94");
    EXPECT_EQ(IntlString("kovNoSuchEntry", "fallback", 19), "fallback");
#endif
}

} // namespace
} // namespace kov
