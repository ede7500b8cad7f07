// The lines a search runs over: an abstract source that a buffer, a file or a test supplies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kov::text::regex {

// A place in a line source: a 1-based line number and a 1-based column (length + 1 is the end
// of the line).
struct TextPos
{
    std::int32_t line = 0;
    int col = 0;

    friend bool operator==(const TextPos&, const TextPos&) = default;
};

// Lines to search. Line numbers start at 1; a source need not know how many lines it has (a
// buffer reads the rest of its file on demand), it only says when a line does not exist.
class LineSource
{
public:
    virtual ~LineSource() = default;
    // Copies line n into text and returns true; returns false when line n does not exist.
    virtual bool GetLine(std::int32_t n, std::string& text) = 0;
    // As GetLine, in stored form: the filler bytes after a tab dropped (see StoredForm). A
    // source that holds its lines in stored form gives them without the round trip; scratch is
    // the caller's buffer for the conversion.
    virtual bool GetStoredLine(std::int32_t n, std::string& text, std::string& scratch);
    // True for a buffer of fixed-length records without terminator: a match that reaches the
    // end of a record goes on in the next one.
    virtual bool RecordMode() const = 0;
    // The characters that stand between two lines in the text of a match spanning lines.
    virtual std::string_view Terminator() const = 0;

    // What Screen knows of line n without reading it.
    enum class Screened : std::uint8_t
    {
        NoLine,  // line n does not exist
        Without, // line n certainly does not hold the text
        Maybe,   // line n exists and may hold it: read it
    };
    // Whether line n (in stored form when stored is set) can hold the text, judged without
    // reading the line where the source can (a buffer looks at the whole page the line lies on
    // once). When it cannot, `after` receives how many of the at most `most` lines after n are
    // ruled out with it. The default cannot judge.
    virtual Screened Screen(std::int32_t n, std::string_view text, bool stored, std::int32_t most,
                            std::int32_t& after)
    {
        (void)n;
        (void)text;
        (void)stored;
        (void)most;
        after = 0;
        return Screened::Maybe;
    }
};

// A line source over lines held in memory.
class TextLines : public LineSource
{
public:
    explicit TextLines(std::vector<std::string> lines, std::string terminator = "\r\n",
                       bool recordMode = false)
        : lines_(std::move(lines)), terminator_(std::move(terminator)), recordMode_(recordMode)
    {}

    bool GetLine(std::int32_t n, std::string& text) override
    {
        if (n < 1 || n > static_cast<std::int32_t>(lines_.size())) {
            return false;
        }
        text = lines_[static_cast<std::size_t>(n - 1)];
        return true;
    }
    bool RecordMode() const override { return recordMode_; }
    std::string_view Terminator() const override { return terminator_; }

private:
    std::vector<std::string> lines_;
    std::string terminator_;
    bool recordMode_;
};

} // namespace kov::text::regex
