// Case-insensitive environment lookup over the C runtime's environment block.
#include "engine/shell/environment.h"

#include <cstdlib>
#include <cstring>

#ifndef _WIN32
extern char** environ;
#endif

namespace kov::shell {

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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
        while (i < name.size() && entry[i] != '\0' && LowerAscii(entry[i]) == LowerAscii(name[i])) {
            ++i;
        }
        if (i == name.size() && entry[i] == '=') {
            return std::string(entry + i + 1);
        }
    }
    return std::string();
}

std::string ProcessEnvironmentValue(std::string_view name)
{
    return FindEnvironmentEntry(ProcessBlock(), name);
}

EnvironmentLookup ProcessEnvironment()
{
    return [](std::string_view name) { return ProcessEnvironmentValue(name); };
}

} // namespace kov::shell
