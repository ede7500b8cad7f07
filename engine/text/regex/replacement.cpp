// Replacement string expansion.
#include "engine/text/regex/replacement.h"

#include <algorithm>

namespace kov::text::regex {

namespace {

// Collects the steps, keeping each text run within its limit.
class Steps
{
public:
    // Adds as much of text as the current run has room for.
    void Add(std::string_view text)
    {
        const std::size_t room = limit_ > run_.size() ? limit_ - run_.size() : 0;
        run_.append(text.substr(0, std::min(room, text.size())));
    }
    void Add(char c) { Add(std::string_view(&c, 1)); }
    std::size_t RunLength() const { return run_.size(); }

    // Ends the current run with a step that is not text.
    void Special(ReplaceAction action)
    {
        Flush();
        steps_.push_back({action, {}});
        limit_ = kMaxTextAfterSpecial;
    }

    std::vector<ReplaceStep> Finish()
    {
        Flush();
        return std::move(steps_);
    }

private:
    void Flush()
    {
        if (!run_.empty()) {
            steps_.push_back({ReplaceAction::InsertText, std::move(run_)});
            run_.clear();
        }
    }

    std::vector<ReplaceStep> steps_;
    std::string run_;
    std::size_t limit_ = kMaxFoundText - 1;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::vector<ReplaceStep> ExpandReplacement(std::string_view r, const LastMatch& last)
{
    Steps steps;
    if (!last.regExp) {
        steps.Add(r);
        return steps.Finish();
    }
    const char escape = EscapeChar(last.dialect);
    // In dialect C groups are named by '#', in U by the escape character itself.
    const char groupMark = last.dialect == Dialect::C ? '#' : escape;
    std::size_t i = 0;
    while (i < r.size()) {
        const char c = r[i++];
        if (c == groupMark && i < r.size() && IsDigit(r[i])) {
            steps.Add(last.GroupText(r[i] - '0' + 1));
            ++i;
        } else if (c == escape && i < r.size()) {
            steps.Add(DecodeEscape(r, i, false));
        } else if (c == '&') {
            if (steps.RunLength() + last.text.size() < kMaxFoundText) {
                steps.Add(last.text);
            }
        } else if (c == '$') {
            steps.Special(ReplaceAction::NewLine);
        } else if (c == '%') {
            steps.Special(ReplaceAction::DeleteNext);
        } else if (c == '^') {
            steps.Special(ReplaceAction::CursorHere);
        } else {
            steps.Add(c);
        }
    }
    return steps.Finish();
}

} // namespace kov::text::regex
