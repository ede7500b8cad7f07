// The "intl" profile values: an injectable provider over the platform's profile, and INI reading.
#include "common/intl_profile.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/platform_internal.h"
#include "common/short_string.h"

namespace kov {

namespace {

IntlProvider& Provider()
{
    // Built empty on first use, so it does not depend on the initialisation order of other units.
    // Lookup reads this one object and SetIntlProvider replaces it.
    static IntlProvider provider;
    return provider;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::string> Lookup(std::string_view key, std::size_t maximum)
{
    // An installed provider replaces the platform's profile entirely: when it returns nullopt the
    // entry counts as missing, and the platform is not asked.
    std::optional<std::string> value =
        Provider() ? Provider()(key) : detail::PlatformIntlValue(key, maximum);
    // A provider is not told the maximum, so its answer has to be cut here.
    if (value && value->size() > maximum) {
        value->resize(maximum);
    }
    return value;
}

} // namespace

std::string IntlString(std::string_view key, std::string_view defaultValue, std::size_t maximum)
{
    std::optional<std::string> value = Lookup(key, maximum);
    if (!value) {
        // The default obeys the same maximum as a stored value.
        return std::string(defaultValue.substr(0, std::min(defaultValue.size(), maximum)));
    }
    return *value;
}

int IntlInt(std::string_view key, int defaultValue)
{
    const std::optional<std::string> value = Lookup(key, 64);
    if (!value) {
        return defaultValue;
    }
    // This view points into value, which must stay alive and unchanged while the digits are read.
    std::string_view text = Trim(*value);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Parsing stops at the first non-digit: "12abc" gives 12, and "abc" gives 0 rather than the
    // default.
    long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        number = number * 10 + (c - '0');
        if (number > 0x7FFFFFFF) {
            // Clamping at every digit keeps the next multiplication far inside long long and lets
            // the negated result fit an int: "-9999999999" gives -2147483647.
            number = 0x7FFFFFFF;
        }
    }
    return static_cast<int>(negative ? -number : number);
}

void SetIntlProvider(IntlProvider provider)
{
    Provider() = std::move(provider);
}

std::optional<std::string> ReadIniValue(const std::string& fileName, std::string_view section,
                                        std::string_view key)
{
    // Binary mode delivers the bytes as stored; the carriage return of a CR LF line end is removed
    // by Trim.
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    bool inSection = false;
    std::string line;
    int c;
    bool done = false;
    while (!done) {
        line.clear();
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
            // The rest of an overlong line is still read but dropped, so it is not mistaken for a
            // line of its own.
            if (line.size() < 4096) {
                line.push_back(static_cast<char>(c));
            }
        }
        // Set before the line is examined, so a last line without a newline is still processed,
        // and every continue below ends the loop at end of file.
        done = c == EOF;
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == ';') {
            continue;
        }
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            // Each header decides afresh, and one without "]" ends the current section. For
            // "[intl]" close is 5, so the four characters from index 1 are compared.
            inSection = close != std::string_view::npos &&
                        SameTextIgnoringCase(Trim(text.substr(1, close - 1)), section);
            continue;
        }
        const std::size_t equals = text.find('=');
        if (inSection && equals != std::string_view::npos &&
            SameTextIgnoringCase(Trim(text.substr(0, equals)), key)) {
            // The first match wins. Only the first "=" divides, so "a=b=c" gives "b=c"; an entry
            // with nothing after it gives an empty string, which is not the same as missing.
            result = std::string(Trim(text.substr(equals + 1)));
            break;
        }
    }
    std::fclose(file);
    return result;
}

} // namespace kov
