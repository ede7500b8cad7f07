// Fuzz target for the long-string operations: a script of edits on a small string, checking
// that lengths stay within the capacity and that expanding and collapsing tabs agree.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_string.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace

// Input: 1 byte format-line length n, n format bytes, then pairs of (operation, argument)
// bytes, the argument also naming a slice of the remaining input as text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const std::size_t formatLength = std::min<std::size_t>(data[0], size - 1);
    std::string format;
    for (std::size_t i = 0; i < formatLength; ++i) {
        format.push_back(data[1 + i] % 2 ? kov::kTabStopChar : '-');
    }
    const std::string input(reinterpret_cast<const char*>(data + 1 + formatLength),
                            size - 1 - formatLength);
    kov::TextBuffer<40> s;
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
        const auto op = static_cast<std::uint8_t>(input[i]);
        const auto arg = static_cast<std::uint8_t>(input[i + 1]);
        const std::string_view text = std::string_view(input).substr(i, arg % 16);
        const int position = static_cast<int>(arg % 48) - 2;
        switch (op % 14) {
        case 0:
            kov::TsInsert(s, text, position);
            break;
        case 1:
            kov::TsDelete(s, position, arg / 16);
            break;
        case 2:
            kov::TsAppend(s, text);
            break;
        case 3:
            kov::TsSub(s, s.View(), position, arg / 8);
            break;
        case 4:
            kov::TsFill(s, static_cast<char>(op), position);
            break;
        case 5: {
            // Expanding a stored line and collapsing it again gives the line back.
            kov::TextBuffer<40> stored(s);
            for (int k = 1; k <= stored.Length(); ++k) {
                if (static_cast<unsigned char>(stored[k]) == kov::kFillerByte) {
                    stored[k] = 'f';
                }
            }
            kov::TextBuffer<200> expanded(stored.View());
            int column = position;
            kov::TsExpandTabs(expanded, format, column, true);
            if (expanded.Length() < expanded.Capacity()) { // not cut
                int back = column;
                kov::TsCollapseTabs(expanded, back);
                Check(expanded.View() == stored.View(), "collapse undoes expand");
                Check(back == position, "column restored");
            }
            break;
        }
        case 6: {
            int column = position;
            kov::TsExpandTabs(s, format, column, arg & 1);
            break;
        }
        case 7: {
            int column = position;
            kov::TsCollapseTabs(s, column);
            break;
        }
        case 8:
            kov::TsFillersToSpaces(s, position);
            break;
        case 9:
            kov::TsNormalizeSpaces(s);
            break;
        case 10:
            kov::TsIndentLine(s, arg & 1, (arg & 2) ? format : std::string());
            break;
        case 11:
            Check(kov::TsPos(text, s.View(), position, arg / 4) <= s.Length(), "position found");
            break;
        case 12:
            kov::TsTabsToSpaces(s);
            break;
        default:
            kov::TsTrimRight(s);
            break;
        }
        Check(s.Length() <= s.Capacity(), "length within the capacity");
    }
    return 0;
}
