// The pattern compiler: turns pattern characters of either dialect into pattern code.
#include "engine/text/regex/pattern.h"

#include <algorithm>
#include <bitset>
#include <utility>
#include <vector>

namespace kov::text::regex {

namespace {

constexpr std::size_t kNoItem = static_cast<std::size_t>(-1);

bool IsClosureByte(char c)
{
    return c == code::kStarFewest || c == code::kPlusFewest || c == code::kStarMost ||
           c == code::kPlusMost;
}

void WriteCode16(std::string& bytes, std::size_t pos, std::size_t value)
{
    bytes[pos] = static_cast<char>(value & 0xFF);
    bytes[pos + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// One pattern being compiled.
class Compiler
{
public:
    Compiler(std::string_view pattern, const PatternOptions& options) : options_(options)
    {
        pattern_.assign(pattern);
        if (options.ignoreCase) {
            for (char& c : pattern_) {
                c = FoldCase(c);
            }
        }
    }

    // Compiles the whole pattern into out.
    PatternError Run(PatternCode& out);

private:
    PatternError Item();
    PatternError Closure(char op);
    PatternError Class();
    PatternError Alternative();
    PatternError FillAlternatives();
    void CollectAlternatives(std::size_t pos, std::size_t limit,
                             std::vector<std::pair<std::size_t, std::size_t>>& found) const;
    // Reads one class member (an escape sequence or a plain character) at pos_.
    char Member();

    bool Fits() const { return code_.size() <= kMaxPatternCode; }

    PatternOptions options_;
    std::string pattern_;
    std::size_t pos_ = 0;
    std::string code_;
    // Start of the item just compiled, the one that a closure or '|' applies to.
    std::size_t lastItem_ = kNoItem;
    // Code positions of the groups still open.
    std::vector<std::size_t> open_;
    int groups_ = 0;
    bool allLiteral_ = true;
};

PatternError Compiler::Run(PatternCode& out)
{
    out = PatternCode{};
    if (!options_.regExp) {
        for (char c : pattern_) {
            code_ += code::kChar;
            code_ += c;
            if (!Fits()) {
                return PatternError::TooLong;
            }
        }
    } else {
        while (pos_ < pattern_.size()) {
            if (const PatternError e = Item(); e != PatternError::None) {
                return e;
            }
            if (!Fits()) {
                return PatternError::TooLong;
            }
        }
        if (!open_.empty()) {
            return PatternError::UnbalancedGroup;
        }
        if (const PatternError e = FillAlternatives(); e != PatternError::None) {
            return e;
        }
    }
    out.bytes = std::move(code_);
    out.ignoreCase = options_.ignoreCase;
    out.groupCount = groups_;
    out.plain = !options_.regExp || allLiteral_;
    if (out.plain) {
        for (std::size_t i = 0; i + 1 < out.bytes.size(); i += 2) {
            out.plainText += out.bytes[i + 1];
        }
    }
    return PatternError::None;
}

// item -> literal | escape | closure | '%' | '$' | '?' | class | '{' | '}' | '|' | ']'
PatternError Compiler::Item()
{
    const char c = pattern_[pos_];
    const PatternOp op = ClassifyChar(options_.dialect, c);
    if (op != PatternOp::Literal) {
        allLiteral_ = op == PatternOp::Escape && allLiteral_;
    }
    switch (op) {
    case PatternOp::Literal:
        ++pos_;
        lastItem_ = code_.size();
        code_ += code::kChar;
        code_ += c;
        return PatternError::None;
    case PatternOp::Escape: {
        ++pos_;
        char x = c; // an escape character that ends the pattern stands for itself
        if (pos_ < pattern_.size()) {
            x = DecodeEscape(pattern_, pos_, options_.ignoreCase);
        }
        lastItem_ = code_.size();
        code_ += code::kChar;
        code_ += x;
        return PatternError::None;
    }
    case PatternOp::StarFewest:
        return Closure(code::kStarFewest);
    case PatternOp::PlusFewest:
        return Closure(code::kPlusFewest);
    case PatternOp::StarMost:
        return Closure(code::kStarMost);
    case PatternOp::PlusMost:
        return Closure(code::kPlusMost);
    case PatternOp::LineStart:
    case PatternOp::LineEnd:
    case PatternOp::AnyChar:
        ++pos_;
        lastItem_ = code_.size();
        code_ += op == PatternOp::LineStart ? code::kLineStart
                 : op == PatternOp::LineEnd ? code::kLineEnd
                                            : code::kAny;
        return PatternError::None;
    case PatternOp::ClassOpen:
        return Class();
    case PatternOp::ClassClose:
        ++pos_; // a closing bracket outside a class is ignored
        return PatternError::None;
    case PatternOp::GroupOpen:
        ++pos_;
        if (groups_ == kMaxGroups || static_cast<int>(open_.size()) == kMaxOpenGroups) {
            return PatternError::TooManyGroups;
        }
        open_.push_back(code_.size());
        code_ += code::kGroup;
        code_ += static_cast<char>(++groups_);
        code_.append(2, '\0');
        lastItem_ = kNoItem;
        return PatternError::None;
    case PatternOp::GroupClose: {
        ++pos_;
        if (open_.empty()) {
            return PatternError::UnbalancedGroup;
        }
        const std::size_t start = open_.back();
        open_.pop_back();
        WriteCode16(code_, start + 2, code_.size() - start - code::kGroupHeader);
        lastItem_ = start;
        return PatternError::None;
    }
    case PatternOp::Alternative:
        return Alternative();
    }
    return PatternError::None;
}

// A closure applies to the item just compiled; at the start of the pattern, of a group or of
// the right side of '|' there is none and the operator is ignored.
PatternError Compiler::Closure(char op)
{
    const bool first = pos_ == 0;
    ++pos_;
    if (first || lastItem_ == kNoItem) {
        return PatternError::None;
    }
    const char target = code_[lastItem_];
    if (IsClosureByte(target) || target == code::kLineStart || target == code::kLineEnd) {
        return PatternError::MisplacedClosure;
    }
    code_.insert(code_.begin() + static_cast<std::ptrdiff_t>(lastItem_), op);
    return PatternError::None;
}

// Inserts an alternative header with zero sizes in front of the item just compiled; the sizes
// are filled in at the end, when the item on the right is known.
PatternError Compiler::Alternative()
{
    ++pos_;
    if (lastItem_ == kNoItem) {
        return PatternError::MissingAlternative;
    }
    code_.insert(lastItem_, code::kAlternativeHeader, '\0');
    code_[lastItem_] = code::kAlternative;
    lastItem_ = kNoItem;
    return PatternError::None;
}

char Compiler::Member()
{
    const char c = pattern_[pos_++];
    if (c == EscapeChar(options_.dialect) && pos_ < pattern_.size()) {
        return DecodeEscape(pattern_, pos_, options_.ignoreCase);
    }
    return c;
}

// class -> '[' [negation] member* ']'
// member -> char ['-' char]; char -> escape sequence | any character but ']'
// A '-' with no member before it, at the end, or before a lower member is itself a member.
PatternError Compiler::Class()
{
    ++pos_;
    bool negated = false;
    if (pos_ < pattern_.size() && pattern_[pos_] == NegationChar(options_.dialect)) {
        negated = true;
        ++pos_;
    }
    std::bitset<256> seen;
    std::string members;
    auto add = [&](char m) {
        const auto u = static_cast<unsigned char>(m);
        if (!seen[u]) {
            seen[u] = true;
            members += m;
        }
    };
    int previous = -1; // the member just added, which a '-' may start a range from
    for (;;) {
        if (pos_ >= pattern_.size()) {
            return PatternError::MissingBracket;
        }
        const char c = pattern_[pos_];
        if (c == ']') {
            ++pos_;
            break;
        }
        if (c == '-' && previous >= 0 && pos_ + 1 < pattern_.size() && pattern_[pos_ + 1] != ']') {
            const std::size_t rangeAt = pos_;
            ++pos_;
            const int last = static_cast<unsigned char>(Member());
            if (last >= previous) {
                for (int m = previous + 1; m <= last; ++m) {
                    add(static_cast<char>(m));
                }
                previous = -1;
                continue;
            }
            // A lower second member: the '-' is literal and the member is read again.
            pos_ = rangeAt + 1;
            add('-');
            previous = '-';
            continue;
        }
        const char m = Member();
        add(m);
        previous = static_cast<unsigned char>(m);
    }
    if (members.size() > 255) {
        return PatternError::ClassTooLarge;
    }
    lastItem_ = code_.size();
    code_ += negated ? code::kNotClass : code::kClass;
    code_ += static_cast<char>(members.size());
    code_ += members;
    return PatternError::None;
}

// Lists every alternative header between pos and limit with the end of the sequence it sits
// in; the left and right items of a header follow it as ordinary items of that sequence.
void Compiler::CollectAlternatives(std::size_t pos, std::size_t limit,
                                   std::vector<std::pair<std::size_t, std::size_t>>& found) const
{
    while (pos < limit) {
        const char c = code_[pos];
        if (c == code::kChar) {
            pos += 2;
        } else if (c == code::kClass || c == code::kNotClass) {
            pos += 2 + static_cast<unsigned char>(code_[pos + 1]);
        } else if (c == code::kGroup) {
            const std::size_t body = pos + code::kGroupHeader;
            const std::size_t end = body + ReadCode16(code_, pos + 2);
            CollectAlternatives(body, end, found);
            pos = end;
        } else if (c == code::kAlternative) {
            found.emplace_back(pos, limit);
            pos += code::kAlternativeHeader;
        } else {
            ++pos;
        }
    }
}

// Fills the sizes of every alternative header, the last one first, so that a header whose right
// item is a later alternative finds that one's size already known.
PatternError Compiler::FillAlternatives()
{
    std::vector<std::pair<std::size_t, std::size_t>> headers;
    CollectAlternatives(0, code_.size(), headers);
    std::sort(headers.begin(), headers.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, limit] : headers) {
        const std::size_t left = ItemSize(code_, at + code::kAlternativeHeader, limit);
        const std::size_t right =
            left == 0 ? 0 : ItemSize(code_, at + code::kAlternativeHeader + left, limit);
        if (right == 0) {
            return PatternError::MissingAlternative;
        }
        WriteCode16(code_, at + 1, left + right);
        WriteCode16(code_, at + 3, left);
        WriteCode16(code_, at + 5, right);
    }
    return PatternError::None;
}

} // namespace

PatternError CompilePattern(std::string_view pattern, const PatternOptions& options,
                            PatternCode& out)
{
    Compiler compiler(pattern, options);
    const PatternError e = compiler.Run(out);
    if (e != PatternError::None) {
        out = PatternCode{};
    }
    return e;
}

std::size_t ItemSize(std::string_view bytes, std::size_t pos, std::size_t limit)
{
    limit = std::min(limit, bytes.size());
    if (pos >= limit) {
        return 0;
    }
    std::size_t size = 0;
    switch (bytes[pos]) {
    case code::kChar:
        size = 2;
        break;
    case code::kAny:
    case code::kLineStart:
    case code::kLineEnd:
        size = 1;
        break;
    case code::kClass:
    case code::kNotClass:
        if (pos + 1 >= limit) {
            return 0;
        }
        size = 2 + static_cast<unsigned char>(bytes[pos + 1]);
        break;
    case code::kStarFewest:
    case code::kPlusFewest:
    case code::kStarMost:
    case code::kPlusMost: {
        const std::size_t inner = ItemSize(bytes, pos + 1, limit);
        if (inner == 0) {
            return 0;
        }
        size = 1 + inner;
        break;
    }
    case code::kGroup:
        if (pos + code::kGroupHeader > limit) {
            return 0;
        }
        size = code::kGroupHeader + ReadCode16(bytes, pos + 2);
        break;
    case code::kAlternative:
        if (pos + code::kAlternativeHeader > limit) {
            return 0;
        }
        size = code::kAlternativeHeader + ReadCode16(bytes, pos + 1);
        break;
    default:
        return 0;
    }
    return size <= limit - pos ? size : 0;
}

} // namespace kov::text::regex
