// Small name helpers of the compiler: extensions, directories and joining, with the native
// separator ("\" on Windows, where "/" is also accepted; "/" elsewhere).
#pragma once

#include <string>
#include <string_view>

namespace kov::compiler {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

inline bool IsSeparator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// Position just after the directory part of name (0 when it has none).
inline std::size_t NameStart(std::string_view name)
{
    std::size_t i = name.size();
    while (i > 0 && !IsSeparator(name[i - 1])) {
        --i;
    }
    return i;
}

inline bool HasDirectory(std::string_view name)
{
    return NameStart(name) > 0;
}

inline bool HasExtension(std::string_view name)
{
    return name.find('.', NameStart(name)) != std::string_view::npos;
}

// The directory part including its final separator; empty when there is none.
inline std::string DirectoryOf(std::string_view name)
{
    return std::string(name.substr(0, NameStart(name)));
}

inline std::string NameAndExtension(std::string_view name)
{
    return std::string(name.substr(NameStart(name)));
}

// The name without its extension (directory kept).
inline std::string WithoutExtension(std::string_view name)
{
    std::size_t dot = name.find('.', NameStart(name));
    return std::string(name.substr(0, dot));
}

// The name with its extension replaced by ext (which starts with ".").
inline std::string ReplaceExtension(std::string_view name, std::string_view ext)
{
    return WithoutExtension(name) + std::string(ext);
}

// Joins a directory and a name with one separator.
inline std::string JoinPath(std::string_view dir, std::string_view name)
{
    std::string out(dir);
    if (!out.empty() && !IsSeparator(out.back())) {
        out += kSeparator;
    }
    out += name;
    return out;
}

} // namespace kov::compiler
