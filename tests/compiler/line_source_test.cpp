// Checks line splitting of sources read in blocks, and that tokens which reach the end of a line
// or a block boundary read the same as tokens inside a line.
#include "compiler/reader.h"
#include "compiler/source.h"

#include "tests/compiler/compile_helpers.h"

#include <algorithm>

namespace kov::compiler::testing {
namespace {

using Strings = std::vector<std::string>;

// Memory handed out at most `step` bytes per read, failing after `failAfter` bytes.
class SteppedStream : public ByteStream
{
public:
    SteppedStream(std::string text, std::size_t step, std::size_t failAfter = std::string::npos)
        : text_(std::move(text)), step_(step), failAfter_(failAfter)
    {}
    bool Read(char* buffer, std::size_t capacity, std::size_t& got) override
    {
        if (pos_ >= failAfter_) {
            got = 0;
            return false;
        }
        got = std::min({capacity, step_, text_.size() - pos_, failAfter_ - pos_});
        std::copy_n(text_.data() + pos_, got, buffer);
        pos_ += got;
        return true;
    }

private:
    std::string text_;
    std::size_t step_;
    std::size_t failAfter_;
    std::size_t pos_ = 0;
};

Strings Lines(const std::string& text, std::size_t block, std::size_t step = 1 << 20,
              std::size_t failAfter = std::string::npos)
{
    BlockLineSource source(std::make_unique<SteppedStream>(text, step, failAfter), block);
    Strings lines;
    std::string line;
    while (lines.size() < 100 && source.ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(BlockLineSource, SplitsTheSameAtEveryBlockSize)
{
    const std::string longLine(kMaxLineLength, 'x');
    struct Case
    {
        std::string text;
        Strings lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\nbc\n", {"a", "bc"}},
        {"a\r\nb\r\r\n\r\n", {"a", "b", ""}},
        {"last without LF", {"last without LF"}},
        {std::string("a\n\0b\n", 5), {"a", std::string("\0b", 2)}},
        // Ctrl-Z ends the text only on an unterminated last line; alone it is no line.
        {"a\nb\x1A", {"a", "b"}},
        {"a\n\x1A", {"a"}},
        {"a\x1A\nb", {"a\x1A", "b"}},
        // A line of the longest length keeps its LF for an empty line after it; a longer one
        // comes in pieces.
        {longLine + "\nz", {longLine, "", "z"}},
        {longLine + "yy\n", {longLine, "yy"}},
        {longLine + "\r\n", {longLine, ""}},
    };
    for (const Case& c : cases) {
        for (std::size_t block :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{2047},
              std::size_t{2049}, BlockLineSource::kDefaultBlock}) {
            EXPECT_EQ(Lines(c.text, block), c.lines)
                << "block " << block << " text of " << c.text.size() << " bytes";
        }
        // Short reads from the stream split blocks further.
        EXPECT_EQ(Lines(c.text, 64, 5), c.lines);
    }
}

TEST(BlockLineSource, AReadErrorEndsTheLinesAndDropsTheOneItCut)
{
    EXPECT_EQ(Lines("one\ntwo\nthree\n", 4, 1 << 20, 6), Strings{"one"});
    EXPECT_EQ(Lines("one\ntwo\n", 64, 1 << 20, 8), (Strings{"one", "two"}));
}

struct Tok
{
    std::string text;
    int line;
    int column;
    bool operator==(const Tok&) const = default;
};

void PrintTo(const Tok& t, std::ostream* os)
{
    *os << t.text << "@" << t.line << ":" << t.column;
}

std::vector<Tok> TokensOf(std::unique_ptr<LineSource> source, const std::string& defineName = {})
{
    MemorySources none;
    RecordingSink sink;
    ErrorReporter errors(sink);
    Reader reader(none, errors);
    reader.Start("T.S", std::move(source));
    if (!defineName.empty()) {
        reader.Define(defineName, "q+1");
    }
    std::vector<Tok> out;
    for (int guard = 0; guard < 1000; ++guard) {
        const Token& tok = reader.Next();
        if (tok.text.empty()) {
            break;
        }
        out.push_back({tok.text, tok.line, tok.column});
    }
    return out;
}

TEST(BlockLineSource, TokensAcrossLineAndBlockEndsReadAsInOneLine)
{
    // Each kind of token once inside a line and once at its end, where the reader looks at the
    // next line for the character after it; strings that go on over the line end.
    const std::string text = "abc+=def; ab\ncd <<\n= x/\n*y a/* c */b 1.5\n...\n"
                             "'ab\ncd' \"e\\x4\n1\" D D;\nw.\nname\n";
    // Columns count from the character before the token (1 for the first).
    const std::vector<Tok> expected = {
        {"ABC", 1, 1}, {"+=", 1, 3},      {"DEF", 1, 5},         {";", 1, 8},  {"AB", 1, 10},
        {"CD", 2, 1},  {"<<", 2, 3},      {"=", 3, 1},           {"X", 3, 2},  {"/", 3, 3},
        {"*", 4, 1},   {"Y", 4, 1},       {"A", 4, 3},           {"B", 4, 11}, {"1.5", 4, 13},
        {"...", 5, 1}, {"'ab cd'", 6, 1}, {"\"e\x04 1\"", 7, 4}, {"Q", 8, 4},  {"+", 8, 5},
        {"1", 8, 6},   {"Q", 8, 9},       {"+", 8, 10},          {"1", 8, 11}, {";", 8, 12},
        {"W", 9, 1},   {".", 9, 1},       {"NAME", 10, 1},
    };
    const std::vector<Tok> inMemory = TokensOf(std::make_unique<MemoryLineSource>(text), "D");
    EXPECT_EQ(inMemory, expected);
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        EXPECT_EQ(TokensOf(std::make_unique<BlockLineSource>(
                               std::make_unique<SteppedStream>(text, 3), block),
                           "D"),
                  expected)
            << "block " << block;
    }
}

} // namespace
} // namespace kov::compiler::testing
