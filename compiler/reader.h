// The source reader: turns macro source lines into tokens, with one level of #INCLUDE, nested
// comments, #DEFINE substitution, conditional directives and token positions for messages.
#pragma once

#include "common/short_string.h"
#include "compiler/diagnostics.h"
#include "compiler/source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kov::compiler {

// The text of a token, held in place: a token is at most 256 characters (a string literal
// with its quotes), so setting the text never allocates and copies only the token. Reads like a
// std::string_view; a copy that must outlive the token is made with std::string.
class TokenText
{
public:
    static constexpr std::size_t kCapacity = 264;

    TokenText() = default;
    TokenText(const TokenText& other) : size_(other.size_)
    {
        std::memcpy(chars_, other.chars_, size_);
    }
    TokenText& operator=(const TokenText& other)
    {
        size_ = other.size_;
        std::memmove(chars_, other.chars_, size_);
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return chars_; }
    const char* begin() const { return chars_; }
    const char* end() const { return chars_ + size_; }
    char operator[](std::size_t i) const { return chars_[i]; }
    char& operator[](std::size_t i) { return chars_[i]; }
    char back() const { return chars_[size_ - 1]; }
    operator std::string_view() const { return {chars_, size_}; }
    operator std::string() const { return std::string(chars_, size_); }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const
    {
        return std::string(std::string_view(*this).substr(pos, n));
    }

    void clear() { size_ = 0; }
    // Shortens the text to n characters (no effect when it is shorter).
    void resize(std::size_t n) { size_ = std::min(size_, n); }
    TokenText& operator+=(char c)
    {
        if (size_ < kCapacity) {
            chars_[size_++] = c;
        }
        return *this;
    }
    // Appends as much of s as fits.
    void append(std::string_view s)
    {
        const std::size_t n = std::min(s.size(), kCapacity - size_);
        std::memcpy(chars_ + size_, s.data(), n);
        size_ += n;
    }
    void assign(std::string_view s)
    {
        size_ = 0;
        append(s);
    }
    // Sets the text to the n characters at from, upper-cased when asked. A longer run than
    // the capacity (only operator characters or points come in such runs) keeps its start:
    // no word or operator is that long, so the token means the same.
    void Set(const char* from, std::size_t n, bool upper);
    // Reads the identifier or number that starts at text[start]: it ends before the first
    // character of text[0, size) whose class has a bit of `ends`. Its first 255 characters,
    // upper-cased, become the text; returns where it ends. May change the characters of the
    // text even when the caller then drops the word.
    std::size_t SetWord(const char* text, std::size_t start, std::size_t size, unsigned char ends);

    friend bool operator==(const TokenText& a, std::string_view b) { return SameText(a, b); }

private:
    std::size_t size_ = 0;
    char chars_[kCapacity];
};

std::ostream& operator<<(std::ostream& out, const TokenText& text);

// A token: identifiers and numbers upper-cased, string literals with their quotes.
struct Token
{
    TokenText text;
    int line = 1;
    int column = 1;
    int file = 0; // index of the file it came from (Reader::TokenFile)
    bool IsString() const { return !text.empty() && (text[0] == '"' || text[0] == '\''); }
    // The characters of a string literal without its quotes.
    std::string StringValue() const;
};

// Lets the dialog work while a file is read.
class ReaderObserver
{
public:
    virtual ~ReaderObserver() = default;
    // The file being read changed (an include opened or closed).
    virtual void FileChanged(const std::string& name, int line) = 0;
    // Called every 166 lines with the current line number.
    virtual void LineReached(int line) = 0;
    // Called every fifth line; returns true when the user asked to abort.
    virtual bool Pump() = 0;
};

class Reader
{
public:
    Reader(SourceOpener& opener, ErrorReporter& errors, ReaderObserver* observer = nullptr);

    // Directories searched for include files (and by the driver for the main source).
    void SetIncludePath(std::vector<std::string> path) { includePath_ = std::move(path); }
    const std::vector<std::string>& IncludePath() const { return includePath_; }

    // Starts reading a source file: resets the per-file state and the define table.
    void Start(const std::string& name, std::unique_ptr<LineSource> source);

    // Adds or replaces a symbol without a note (predefinitions).
    void Define(const std::string& name, const std::string& text);

    // The next token with comments removed, directives applied and defines substituted.
    // At the end of the file the token is empty.
    const Token& Next();
    // Makes the next call of Next return the current token again.
    void PushBack() { pushedBack_ = true; }
    const Token& Current() const { return current_; }
    bool AtEnd() const { return eof_; }

    // Set while a macro body is compiled: the end of the file is then error 100.
    void SetInMacro(bool inMacro) { inMacro_ = inMacro; }

    // Handles #INCLUDE after its keyword: opens the named file in place of the rest of the line.
    bool Include();

    // Reads the rest of the current word from the line (up to a blank), as written.
    std::string ReadRawWord();
    // Reads a key written between "<" and ">" or one character; false when none is there.
    bool ReadKeyName(std::string& name);
    // The next non-blank character of the current line without consuming it; 0 at its end.
    char PeekRawChar();
    // Consumes one character of the current line.
    void SkipRawChar();

    // Reports error number at the current token; returns false.
    bool Fail(int number, std::string text = {});
    void Warn(int number);

    const std::string& FileName() const { return fileName_; }
    // The name of the file a token came from.
    const std::string& TokenFile(const Token& token) const { return fileNames_[token.file]; }
    int LineNumber() const { return lineNumber_; }
    ErrorReporter& Errors() { return errors_; }

private:
    struct DefineEntry
    {
        bool defined = true;
        std::string text;
    };
    struct SavedSource
    {
        std::string name;
        std::unique_ptr<LineSource> source;
        int lineNumber = 0;
        int fileId = 0;
    };

    bool ReadNextLine();
    // Returns the next character: a blank at each line end, NUL at the end of the file.
    char NextChar()
    {
        if (!pendingLineEnd_ && pos_ < line_.size()) {
            lastWasLineEnd_ = false;
            charLine_ = lineNumber_;
            charColumn_ = static_cast<int>(pos_) + 1;
            charFile_ = fileId_;
            return line_[pos_++];
        }
        return NextCharSlow();
    }
    char NextCharSlow();
    // Next for what the in-line path does not take: comments, directives, defines, strings,
    // tokens that reach the end of the line and the end of the file.
    const Token& NextSlow();
    // Takes the token at pos_ (past blanks, inside the line) into current_ when its first
    // character allows the in-line path; false, with nothing consumed, otherwise.
    bool FastToken();
    // Notes that a define's name starts with c: such tokens take the full path.
    void MarkDefineStart(unsigned char c);
    void UnreadChar();
    void SkipBlanksInLine();
    bool TokenInLine(Token& token);
    void TakenInLine(Token& token, std::size_t start, std::size_t end, std::size_t lastSeen);
    void RawToken(Token& token);
    void ReadString(Token& token, char quote);
    void TokenWithoutComments(Token& token);
    bool Directive(std::string_view word);
    void DefineDirective();
    void SkipBranch(bool stopAtElse);
    void DiscardLine();
    bool Substitute(std::string_view name);

    SourceOpener& opener_;
    ErrorReporter& errors_;
    ReaderObserver* observer_;
    std::vector<std::string> includePath_;

    std::string fileName_;
    std::vector<std::string> fileNames_;
    int fileId_ = 0;
    std::unique_ptr<LineSource> source_;
    SavedSource outer_;
    bool inInclude_ = false;
    int lineNumber_ = 0;
    // Lines left before the observer is told the line number and before it may pump messages.
    int linesToReport_ = 166;
    int linesToPump_ = 5;

    std::string line_;
    std::size_t pos_ = 0;
    bool eof_ = false;
    // Characters of define text read after the end of the file: they count against the line
    // limit as if they stood on the last line, so a define that names itself there ends.
    std::size_t textAfterEnd_ = 0;
    // The last character came from the end of a line (a blank); it cannot be unread by pos_.
    bool lastWasLineEnd_ = false;
    bool pendingLineEnd_ = false;
    int charLine_ = 0;
    int charFile_ = 0;
    int charColumn_ = 0;

    Token current_;
    Token next_; // the token being read, kept so its text buffer is reused
    bool pushedBack_ = false;
    bool inMacro_ = false;

    std::unordered_map<std::string, DefineEntry> defines_;
    // First characters of the names in the table: a quick test before the lookup.
    std::array<bool, 256> defineStarts_{};
    // How a token starting with each character is read in line (FastStart in reader.cpp).
    std::array<unsigned char, 256> fastStart_{};
    std::vector<unsigned char> conditions_;
};

} // namespace kov::compiler
