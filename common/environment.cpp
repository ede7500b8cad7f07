// Case-insensitive environment lookup over the C runtime's environment block.
#include "common/environment.h"

#include <cstdlib>

#include "common/short_string.h"

#ifndef _WIN32
// Walks the block entry by entry and returns a copy of the first matching value; a missing name
// and an empty value both give an empty string.
extern char** environ;
#endif

namespace kov {

namespace {

const char* const* ProcessBlock()
{
#ifdef _WIN32
    return _environ;
#else
    return environ;
#endif
}

} // namespace

std::string FindEnvironmentEntry(const char* const* entries, std::string_view name)
{
    if (entries == nullptr || name.empty()) {
        return std::string();
    }
    for (; *entries != nullptr; ++entries) {
        const char* entry = *entries;
        std::size_t i = 0;
        while (i < name.size() && entry[i] != '\0' && AsciiUpper(entry[i]) == AsciiUpper(name[i])) {
            ++i;
        }
        // The '=' test rejects longer names: PATH against PATHEXT=x stops with i at 4, on E, and
        // the scan goes on.
        if (i == name.size() && entry[i] == '=') {
            return std::string(entry + i + 1);
        }
    }
    return std::string();
}

std::string EnvironmentValue(std::string_view name)
{
    return FindEnvironmentEntry(ProcessBlock(), name);
}

} // namespace kov
