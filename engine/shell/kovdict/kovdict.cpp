// kovdict: packs a word list (one word per line) into a packed spelling dictionary, optionally
// with the letter index, and unpacks a dictionary back to a word list.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/dictionary.h"
#include "engine/shell/spell_format.h"
#include "engine/shell/word_list_packer.h"

namespace {

using namespace kov::shell;

// Turns the command line into one of two conversions, each reading the first named file and
// writing the second. Pack collects the cleaned words in memory and writes its output only once
// PackWordList has accepted them all, while Unpack copies words one at a time from an opened
// Dictionary to the output. Dictionary words are OEM bytes, so UTF-8 is converted only where the
// word list is read or written and where a word is shown in an error. Both return the process exit
// code: 0 on success, 1 through Fail; a bad command line ends with 2 through Usage.
constexpr const char* kUsage =
    "usage: kovdict pack [--index] [--utf8] [--lower] WORDLIST DICTIONARY\n"
    "       kovdict unpack [--index] [--utf8] [--crlf] DICTIONARY WORDLIST\n"
    "\n"
    "pack      reads one word per line (LF or CR LF; blank lines are skipped) and writes a\n"
    "          packed dictionary. Words are stored sorted by their first two letters, with\n"
    "          accented letters filed under their plain letter, then byte by byte; repeated\n"
    "          words are dropped.\n"
    "unpack    writes the words of a dictionary, one per line, in the order they are stored.\n"
    "\n"
    "--index   the dictionary begins with the letter index (written by pack, skipped by unpack)\n"
    "--utf8    the word list is UTF-8; accented letters are stored as OEM letters 128..170\n"
    "          (without it, the word list is taken as OEM bytes)\n"
    "--lower   letters A..Z are made lower case first (a packed list cannot store them)\n"
    "--crlf    end the lines written with CR LF\n";

struct Options
{
    bool index = false;
    bool utf8 = false;
    bool lower = false;
    bool crlf = false;
    // Input name first, then output name. Pack and Unpack index both without a check, so main must
    // have made sure that there are exactly two.
    std::vector<std::string> files;
};

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::cerr << "kovdict: " << message << '\n';
    return 1;
}

bool ReadFile(const std::string& name, std::string& contents)
{
    // Binary mode hands over CR and OEM bytes unchanged; in text mode Windows would also take a
    // byte 26 as the end of the file.
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Pack(const Options& options)
{
    std::string contents;
    if (!ReadFile(options.files[0], contents)) {
        return Fail("cannot read " + options.files[0]);
    }
    std::vector<std::string> words;
    // Runs parallel to words and holds the source line of each. Skipped blank lines make the two
    // numberings differ: for "cat", a blank line and "dog", words[1] is "dog" and lineOf[1] is 3.
    std::vector<std::size_t> lineOf;
    std::size_t lineNumber = 0;
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        // getline removes only the LF, so the CR of a CR LF file goes here along with trailing
        // blanks; leading blanks stay part of the word.
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        std::string word = line;
        if (options.utf8 && !Utf8ToOem(line, word)) {
            return Fail(options.files[0] + ":" + std::to_string(lineNumber) +
                        ": not UTF-8, or a character that has no OEM letter");
        }
        if (options.lower) {
            // Runs after the conversion, on OEM bytes. Only A to Z change, so an accented capital
            // stays as it is.
            for (char& c : word) {
                if (c >= 'A' && c <= 'Z') {
                    c = static_cast<char>(c - 'A' + 'a');
                }
            }
        }
        words.push_back(std::move(word));
        lineOf.push_back(lineNumber);
    }
    PackedWordList packed;
    PackError error;
    if (!PackWordList(words, options.index, packed, error)) {
        // error.word is an index into words, not a line number; lineOf turns it into the line to
        // report.
        const std::string& word = words[error.word];
        return Fail(options.files[0] + ":" + std::to_string(lineOf[error.word]) + ": the word \"" +
                    (options.utf8 ? OemToUtf8(word) : word) + "\" " + error.reason);
    }
    // Opening truncates the file, so it waits until packing has succeeded; a rejected word list
    // leaves an existing dictionary untouched.
    std::ofstream out(options.files[1], std::ios::binary | std::ios::trunc);
    out.write(packed.bytes.data(), static_cast<std::streamsize>(packed.bytes.size()));
    // Closing flushes the buffered bytes, so the test after it also catches a write that fails
    // only then, such as on a full disk.
    out.close();
    if (!out) {
        return Fail("cannot write " + options.files[1]);
    }
    std::cout << "kovdict: " << packed.words << " words, " << packed.bytes.size() << " bytes"
              << (options.index ? " with index" : "");
    if (packed.duplicates > 0) {
        std::cout << ", " << packed.duplicates << " repeated words dropped";
    }
    if (packed.reordered) {
        std::cout << ", sorted";
    }
    std::cout << '\n';
    return 0;
}

int Unpack(const Options& options)
{
    const auto dictionary = Dictionary::Open(options.files[0], options.index, kMaxDictionaryBlock);
    if (!dictionary) {
        return Fail("cannot open " + options.files[0]);
    }
    // Opened after the dictionary, so that a dictionary that cannot be opened does not cost the
    // user an existing word list.
    std::ofstream out(options.files[1], std::ios::binary | std::ios::trunc);
    if (!out) {
        return Fail("cannot write " + options.files[1]);
    }
    // The stream is binary, so these bytes are written as they stand; Windows text mode would turn
    // "\r\n" into "\r\r\n".
    const std::string_view lineEnd = options.crlf ? "\r\n" : "\n";
    std::string word;
    while (dictionary->ReadWord(word)) {
        out << (options.utf8 ? OemToUtf8(word) : word) << lineEnd;
    }
    out.close();
    if (!out) {
        return Fail("cannot write " + options.files[1]);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--index") {
            options.index = true;
        } else if (arg == "--utf8") {
            options.utf8 = true;
        } else if (arg == "--lower" && command == "pack") {
            options.lower = true;
        } else if (arg == "--crlf" && command == "unpack") {
            options.crlf = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Also catches --lower with unpack and --crlf with pack, since their branches above
            // test the command too. A lone "-" is taken as a file name.
            return Usage();
        } else {
            options.files.push_back(arg);
        }
    }
    if (options.files.size() != 2) {
        return Usage();
    }
    if (command == "pack") {
        return Pack(options);
    }
    if (command == "unpack") {
        return Unpack(options);
    }
    return Usage();
}
