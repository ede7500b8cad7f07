// The generated text the text-store and editor benchmarks load: lines of program-like words.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace kov::bench {

// Writes count lines of words of program text, at least 40 characters a line (43 bytes on
// average with the line end), the same for every run.
inline void GenerateSourceLines(const std::string& path, int count)
{
    static const char* const kWords[] = {"int",   "return", "buffer", "line",  "count",  "for",
                                         "while", "if",     "else",   "text",  "window", "search",
                                         "=",     "+",      "(i)",    "{",     "}",      "value",
                                         "next",  "0;",     "void",   "static"};
    std::ofstream out(path, std::ios::binary);
    std::uint32_t seed = 12345;
    std::string line;
    for (int i = 0; i < count; ++i) {
        line.clear();
        while (line.size() < 40) {
            seed = seed * 1103515245u + 12345u;
            line += kWords[(seed >> 16) % std::size(kWords)];
            line += ' ';
        }
        line += '\n';
        out << line;
    }
}

} // namespace kov::bench
