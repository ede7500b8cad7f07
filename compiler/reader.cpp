// The source reader: character stream, tokenizer, comments, directives and define substitution.
#include "compiler/reader.h"

#include "common/short_string.h"
#include "compiler/paths_util.h"

#include <array>
#include <cstring>
#include <ostream>
#include <string_view>

namespace kov::compiler {

using namespace std::string_view_literals;
namespace {

constexpr std::size_t kMaxDefineName = 20;
constexpr std::size_t kMaxDefineText = 255;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Character classes, looked up by byte: a number ends at NUL, blanks and the operator and
// bracket characters; an identifier also ends at the point.
enum CharClass : unsigned char
{
    kEndsNumber = 1,
    kEndsIdentifier = 2,
    kOperatorChar = 4,
    kSingle = 8, // ( ) , ; [ ] { } are tokens by themselves
    kMayBeDefined = 16,
};

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> table{};
    for (unsigned char c : std::string_view("\0\t !%&()*+,-/;<=>[]^{|}", 24)) {
        table[c] |= kEndsNumber | kEndsIdentifier;
    }
    table[static_cast<unsigned char>('.')] |= kEndsIdentifier;
    for (unsigned char c : std::string_view("!%&+-<=>^|")) {
        table[c] |= kOperatorChar;
    }
    for (unsigned char c : std::string_view("(),;[]{}")) {
        table[c] |= kSingle;
    }
    for (unsigned char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:?@_$#`~")) {
        table[c] |= kMayBeDefined;
    }
    return table;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

// How Next reads a token from its first character without going through the character path;
// kSlowStart for comments, directives, strings, NUL and (per reader) names that may be defined.
enum FastStart : unsigned char
{
    kSlowStart = 0,
    kStartSingle,
    kStartDots,
    kStartStar,
    kStartOperator,
    kStartNumber,
    kStartIdentifier,
};

constexpr std::array<unsigned char, 256> MakeFastStarts()
{
    std::array<unsigned char, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        const unsigned char cls = kClasses[c];
        unsigned char start = kStartIdentifier;
        if (c == '/' || c == '#' || c == '"' || c == '\'' || c == '\0' || c == ' ' || c == '\t') {
            start = kSlowStart;
        } else if ((cls & kSingle) != 0) {
            start = kStartSingle;
        } else if (c == '.') {
            start = kStartDots;
        } else if (c == '*') {
            start = kStartStar;
        } else if ((cls & kOperatorChar) != 0) {
            start = kStartOperator;
        } else if (c >= '0' && c <= '9') {
            start = kStartNumber;
        }
        table[c] = start;
    }
    return table;
}

constexpr std::array<unsigned char, 256> kFastStarts = MakeFastStarts();

unsigned char ClassOf(char c)
{
    return kClasses[static_cast<unsigned char>(c)];
}

bool IsOperatorChar(char c)
{
    return (ClassOf(c) & kOperatorChar) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII letters upper-cased, every other byte as it is.
constexpr std::array<char, 256> MakeUpperTable()
{
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        table[c] = AsciiUpper(static_cast<char>(c));
    }
    return table;
}

constexpr std::array<char, 256> kUpperTable = MakeUpperTable();

// First characters of tokens that may name a define.
bool MayBeDefined(char c)
{
    return (ClassOf(c) & kMayBeDefined) != 0;
}

} // namespace

void TokenText::Set(const char* from, std::size_t n, bool upper)
{
    n = std::min(n, kCapacity);
    // Tokens are short: a plain loop beats a call to memcpy.
    if (upper) {
        for (std::size_t i = 0; i < n; ++i) {
            chars_[i] = kUpperTable[static_cast<unsigned char>(from[i])];
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            chars_[i] = from[i];
        }
    }
    size_ = n;
}

std::size_t TokenText::SetWord(const char* text, std::size_t start, std::size_t size,
                               unsigned char ends)
{
    // Scanned and copied in one pass up to the length kept, then only scanned.
    const std::size_t limit = std::min(size, start + 255);
    chars_[0] = kUpperTable[static_cast<unsigned char>(text[start])];
    std::size_t end = start + 1;
    while (end < limit) {
        const auto c = static_cast<unsigned char>(text[end]);
        if ((kClasses[c] & ends) != 0) {
            break;
        }
        chars_[end - start] = kUpperTable[c];
        ++end;
    }
    size_ = end - start;
    while (end < size && (ClassOf(text[end]) & ends) == 0) {
        ++end;
    }
    return end;
}

std::ostream& operator<<(std::ostream& out, const TokenText& text)
{
    return out << std::string_view(text);
}

std::string Token::StringValue() const
{
    if (text.size() < 2) {
        return {};
    }
    return text.substr(1, text.size() - 2);
}

Reader::Reader(SourceOpener& opener, ErrorReporter& errors, ReaderObserver* observer)
    : opener_(opener), errors_(errors), observer_(observer)
{}

void Reader::Start(const std::string& name, std::unique_ptr<LineSource> source)
{
    fileName_ = name;
    fileNames_.assign(1, name);
    fileId_ = 0;
    source_ = std::move(source);
    outer_ = SavedSource{};
    inInclude_ = false;
    lineNumber_ = 0;
    linesToReport_ = 166;
    linesToPump_ = 5;
    line_.clear();
    pos_ = 0;
    eof_ = false;
    textAfterEnd_ = 0;
    lastWasLineEnd_ = false;
    pendingLineEnd_ = false;
    current_ = Token{};
    pushedBack_ = false;
    inMacro_ = false;
    defines_.clear();
    defineStarts_.fill(false);
    fastStart_ = kFastStarts;
    conditions_.clear();
    if (observer_) {
        observer_->FileChanged(fileName_, 0);
    }
    if (!ReadNextLine()) {
        eof_ = true;
    }
}

void Reader::MarkDefineStart(unsigned char c)
{
    defineStarts_[c] = true;
    if (MayBeDefined(static_cast<char>(c))) {
        // Next looks at the character as written; names are upper-cased before the lookup.
        fastStart_[c] = kSlowStart;
        if (c >= 'A' && c <= 'Z') {
            fastStart_[c - 'A' + 'a'] = kSlowStart;
        }
    }
}

void Reader::Define(const std::string& name, const std::string& text)
{
    const std::string key = UpperCase(name).substr(0, kMaxDefineName);
    if (!key.empty()) {
        MarkDefineStart(static_cast<unsigned char>(key[0]));
    }
    DefineEntry& d = defines_[key];
    d.defined = true;
    d.text = text.substr(0, kMaxDefineText);
}

bool Reader::Fail(int number, std::string text)
{
    return errors_.Error(number, std::move(text), fileNames_[current_.file], current_.line,
                         current_.column);
}

void Reader::Warn(int number)
{
    errors_.Warning(number, fileNames_[current_.file], current_.line, current_.column);
}

// Reads the next line of the current file into the line buffer, leaving an include file at its
// end; false at the end of the main file.
bool Reader::ReadNextLine()
{
    for (;;) {
        if (source_ && source_->ReadLine(line_)) {
            ++lineNumber_;
            pos_ = 0;
            while (pos_ < line_.size() && IsBlank(line_[pos_])) {
                ++pos_;
            }
            if (observer_) {
                if (--linesToReport_ == 0) {
                    linesToReport_ = 166;
                    observer_->LineReached(lineNumber_);
                }
                if (--linesToPump_ == 0) {
                    linesToPump_ = 5;
                    if (observer_->Pump()) {
                        Fail(kErrAborted);
                    }
                }
            }
            return true;
        }
        if (!inInclude_) {
            line_.clear();
            pos_ = 0;
            return false;
        }
        source_ = std::move(outer_.source);
        fileName_ = outer_.name;
        fileId_ = outer_.fileId;
        lineNumber_ = outer_.lineNumber;
        inInclude_ = false;
        if (observer_) {
            observer_->FileChanged(fileName_, lineNumber_);
        }
    }
}

// The cases of NextChar beyond a character of the current line.
char Reader::NextCharSlow()
{
    if (pendingLineEnd_) {
        pendingLineEnd_ = false;
        lastWasLineEnd_ = true;
        return ' ';
    }
    lastWasLineEnd_ = false;
    if (eof_) {
        return '\0';
    }
    if (pos_ < line_.size()) {
        charLine_ = lineNumber_;
        charColumn_ = static_cast<int>(pos_) + 1;
        charFile_ = fileId_;
        return line_[pos_++];
    }
    charLine_ = lineNumber_;
    charFile_ = fileId_;
    charColumn_ = static_cast<int>(line_.size()) + 1;
    if (!ReadNextLine()) {
        eof_ = true;
        return '\0';
    }
    lastWasLineEnd_ = true;
    return ' ';
}

// Gives back the character NextChar returned last.
void Reader::UnreadChar()
{
    if (lastWasLineEnd_) {
        pendingLineEnd_ = true;
    } else if (!eof_ && pos_ > 0) {
        --pos_;
    }
    lastWasLineEnd_ = false;
}

void Reader::ReadString(Token& token, char quote)
{
    // A double-quoted token stays below 255 characters, a single-quoted one below 254.
    const std::size_t limit = quote == '"' ? 255 : 254;
    TokenText& text = token.text;
    // The bytes that stand for themselves, ended by the quote, the escape character of this
    // quote kind and NUL (which ends the text like the end of the file).
    const char escape = quote == '"' ? '\\' : '|';
    for (;;) {
        if (text.size() >= limit) {
            Fail(kErrStringTooLong);
            return;
        }
        // Fast path: copy a run of plain characters straight from the line buffer.
        if (!pendingLineEnd_ && !eof_ && pos_ < line_.size()) {
            const std::size_t room = limit - text.size();
            const std::size_t end = std::min(line_.size(), pos_ + room);
            std::size_t i = pos_;
            while (i < end) {
                const char ch = line_[i];
                if (ch == quote || ch == escape || ch == '\0') {
                    break;
                }
                ++i;
            }
            if (i > pos_) {
                text.append(std::string_view(line_).substr(pos_, i - pos_));
                pos_ = i;
                lastWasLineEnd_ = false;
                continue;
            }
        }
        char c = NextChar();
        if (c == '\0') {
            return;
        }
        if (c == quote) {
            char next = NextChar();
            if (next == quote) {
                text += quote;
                continue;
            }
            UnreadChar();
            text += quote;
            break;
        }
        if (quote == '"' && c == '\\') {
            char e = NextChar();
            switch (e) {
            case 'a':
                text += '\a';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'v':
                text += '\v';
                break;
            case 'x': {
                unsigned value = 0;
                for (;;) {
                    char d = NextChar();
                    if (IsDigit(d)) {
                        value = value * 16 + static_cast<unsigned>(d - '0');
                    } else if (d >= 'A' && d <= 'F') {
                        value = value * 16 + static_cast<unsigned>(d - 'A' + 10);
                    } else {
                        UnreadChar();
                        break;
                    }
                    value &= 0xFFFF;
                }
                text += static_cast<char>(value & 0xFF);
                break;
            }
            case '\0':
                return;
            default:
                text += e;
                break;
            }
            continue;
        }
        if (quote == '\'' && c == '|') {
            char d = NextChar();
            if (d == '|') {
                text += '|';
            } else if (IsDigit(d)) {
                unsigned value = 0;
                while (IsDigit(d)) {
                    value = (value * 10 + static_cast<unsigned>(d - '0')) & 0xFFFF;
                    d = NextChar();
                }
                UnreadChar();
                text += static_cast<char>(value & 0xFF);
            } else {
                UnreadChar();
                text += '|';
            }
            continue;
        }
        text += c;
    }
    if (text.size() >= limit) {
        Fail(kErrStringTooLong);
    }
}

// Takes a token that starts and ends inside the current line straight from the line buffer,
// leaving the reader as the character-by-character path would; false (nothing consumed) when
// the token reaches the end of the line or needs that path (strings, NUL).
bool Reader::TokenInLine(Token& token)
{
    const std::size_t size = line_.size();
    const std::size_t start = pos_;
    const char* const text = line_.data();
    const char c = text[start];
    const unsigned char cls = ClassOf(c);
    std::size_t end = start + 1;
    bool upper = false;
    if ((cls & kSingle) != 0) {
        // a token by itself: no look-ahead
        token.text.Set(&c, 1, false);
        TakenInLine(token, start, end, start);
        return true;
    }
    if (c == '"' || c == '\'' || c == '\0') {
        return false;
    }
    std::size_t take = 0; // characters of the token; the line may hold more (dropped)
    if (c == '.') {
        while (end < size && text[end] == '.') {
            ++end;
        }
        take = end - start;
    } else if (c == '/' || c == '*') {
        if (end >= size) {
            return false;
        }
        const char next = text[end];
        if ((c == '/' && (next == '*' || next == '=' || next == '/')) ||
            (c == '*' && (next == '=' || next == '/'))) {
            ++end;
        }
        take = end - start;
    } else if ((cls & kOperatorChar) != 0) {
        while (end < size && IsOperatorChar(text[end])) {
            ++end;
        }
        take = end - start;
    } else {
        const unsigned char ends = IsDigit(c) ? kEndsNumber : kEndsIdentifier;
        while (end < size && (ClassOf(text[end]) & ends) == 0) {
            ++end;
        }
        take = std::min(end - start, std::size_t{255});
        upper = true;
    }
    if (end >= size) {
        return false; // the character after the token is on the next line
    }
    token.text.Set(text + start, take, upper);
    TakenInLine(token, start, end, end);
    return true;
}

// Moves past a token taken from the line at [start, end): its position, and the last character
// looked at (lastSeen) as NextChar would have recorded it.
void Reader::TakenInLine(Token& token, std::size_t start, std::size_t end, std::size_t lastSeen)
{
    pos_ = end;
    lastWasLineEnd_ = false;
    charLine_ = lineNumber_;
    charColumn_ = static_cast<int>(lastSeen) + 1;
    charFile_ = fileId_;
    token.line = lineNumber_;
    token.column = start > 0 ? static_cast<int>(start) : 1;
    token.file = fileId_;
}

// Reads one token from the character stream.
void Reader::RawToken(Token& token)
{
    token.text.clear();
    if (!pendingLineEnd_) {
        while (pos_ < line_.size() && IsBlank(line_[pos_])) {
            ++pos_;
        }
        if (pos_ < line_.size() && TokenInLine(token)) {
            return;
        }
    }
    char c = NextChar();
    while (IsBlank(c)) {
        c = NextChar();
    }
    token.line = charLine_;
    token.column = charColumn_ > 1 ? charColumn_ - 1 : 1;
    token.file = charFile_;
    if (c == '\0') {
        return;
    }
    token.text += AsciiUpper(c);
    if (c == '.') {
        for (c = NextChar(); c == '.'; c = NextChar()) {
            token.text += c;
        }
        UnreadChar();
    } else if ((ClassOf(c) & kSingle) != 0) {
        // a token by itself
    } else if (c == '/' || c == '*') {
        char next = NextChar();
        if ((c == '/' && (next == '*' || next == '=' || next == '/')) ||
            (c == '*' && (next == '=' || next == '/'))) {
            token.text += next;
        } else {
            UnreadChar();
        }
    } else if (IsOperatorChar(c)) {
        // Fast path: the rest of the run from the line buffer; the slow loop below only sees
        // the end of the line.
        if (!pendingLineEnd_ && !lastWasLineEnd_) {
            const std::size_t start = pos_;
            while (pos_ < line_.size() && IsOperatorChar(line_[pos_])) {
                ++pos_;
            }
            token.text.append(std::string_view(line_).substr(start, pos_ - start));
            if (pos_ < line_.size()) {
                return;
            }
        }
        for (c = NextChar(); IsOperatorChar(c); c = NextChar()) {
            token.text += c;
        }
        UnreadChar();
    } else if (c == '"' || c == '\'') {
        token.text[0] = c;
        ReadString(token, c);
    } else {
        const unsigned char ends = IsDigit(c) ? kEndsNumber : kEndsIdentifier;
        // Fast path: take the rest of the word straight from the line buffer.
        if (!pendingLineEnd_ && !lastWasLineEnd_) {
            const std::size_t start = pos_;
            while (pos_ < line_.size() && (ClassOf(line_[pos_]) & ends) == 0) {
                ++pos_;
            }
            const std::size_t n = std::min(pos_ - start, std::size_t{254});
            const std::size_t first = token.text.size();
            token.text.append(std::string_view(line_).substr(start, n));
            for (std::size_t i = first; i < token.text.size(); ++i) {
                token.text[i] = AsciiUpper(token.text[i]);
            }
            if (pos_ < line_.size()) {
                return;
            }
        }
        for (c = NextChar(); (ClassOf(c) & ends) == 0; c = NextChar()) {
            token.text += AsciiUpper(c);
            if (token.text.size() > 255) {
                token.text.resize(255);
            }
        }
        UnreadChar();
    }
}

void Reader::DiscardLine()
{
    if (!pendingLineEnd_) {
        pos_ = line_.size();
    }
}

// Reads a token with "//" and nested "/*" comments removed.
void Reader::TokenWithoutComments(Token& token)
{
    for (;;) {
        RawToken(token);
        if (errors_.Failed()) {
            token.text.clear();
            return;
        }
        if (token.text.size() != 2 || token.text[0] != '/') {
            return;
        }
        if (token.text[1] == '/') {
            DiscardLine();
            continue;
        }
        if (token.text[1] != '*') {
            return;
        }
        const Token opening = token;
        int depth = 1;
        while (depth > 0) {
            RawToken(token);
            if (errors_.Failed()) {
                token.text.clear();
                return;
            }
            if (token.text.empty()) {
                current_ = opening;
                Fail(kErrCommentNotClosed);
                return;
            }
            if (token.text == "/*"sv) {
                ++depth;
            } else if (token.text == "*/"sv) {
                --depth;
            }
        }
    }
}

const Token& Reader::Next()
{
    if (pushedBack_) {
        pushedBack_ = false;
        return current_;
    }
    // Fast path: a plain token inside the line goes straight into current_. Comments,
    // directives and names that may be defined take the full path.
    if (!errors_.Failed()) {
        if (pendingLineEnd_) {
            // The blank that stands for the line end before this line: skipped like any blank.
            pendingLineEnd_ = false;
            lastWasLineEnd_ = true;
        }
        std::size_t i = pos_;
        const char* text = line_.data();
        std::size_t size = line_.size();
        while (i < size && IsBlank(text[i])) {
            ++i;
        }
        pos_ = i;
        if (i < size && FastToken()) {
            return current_;
        }
    }
    return NextSlow();
}

bool Reader::FastToken()
{
    const std::size_t size = line_.size();
    const std::size_t start = pos_;
    const char* const text = line_.data();
    std::size_t end = start + 1;
    std::size_t take = 0;
    unsigned char ends = kEndsIdentifier;
    switch (fastStart_[static_cast<unsigned char>(text[start])]) {
    case kStartSingle:
        // a token by itself: no look-ahead
        current_.text.Set(text + start, 1, false);
        TakenInLine(current_, start, end, start);
        return true;
    case kStartDots:
        while (end < size && text[end] == '.') {
            ++end;
        }
        take = end - start;
        break;
    case kStartStar:
        if (end < size && (text[end] == '=' || text[end] == '/')) {
            ++end;
        }
        take = end - start;
        break;
    case kStartOperator:
        while (end < size && IsOperatorChar(text[end])) {
            ++end;
        }
        take = end - start;
        break;
    case kStartNumber:
        ends = kEndsNumber;
        [[fallthrough]];
    case kStartIdentifier:
        end = current_.text.SetWord(text, start, size, ends);
        if (end >= size) {
            return false; // the character after the word is on the next line
        }
        TakenInLine(current_, start, end, end);
        return true;
    default:
        return false;
    }
    if (end >= size) {
        return false; // the character after the token is on the next line
    }
    current_.text.Set(text + start, take, false);
    TakenInLine(current_, start, end, end);
    return true;
}

// The full path of Next: moves to the next line with text, then reads through comments,
// directives and define substitution.
const Token& Reader::NextSlow()
{
    if (!errors_.Failed() && pos_ >= line_.size()) {
        // At the end of the line, move on to the next one that has text, as reading the
        // blank of each line end would.
        while (pos_ >= line_.size() && !eof_ && !errors_.Failed()) {
            charLine_ = lineNumber_;
            charFile_ = fileId_;
            charColumn_ = static_cast<int>(line_.size()) + 1;
            if (!ReadNextLine()) {
                eof_ = true;
                lastWasLineEnd_ = false;
                break;
            }
            lastWasLineEnd_ = true;
        }
        if (pos_ < line_.size() && !errors_.Failed() && FastToken()) {
            return current_;
        }
    }
    // The token is read into a kept buffer, not current_: messages raised while it is read
    // still point at the token before it.
    Token& token = next_;
    for (;;) {
        TokenWithoutComments(token);
        if (errors_.Failed()) {
            current_.text.clear();
            return current_;
        }
        if (token.text.empty()) {
            current_ = token;
            if (!conditions_.empty()) {
                Fail(kErrEndifExpected);
            } else if (inMacro_) {
                Fail(kErrPrematureEnd);
            }
            return current_;
        }
        if (token.text[0] == '#') {
            current_ = token;
            if (Directive(token.text)) {
                if (errors_.Failed()) {
                    current_.text.clear();
                    return current_;
                }
                continue;
            }
        }
        if (defineStarts_[static_cast<unsigned char>(token.text[0])] &&
            MayBeDefined(token.text[0]) && Substitute(token.text)) {
            continue;
        }
        current_.text.assign(token.text);
        current_.line = token.line;
        current_.column = token.column;
        current_.file = token.file;
        return current_;
    }
}

// Inserts the text of a defined name at the reading position; true when the token was a
// defined name (inserted, or dropped because the line would grow past its limit).
bool Reader::Substitute(std::string_view name)
{
    auto it = defines_.find(std::string(name));
    if (it == defines_.end() || !it->second.defined) {
        return false;
    }
    const std::string& text = it->second.text;
    if (eof_) {
        // The name was the last token of the file: its text is read before the end, up to the
        // line limit in all (a define whose text ends with its own name would repeat forever).
        if (textAfterEnd_ + text.size() > kMaxLineLength) {
            return true;
        }
        textAfterEnd_ += text.size();
        eof_ = false;
        line_.clear();
        pos_ = 0;
    }
    if (line_.size() + text.size() <= kMaxLineLength) {
        line_.insert(pos_, text);
    }
    return true;
}

// Handles a directive word; false when the word is not a directive.
bool Reader::Directive(std::string_view word)
{
    if (word == "#DEFINE"sv) {
        DefineDirective();
        return true;
    }
    if (word == "#UNDEFINE"sv || word == "#UNDEF"sv) {
        std::string name = UpperCase(ReadRawWord()).substr(0, kMaxDefineName);
        auto it = defines_.find(name);
        if (it != defines_.end()) {
            it->second.defined = false;
        }
        DiscardLine();
        return true;
    }
    if (word == "#IFDEF"sv || word == "#IFNDEF"sv) {
        Token name;
        TokenWithoutComments(name);
        if (errors_.Failed()) {
            return true;
        }
        auto it = defines_.find(std::string(name.text));
        const bool defined = it != defines_.end() && it->second.defined;
        conditions_.push_back(0);
        if (defined == (word == "#IFDEF"sv)) {
            conditions_.back() = 1;
        } else {
            SkipBranch(true);
        }
        return true;
    }
    if (word == "#ELSE"sv) {
        if (conditions_.empty()) {
            return Fail(kErrElseWithoutIf), true;
        }
        SkipBranch(false);
        return true;
    }
    if (word == "#ENDIF"sv) {
        if (conditions_.empty()) {
            return Fail(kErrEndifWithoutIf), true;
        }
        conditions_.pop_back();
        return true;
    }
    return false;
}

// #DEFINE name text: the text is the rest of the line up to a comment outside quotes.
void Reader::DefineDirective()
{
    std::string name = UpperCase(ReadRawWord()).substr(0, kMaxDefineName);
    if (name.empty()) {
        return;
    }
    SkipBlanksInLine();
    std::string text;
    char quote = '\0';
    std::size_t i = pos_;
    for (; i < line_.size(); ++i) {
        char c = line_[i];
        if (quote == '\0') {
            if (c == '/' && i + 1 < line_.size() && (line_[i + 1] == '/' || line_[i + 1] == '*')) {
                break;
            }
            if (c == '"' || c == '\'') {
                quote = c;
            }
        } else if (quote == '"' && c == '\\' && i + 1 < line_.size()) {
            text += c;
            c = line_[++i];
        } else if (c == quote) {
            quote = '\0';
        }
        text += c;
    }
    pos_ = line_.size();
    if (text.size() > kMaxDefineText) {
        text.resize(kMaxDefineText);
    }
    auto it = defines_.find(name);
    if (it != defines_.end()) {
        errors_.Sink().Progress(fileName_ + "(" + std::to_string(lineNumber_) +
                                ") NOTE: Duplicate #DEFINE \"" + name + "\"");
        it->second.text = std::move(text);
        it->second.defined = true;
        return;
    }
    MarkDefineStart(static_cast<unsigned char>(name[0]));
    defines_.emplace(std::move(name), DefineEntry{true, std::move(text)});
}

// Skips tokens up to the #ELSE (when stopAtElse) or #ENDIF of the current depth, following
// nested conditionals.
void Reader::SkipBranch(bool stopAtElse)
{
    int nested = 0;
    Token token;
    for (;;) {
        TokenWithoutComments(token);
        if (errors_.Failed()) {
            return;
        }
        if (token.text.empty()) {
            current_ = token;
            Fail(kErrEndifExpected);
            return;
        }
        const std::string_view t = token.text;
        if (t == "#IFDEF"sv || t == "#IFNDEF"sv) {
            ++nested;
        } else if (t == "#ENDIF"sv) {
            if (nested == 0) {
                conditions_.pop_back();
                return;
            }
            --nested;
        } else if (t == "#ELSE"sv && nested == 0 && stopAtElse) {
            conditions_.back() = 2;
            return;
        } else if (t == "#DEFINE"sv || t == "#UNDEF"sv || t == "#UNDEFINE"sv) {
            DiscardLine();
        }
    }
}

void Reader::SkipBlanksInLine()
{
    while (pos_ < line_.size() && IsBlank(line_[pos_])) {
        ++pos_;
    }
}

std::string Reader::ReadRawWord()
{
    if (pendingLineEnd_) {
        return {};
    }
    SkipBlanksInLine();
    std::size_t start = pos_;
    while (pos_ < line_.size() && !IsBlank(line_[pos_])) {
        ++pos_;
    }
    return line_.substr(start, pos_ - start);
}

char Reader::PeekRawChar()
{
    if (pushedBack_ || pendingLineEnd_) {
        return '\0';
    }
    SkipBlanksInLine();
    return pos_ < line_.size() ? line_[pos_] : '\0';
}

void Reader::SkipRawChar()
{
    if (pos_ < line_.size()) {
        ++pos_;
    }
}

bool Reader::ReadKeyName(std::string& name)
{
    name.clear();
    char c = PeekRawChar();
    if (c == '\0') {
        return false;
    }
    current_.line = lineNumber_;
    current_.file = fileId_;
    current_.column = static_cast<int>(pos_) > 0 ? static_cast<int>(pos_) : 1;
    ++pos_;
    if (c != '<') {
        name += c;
        return true;
    }
    if (pos_ >= line_.size()) {
        return false;
    }
    name += line_[pos_++];
    while (pos_ < line_.size() && line_[pos_] != '>') {
        name += line_[pos_++];
    }
    if (pos_ >= line_.size()) {
        return false;
    }
    ++pos_;
    return true;
}

bool Reader::Include()
{
    if (inInclude_) {
        return Fail(kErrNestedInclude);
    }
    std::string name = UpperCase(ReadRawWord());
    pos_ = line_.size();
    if (!HasExtension(name)) {
        name += ".S";
    }
    if (!HasDirectory(name)) {
        name = DirectoryOf(fileName_) + name;
    }
    std::unique_ptr<LineSource> source = opener_.Open(name);
    if (!source) {
        const std::string bare = NameAndExtension(name);
        for (const std::string& dir : includePath_) {
            std::string candidate = JoinPath(dir, bare);
            source = opener_.Open(candidate);
            if (source) {
                name = candidate;
                break;
            }
        }
    }
    if (!source) {
        return Fail(kErrFileNotFound);
    }
    outer_.name = fileName_;
    outer_.source = std::move(source_);
    outer_.lineNumber = lineNumber_;
    outer_.fileId = fileId_;
    source_ = std::move(source);
    fileName_ = name;
    fileNames_.push_back(name);
    fileId_ = static_cast<int>(fileNames_.size() - 1);
    lineNumber_ = 0;
    inInclude_ = true;
    pendingLineEnd_ = false;
    if (observer_) {
        observer_->FileChanged(fileName_, 0);
    }
    return true;
}

} // namespace kov::compiler
