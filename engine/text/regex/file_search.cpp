// Searching a disk file through the buffered file unit.
#include "engine/text/regex/file_search.h"

#include <algorithm>

#include "common/buffered_file.h"
#include "engine/text/regex/last_match.h"
#include "engine/text/regex/matcher.h"
#include "engine/text/regex/pattern.h"
#include "engine/text/regex/searcher.h"

#include <memory>
#include <new>
#include <string>

namespace kov::text::regex {

namespace {

// The one line of the file read last, as a source with no line after it.
class CurrentLine : public LineSource
{
public:
    bool GetLine(std::int32_t n, std::string& text) override
    {
        if (n != number) {
            return false;
        }
        text = line;
        return true;
    }
    bool RecordMode() const override { return false; }
    std::string_view Terminator() const override { return {}; }

    std::int32_t number = 0;
    std::string line;
};

// Closes the file when the search ends.
struct OpenFile
{
    BufferedFile* file = nullptr;
    ~OpenFile()
    {
        if (file != nullptr) {
            BfClose(*file);
        }
    }
};

} // namespace

namespace {

// Reads the file's lines with its own line ends, found in its first bytes as loading finds
// them: a line feed before any carriage return makes Unix lines, a carriage return first DOS
// lines. A file with neither keeps the current terminator.
void UseFileLineEnds(BufferedFile& file)
{
    if (BfFill(file) != kBfOk) {
        (void)BfRewind(file);
        return;
    }
    const std::uint8_t* begin = file.Data();
    const std::uint8_t* end = begin + std::min<std::size_t>(file.fill, 2048);
    const std::uint8_t* lf = std::find(begin, end, 10);
    const std::uint8_t* cr = std::find(begin, end, 13);
    if (lf != end && lf < cr) {
        file.terminator1 = 10;
        file.terminator2 = 0;
    } else if (cr != end) {
        file.terminator1 = 13;
        file.terminator2 = 10;
    }
    (void)BfRewind(file);
}

} // namespace

FileSearchResult SearchFile(std::string_view fileName, std::string_view pattern,
                            const PatternOptions& options)
{
    PatternCode code;
    if (CompilePattern(pattern, options, code) != PatternError::None) {
        return {0, kErrorBadPattern};
    }
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kFileSearchBuffer]);
    if (!block) {
        return {0, kErrorNoMemory};
    }
    auto* file = reinterpret_cast<BufferedFile*>(block.get());
    if (const int e = BfOpen(fileName, kModeRead | kModeDenyWrite, *file, kFileSearchBuffer);
        e != kBfOk) {
        return {0, static_cast<std::uint16_t>(e)};
    }
    OpenFile open{file};
    UseFileLineEnds(*file);

    CurrentLine source;
    Matcher matcher(code, source);
    MatchResult result;
    std::string text(kMaxFoundText, '\0');
    for (std::int32_t n = 1;; ++n) {
        int length = 0;
        const int r = BfReadLine(*file, text.data(), static_cast<int>(kMaxFoundText), length);
        if (r == kBfEndOfFile) {
            return {0, 0};
        }
        if (r != kBfOk) {
            return {0, static_cast<std::uint16_t>(r)};
        }
        const std::string_view line(text.data(), static_cast<std::size_t>(length));
        bool hit = false;
        if (code.plain) {
            hit = FindPlainForward(line, code.plainText, 1, code.ignoreCase) > 0;
        } else {
            source.number = n;
            source.line.assign(line);
            hit = matcher.SetLine(n) && SearchLineForward(matcher, 1, result) > 0;
        }
        if (hit) {
            return {n, 0};
        }
    }
}

} // namespace kov::text::regex
