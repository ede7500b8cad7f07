// Tests of the buffered file unit: reading lines, records and backwards, skipping, seeking,
// writing, copying, the block layout and the fault seam of the raw calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/buffered_file.h"
#include "tests/common/temp_dir.h"

namespace kov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A block big enough for every buffer size the tests use.
struct Block
{
    // BfOpen keeps its header in the first 22 of these bytes and the file data behind it, so the
    // size a test passes counts both: size 23 leaves one data byte. The largest size used with
    // this block is 2000.
    alignas(4) std::uint8_t bytes[4096];
    // No constructor runs here. The header fields hold no meaningful values until BfOpen fills
    // them in the raw bytes.
    BufferedFile& File() { return *reinterpret_cast<BufferedFile*>(bytes); }
};

// Sets the engine's terminator pair for one test and restores CR LF afterwards.
class TerminatorScope
{
public:
    // A second value of 0 means a terminator of one character. BfOpen copies the pair into the
    // file's header, so the scope has to be alive when the file is opened, not while it is read or
    // written.
    TerminatorScope(std::uint8_t first, std::uint8_t second)
    {
        BfSetCurrentTerminator({first, second});
    }
    // Restores a fixed pair and not the one that was set before, so an inner scope would not bring
    // back the pair of an outer one.
    ~TerminatorScope() { BfSetCurrentTerminator({13, 10}); }
};

// Counts the raw operations of each kind while alive.
class OperationCounter
{
public:
    // The hook captures this object's address, so the counter must stay where it was constructed.
    // Returning 0 lets the real operation go ahead with its count unchanged.
    OperationCounter()
        : scope_([this](DosOperation operation, DosHandle, std::uint32_t&) {
              ++counts_[static_cast<int>(operation)];
              return 0;
          })
    {}
    int Count(DosOperation operation) const { return counts_[static_cast<int>(operation)]; }

private:
    // Indexed by the numeric value of DosOperation, which therefore has to stay below 8. Declared
    // before scope_ so that the counts are zeroed before the hook is installed and outlive it on
    // destruction.
    int counts_[8] = {};
    DosFaultScope scope_;
};

// One fixture for BfReadLine: the file content, the terminator pair in force at open, the line
// limit and the expected result.
struct LineCase
{
    const char* name;
    std::string content;
    std::uint8_t first;
    std::uint8_t second;
    // The limit handed to BfReadLine. With 100 the fixtures' lines come back whole; with 3 a
    // longer line is returned in pieces.
    int maximum;
    std::vector<std::string> lines; // the lines returned before end of file
};

const std::vector<LineCase>& LineCases()
{
    // With a limit of 3, "ABCDEFG" gives ABC, DEF and G. "ABC" fills the limit before its CR LF is
    // seen, so the next call meets the terminator at once and returns an empty line. The literals
    // around \x1a are split because a following B would be read as another hex digit, and content
    // with a zero byte needs an explicit length.
    static const std::vector<LineCase> cases = {
        {"crlf", "A\r\nB\r\n", 13, 10, 100, {"A", "B"}},
        {"lone first char puts the next back", "A\rB", 13, 10, 100, {"A", "B"}},
        {"first char as last byte", "A\r", 13, 10, 100, {"A"}},
        {"last line without terminator", "A\r\nlast", 13, 10, 100, {"A", "last"}},
        {"only ctrl-z", "\x1a", 13, 10, 100, {}},
        {"ctrl-z after the last line", "AB\r\n\x1a", 13, 10, 100, {"AB"}},
        {"ctrl-z ends the last line", "AB\x1a", 13, 10, 100, {"AB"}},
        {"ctrl-z inside a line stays",
         "A\x1a"
         "B\r\n",
         13,
         10,
         100,
         {"A\x1a"
          "B"}},
        {"empty lines", "\r\n\r\n", 13, 10, 100, {"", ""}},
        {"long line continues", "ABCDEFG\r\nH", 13, 10, 3, {"ABC", "DEF", "G", "H"}},
        {"exact maximum", "ABC\r\nD", 13, 10, 3, {"ABC", "", "D"}},
        {"one-char terminator", "A\nB\n", 10, 0, 100, {"A", "B"}},
        {"one-char terminator keeps a zero after it",
         std::string("A\n\0B\n", 5),
         10,
         0,
         100,
         {"A", std::string("\0B", 2)}},
        {"lf alone in crlf mode is data", "A\nB\r\n", 13, 10, 100, {"A\nB"}},
        {"empty file", "", 13, 10, 100, {}},
    };
    return cases;
}

// Buffer sizes: one data byte, two, a few, and more than any fixture.
const std::uint16_t kSizes[] = {23, 24, 25, 29, 600};

// Runs each fixture with each buffer size, since the hard cases arise when a terminator pair is
// divided between two refills. With size 23 there is one data byte, so CR and LF never sit in the
// buffer together.
TEST(BufferedFileTest, ReadLineTable)
{
    TempDir dir;
    const std::string name = dir.File("LINES.TXT");
    for (const LineCase& c : LineCases()) {
        WriteFile(name, c.content);
        for (std::uint16_t size : kSizes) {
            // Set before BfOpen, which takes the pair into the header.
            TerminatorScope terminator(c.first, c.second);
            Block block;
            BufferedFile& f = block.File();
            ASSERT_EQ(BfOpen(name, kModeRead, f, size), 0);
            std::vector<std::string> lines;
            char text[256];
            int length = 0;
            int result;
            // The limit of 20 lines keeps a reader that never reports the end from looping
            // forever. In that case result is still 0 and the end-of-file check below fails.
            while ((result = BfReadLine(f, text, c.maximum, length)) == 0 && lines.size() < 20) {
                // Built from the length because a line may contain a zero byte, as "\0B" does.
                lines.emplace_back(text, static_cast<std::size_t>(length));
            }
            EXPECT_EQ(result, kBfEndOfFile) << c.name << " size " << size;
            EXPECT_EQ(lines, c.lines) << c.name << " size " << size;
            EXPECT_EQ(BfClose(f), 0);
        }
    }
}

// The string overloads take the line limit from the destination. The 300 characters are split as
// 255 for the ShortString, then four pieces of 10 and one of 5 for the TextBuffer.
TEST(BufferedFileTest, ReadLineIntoStringsUsesTheirCapacity)
{
    TempDir dir;
    const std::string name = dir.File("LONG.TXT");
    WriteFile(name, std::string(300, 'x') + "\r\nshort\r\n");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeRead, f, 100), 0);
    ShortString s;
    EXPECT_EQ(BfReadLine(f, s), 0);
    EXPECT_EQ(s.Size(), 255u);
    TextBuffer<10> t;
    for (int i = 0; i < 4; ++i) { // the 45 characters left of the line, 10 at a time
        EXPECT_EQ(BfReadLine(f, t), 0);
        EXPECT_EQ(t.View(), std::string(10, 'x'));
    }
    EXPECT_EQ(BfReadLine(f, t), 0);
    // The fifth short read ends at the CR LF and consumes it, so the next call starts directly on
    // "short".
    EXPECT_EQ(t.View(), "xxxxx");
    EXPECT_EQ(BfReadLine(f, t), 0);
    EXPECT_EQ(t.View(), "short");
    EXPECT_EQ(BfReadLine(f, t), kBfEndOfFile);
    BfClose(f);
}

// Checks the header byte by byte, because the positions and widths of the fields are part of the
// contract and not just their values.
TEST(BufferedFileTest, HeaderLayoutIsTheDocumentedOne)
{
    TempDir dir;
    const std::string name = dir.File("LAYOUT.TXT");
    WriteFile(name, "hello");
    BufferedFileBlock<64> block;
    // Filled with a nonzero pattern, so a field that reads 0 afterwards was written by BfOpen and
    // is not left over from memory.
    std::memset(&block, 0xCC, sizeof block);
    TerminatorScope terminator(10, 0);
    ASSERT_EQ(BfOpen(name, kModeRead | kModeDenyWrite | 0x80, block.File(), 64), 0);
    const std::uint8_t* b = block.Block();
    // Puts a 16-bit field together with the low byte first, whatever the byte order of the host:
    // bytes 64 and 0 give 64.
    auto word = [b](int at) { return b[at] | (b[at + 1] << 8); };
    EXPECT_EQ(word(0), 64);
    // The offset of the next data byte, which starts right behind the 22-byte header.
    EXPECT_EQ(word(4), 22);
    EXPECT_EQ(word(6), 0);
    EXPECT_EQ(word(8), 0);
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(b[11], 0);
    EXPECT_EQ(b[12], kModeDenyWrite); // bit 7 is masked off
    EXPECT_EQ(word(14), 0);
    EXPECT_EQ(b[16], 10);
    EXPECT_EQ(b[17], 0);
    // A 32-bit field made of two words, low word first.
    EXPECT_EQ(word(18) | (word(20) << 16), 0);
    // The first read triggers the refill that the following checks look at; opening alone left
    // fill and count at 0.
    EXPECT_EQ(BfGetChar(block.File()), 'h');
    EXPECT_EQ(word(6), 5); // fill
    EXPECT_EQ(word(8), 4); // count
    // The buffer has room for 64 - 22 = 42 bytes and the refill got only 5, which marks the end of
    // the file although four bytes are still unread.
    EXPECT_EQ(b[10], 1);   // end seen
    EXPECT_EQ(std::memcmp(b + 22, "hello", 5), 0);
    BfClose(block.File());
}

// BfOpen returns the DOS error code itself. Only the last open here succeeds, which is why a
// single close is enough.
TEST(BufferedFileTest, OpenReportsDosErrors)
{
    TempDir dir;
    Block block;
    EXPECT_EQ(BfOpen(dir.File("MISSING.TXT"), kModeRead, block.File(), 100), kDosFileNotFound);
    // A missing directory is told apart from a missing file: path not found here, file not found
    // above.
    EXPECT_EQ(BfOpen(dir.File("NODIR") + "/X.TXT", kModeRead, block.File(), 100), kDosPathNotFound);
    // Creating a file does not create the directory it should go in.
    EXPECT_EQ(BfOpen(dir.File("NODIR") + "/X.TXT", kModeCreate | kModeWrite, block.File(), 100),
              kDosPathNotFound);
    // A directory cannot be opened as a file.
    EXPECT_EQ(BfOpen(dir.Path().substr(0, dir.Path().size() - 1), kModeRead, block.File(), 100),
              kDosAccessDenied);
    EXPECT_EQ(BfOpen("", kModeRead, block.File(), 100), kDosFileNotFound);
    WriteFile(dir.File("A.TXT"), "x");
    // 22 bytes hold the header alone and leave no room for data; 23 is the smallest size the other
    // tests use.
    EXPECT_EQ(BfOpen(dir.File("A.TXT"), kModeRead, block.File(), 22), kDosInvalidParameter);
    // The value 3 in the access bits is none of read, write or read-write, so it is refused even
    // though the file exists.
    EXPECT_EQ(BfOpen(dir.File("A.TXT"), 3, block.File(), 100), kDosInvalidAccess);
    // The name ends at a zero byte, as the system sees it.
    EXPECT_EQ(BfOpen(dir.File("A.TXT") + std::string("\0junk", 5), kModeRead, block.File(), 100),
              0);
    BfClose(block.File());
}

// Reads to the end and then walks back through all 20 bytes. With one data byte in the buffer,
// each step back has to fetch an earlier part of the file.
TEST(BufferedFileTest, PrevCharWalksBackOverBlocksToTheStart)
{
    TempDir dir;
    const std::string name = dir.File("BACK.TXT");
    const std::string content = "0123456789abcdefghij";
    WriteFile(name, content);
    for (std::uint16_t size : kSizes) {
        Block block;
        BufferedFile& f = block.File();
        ASSERT_EQ(BfOpen(name, kModeRead, f, size), 0);
        while (BfGetChar(f) >= 0) {
        }
        std::string backwards;
        int c;
        // The bound of 100 stops a walk that never reports the beginning; c would then not equal
        // kBfBeginOfFile and the check below fails.
        while ((c = BfPrevChar(f)) >= 0 && backwards.size() < 100) {
            backwards.push_back(static_cast<char>(c));
        }
        EXPECT_EQ(c, kBfBeginOfFile) << size;
        EXPECT_EQ(backwards, std::string(content.rbegin(), content.rend())) << size;
        // The file is rewound: reading starts again at the first byte.
        EXPECT_EQ(BfTellRead(f), 0);
        EXPECT_EQ(BfGetChar(f), '0') << size;
        BfClose(f);
    }
}

// Stepping back before the first refill must fail without harming later reads. A get followed by a
// step back returns the same character twice, because the position goes from 0 to 1 and back to 0.
TEST(BufferedFileTest, PrevCharAtPositionZero)
{
    TempDir dir;
    const std::string name = dir.File("ZERO.TXT");
    WriteFile(name, "xyz");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeRead, f, 30), 0);
    EXPECT_EQ(BfPrevChar(f), kBfBeginOfFile);
    EXPECT_EQ(BfGetChar(f), 'x');
    EXPECT_EQ(BfPrevChar(f), 'x');
    EXPECT_EQ(BfPrevChar(f), kBfBeginOfFile);
    EXPECT_EQ(BfGetChar(f), 'x');
    BfClose(f);
}

TEST(BufferedFileTest, PrevCharAfterSeekingToAnUnalignedPosition)
{
    TempDir dir;
    const std::string name = dir.File("SEEK.TXT");
    WriteFile(name, "0123456789");
    Block block;
    BufferedFile& f = block.File();
    // Four data bytes, so the target position 3 is not a multiple of the buffer's capacity.
    ASSERT_EQ(BfOpen(name, kModeRead, f, 22 + 4), 0);
    ASSERT_EQ(BfSeekRead(f, kSeekBegin, 3), 0);
    EXPECT_EQ(BfGetChar(f), '3');
    EXPECT_EQ(BfPrevChar(f), '3');
    EXPECT_EQ(BfPrevChar(f), '2'); // the bytes before the buffer are still there
    EXPECT_EQ(BfPrevChar(f), '1');
    EXPECT_EQ(BfPrevChar(f), '0');
    EXPECT_EQ(BfPrevChar(f), kBfBeginOfFile);
    BfClose(f);
}

// The lines from the current position to the end of the file.
std::vector<std::string> LinesAfter(BufferedFile& f)
{
    std::vector<std::string> lines;
    char text[64];
    int length = 0;
    // Stops at a nonzero result of either kind, so a read error looks like the end of the file
    // here and shows up only as missing lines.
    while (BfReadLine(f, text, 64, length) == 0 && lines.size() < 20) {
        lines.emplace_back(text, static_cast<std::size_t>(length));
    }
    return lines;
}

// BfBackLines first goes to the start of the current line and then up the given number of lines.
// The variants cover a pair and a single-character terminator.
TEST(BufferedFileTest, BackLinesAndSkipLines)
{
    TempDir dir;
    const std::string name = dir.File("L.TXT");
    const struct
    {
        std::string content;
        std::uint8_t first;
        std::uint8_t second;
    } variants[] = {{"L1\r\nL2\r\nL3\r\nL4\r\n", 13, 10}, {"L1\nL2\nL3\nL4\n", 10, 0}};
    for (const auto& v : variants) {
        WriteFile(name, v.content);
        TerminatorScope terminator(v.first, v.second);
        for (std::uint16_t size : kSizes) {
            Block block;
            BufferedFile& f = block.File();
            ASSERT_EQ(BfOpen(name, kModeRead, f, size), 0);
            EXPECT_EQ(BfSkipLines(f, 3), 0);
            // Skipping three lines stands at the start of L4; one line back is the start of L3.
            EXPECT_EQ(BfBackLines(f, 1), 0);
            EXPECT_EQ(LinesAfter(f), (std::vector<std::string>{"L3", "L4"})) << size;

            BfRewind(f);
            EXPECT_EQ(BfSkipLines(f, 3), 0);
            BfBackLines(f, 2);
            EXPECT_EQ(LinesAfter(f), (std::vector<std::string>{"L2", "L3", "L4"})) << size;

            BfRewind(f);
            EXPECT_EQ(BfSkipLines(f, 3), 0);
            BfBackLines(f, 10); // more lines than there are: the start of the file
            EXPECT_EQ(LinesAfter(f).size(), 4u) << size;

            BfRewind(f);
            EXPECT_EQ(BfSkipLines(f, 2), 0);
            BfBackLines(f, 0); // stays at the start of the current line
            EXPECT_EQ(LinesAfter(f).front(), "L3") << size;

            BfRewind(f);
            // The result is the number of lines that could not be skipped: 7 asked for, 4 found, 3
            // left. A result of 0 means the full number was skipped.
            EXPECT_EQ(BfSkipLines(f, 7), 3) << size; // four line ends exist
            BfClose(f);
        }
    }
}

// Skipping must count lines the way BfReadLine returns them. The lone CR after A ends a line, so
// skipping two passes A and B and stops at C.
TEST(BufferedFileTest, SkipLinesAgreesWithReadLine)
{
    TempDir dir;
    const std::string name = dir.File("MIX.TXT");
    WriteFile(name, "A\rB\r\nC\r\n\r\nD");
    for (std::uint16_t size : kSizes) {
        Block block;
        BufferedFile& f = block.File();
        ASSERT_EQ(BfOpen(name, kModeRead, f, size), 0);
        EXPECT_EQ(BfSkipLines(f, 2), 0);
        EXPECT_EQ(LinesAfter(f), (std::vector<std::string>{"C", "", "D"})) << size;
        BfClose(f);
    }
}

// Eight bytes in records of three give 3, 3 and 2. The short last record still returns 0, and only
// the following call reports the end, with length 0.
TEST(BufferedFileTest, ScanToAndRecords)
{
    TempDir dir;
    const std::string name = dir.File("REC.DAT");
    WriteFile(name, "ABCDEFGH");
    for (std::uint16_t size : kSizes) {
        Block block;
        BufferedFile& f = block.File();
        ASSERT_EQ(BfOpen(name, kModeRead, f, size), 0);
        char record[8];
        int length = 0;
        EXPECT_EQ(BfReadRecord(f, record, 3, length), 0);
        // The record gets no closing zero that the test could rely on, so the string is built from
        // the length.
        EXPECT_EQ(std::string(record, length), "ABC");
        EXPECT_EQ(BfReadRecord(f, record, 3, length), 0);
        EXPECT_EQ(std::string(record, length), "DEF");
        EXPECT_EQ(BfReadRecord(f, record, 3, length), 0);
        EXPECT_EQ(std::string(record, length), "GH");
        EXPECT_EQ(BfReadRecord(f, record, 3, length), kBfEndOfFile);
        EXPECT_EQ(length, 0);

        BfRewind(f);
        EXPECT_EQ(BfScanTo(f, 'E'), 0);
        // The scan consumes the character it finds, so reading goes on with the one behind it.
        EXPECT_EQ(BfGetChar(f), 'F');
        EXPECT_EQ(BfScanTo(f, 'Z'), kBfEndOfFile);
        BfClose(f);
    }
}

// With eight data bytes the first refill holds positions 0 to 7, and a seek within that range only
// moves the offset in the buffer.
TEST(BufferedFileTest, SeekInsideTheBufferNeedsNoSystemCall)
{
    TempDir dir;
    const std::string name = dir.File("S.TXT");
    WriteFile(name, "0123456789ABCDEFGHIJ");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeRead, f, 22 + 8), 0);
    EXPECT_EQ(BfGetChar(f), '0');
    {
        // Created after the first BfGetChar, so the read of that refill is not counted.
        OperationCounter counter;
        EXPECT_EQ(BfSeekRead(f, kSeekBegin, 6), 0);
        EXPECT_EQ(BfGetChar(f), '6');
        // Relative to the logical position of the reader, not to the system's file position behind
        // the buffer: 7 - 5 = 2.
        EXPECT_EQ(BfSeekRead(f, kSeekCurrent, -5), 0);
        EXPECT_EQ(BfGetChar(f), '2');
        EXPECT_EQ(counter.Count(DosOperation::Seek), 0);
        EXPECT_EQ(counter.Count(DosOperation::Read), 0);
    }
    EXPECT_EQ(BfTellRead(f), 3);
    // Position 15 lies outside the buffered 0 to 7, so the buffered bytes no longer serve and new
    // ones have to be read.
    EXPECT_EQ(BfSeekRead(f, kSeekBegin, 15), 0);
    EXPECT_EQ(BfTellRead(f), 15);
    EXPECT_EQ(BfGetChar(f), 'F');
    EXPECT_EQ(BfSeekRead(f, kSeekEnd, -2), 0);
    EXPECT_EQ(BfGetChar(f), 'I');
    EXPECT_EQ(BfGetChar(f), 'J');
    EXPECT_EQ(BfGetChar(f), kBfEndOfFile);
    // Seeking back clears the end seen by the last refill.
    EXPECT_EQ(BfSeekRead(f, kSeekBegin, 1), 0);
    EXPECT_EQ(BfGetChar(f), '1');
    // A target before the start of the file is refused with an error.
    EXPECT_NE(BfSeekRead(f, kSeekBegin, -1), 0);
    BfClose(f);
}

// The bytes are a b CR LF c d CR e f at positions 0 to 8. The function looks at what lies before
// the position and moves back over it, so callers must expect the position to change.
TEST(BufferedFileTest, AtLineEnd)
{
    TempDir dir;
    const std::string name = dir.File("E.TXT");
    WriteFile(name, "ab\r\ncd\ref");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeRead, f, 30), 0);
    EXPECT_EQ(BfAtLineEnd(f), -1); // nothing before the start
    BfSeekRead(f, kSeekBegin, 4);
    EXPECT_EQ(BfAtLineEnd(f), 0); // after CR LF, stepped back over both
    EXPECT_EQ(BfTellRead(f), 2);
    BfSeekRead(f, kSeekBegin, 7);
    EXPECT_EQ(BfAtLineEnd(f), 0); // after a lone CR
    BfSeekRead(f, kSeekBegin, 2);
    EXPECT_EQ(BfAtLineEnd(f), -1);
    // The position moved from 2 to 1 even though the character before it was no line end.
    EXPECT_EQ(BfTellRead(f), 1);
    BfClose(f);
}

// The terminator scope ends right after BfOpen, yet the first lines still end in LF, because
// writing uses the pair stored in the header.
TEST(BufferedFileTest, WritingWithTerminators)
{
    TempDir dir;
    const std::string name = dir.File("OUT.TXT");
    for (std::uint16_t size : kSizes) {
        Block block;
        BufferedFile& f = block.File();
        {
            TerminatorScope terminator(10, 0);
            ASSERT_EQ(BfOpen(name, kModeCreate | kModeWrite, f, size), 0);
        }
        // For a file open for writing, count is the free room in the buffer, not the number of
        // unread bytes.
        EXPECT_EQ(f.count, size - 22);
        EXPECT_EQ(BfWrite(f, "one", true), 0);
        EXPECT_EQ(BfPutChar(f, 'x'), 0);
        EXPECT_EQ(BfWrite(f, "", true), 0);
        // Counts bytes still waiting in the buffer too: "one" and LF, x, and the LF of the empty
        // line make 6.
        EXPECT_EQ(BfTellWrite(f), 6);
        // Changing the header switches the terminator for later writes only; text already written
        // keeps its LF.
        f.terminator1 = 13;
        f.terminator2 = 10;
        EXPECT_EQ(BfWrite(f, "two", true), 0);
        EXPECT_EQ(BfClose(f), 0);
        EXPECT_EQ(ReadFile(name), "one\nx\ntwo\r\n") << size;
    }
}

// The buffer has room for 2000 - 22 = 1978 bytes. A text of 5000 skips it, but the pending "head"
// has to go out first or the order in the file would be wrong.
TEST(BufferedFileTest, LargeWriteFlushesPendingThenGoesDirect)
{
    TempDir dir;
    const std::string name = dir.File("BIG.TXT");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeCreate | kModeWrite, f, 2000), 0);
    std::string big(5000, 'b');
    // Distinct first and last characters make a lost or displaced end of the text visible in the
    // comparison.
    big[0] = '<';
    big[4999] = '>';
    OperationCounter counter;
    EXPECT_EQ(BfWrite(f, "head", false), 0);
    EXPECT_EQ(counter.Count(DosOperation::Write), 0);
    EXPECT_EQ(BfWrite(f, big, false), 0);
    EXPECT_EQ(counter.Count(DosOperation::Write), 2); // the pending bytes, then the text
    EXPECT_EQ(f.offset, 22);
    // The buffer is empty again with its full room, so "tail" is collected normally.
    EXPECT_EQ(f.count, 2000 - 22);
    EXPECT_EQ(BfWrite(f, "tail", false), 0);
    EXPECT_EQ(BfClose(f), 0);
    EXPECT_EQ(ReadFile(name), "head" + big + "tail");
}

// A reader's offset above 22 looks just like pending output in a writer. Close has to tell the two
// apart, or it would write bytes back that were only read.
TEST(BufferedFileTest, CloseOfAFileOpenedForReadingNeverWrites)
{
    TempDir dir;
    const std::string name = dir.File("R.TXT");
    WriteFile(name, "some text\r\nmore\r\n");
    // In read-write mode the system would accept a write, so there only the check in close
    // protects the content.
    for (int mode : {kModeRead, kModeRead | kModeDenyWrite, kModeReadWrite}) {
        Block block;
        BufferedFile& f = block.File();
        ASSERT_EQ(BfOpen(name, mode, f, 30), 0);
        char text[64];
        int length = 0;
        ASSERT_EQ(BfReadLine(f, text, 64, length), 0);
        ASSERT_GT(f.offset, 22); // bytes consumed: the offset is above the data start
        OperationCounter counter;
        EXPECT_EQ(BfClose(f), 0);
        EXPECT_EQ(counter.Count(DosOperation::Write), 0) << mode;
        EXPECT_EQ(counter.Count(DosOperation::Close), 1);
    }
    EXPECT_EQ(ReadFile(name), "some text\r\nmore\r\n");
}

// A refused write must leave the buffer state alone, so that reading still works afterwards.
TEST(BufferedFileTest, WritingToAFileOpenedForReadingIsRefused)
{
    TempDir dir;
    const std::string name = dir.File("RO.TXT");
    WriteFile(name, "abc");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeRead, f, 24), 0);
    // Far more attempts than the two data bytes could hold, so a refusal that still moved the
    // offset would show.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(BfPutChar(f, 'x'), kDosAccessDenied);
    }
    EXPECT_EQ(BfWrite(f, "text", true), kDosAccessDenied);
    EXPECT_EQ(f.offset, 22);
    EXPECT_EQ(BfGetChar(f), 'a');
    EXPECT_EQ(BfClose(f), 0);
    EXPECT_EQ(ReadFile(name), "abc");

    // A file created without write access bits still collects output.
    ASSERT_EQ(BfOpen(name, kModeCreate, f, 30), 0);
    EXPECT_EQ(BfWrite(f, "new", false), 0);
    EXPECT_EQ(BfFlush(f), 0);
    EXPECT_EQ(BfClose(f), 0);
    EXPECT_EQ(ReadFile(name), "new");
}

TEST(BufferedFileTest, FailedFlushKeepsThePendingData)
{
    TempDir dir;
    const std::string name = dir.File("F.TXT");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeCreate | kModeWrite, f, 40), 0);
    ASSERT_EQ(BfWrite(f, "abcdef", false), 0);
    // The fault hits the next write only, counted from here.
    DosFailNthWrite(1, kDosWriteFault);
    EXPECT_EQ(BfFlush(f), kDosWriteFault);
    // The six bytes stay pending at the same place, so a later flush can send them again.
    EXPECT_EQ(f.offset, 22 + 6);
    EXPECT_EQ(BfFlush(f), 0); // the fault was for one write only
    DosClearFaults();
    EXPECT_EQ(BfClose(f), 0);
    EXPECT_EQ(ReadFile(name), "abcdef");
}

// After a short write the buffer must drop exactly the bytes that reached the file: 3 of 8 are
// written, and close sends the other 5 without repeating the first ones.
TEST(BufferedFileTest, ShortFlushReturns241AndLosesNothing)
{
    TempDir dir;
    const std::string name = dir.File("SH.TXT");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeCreate | kModeWrite, f, 40), 0);
    ASSERT_EQ(BfWrite(f, "abcdefgh", false), 0);
    DosShortNthWrite(1, 3);
    EXPECT_EQ(BfFlush(f), kBfShortWrite);
    DosClearFaults();
    EXPECT_EQ(ReadFile(name), "abc");
    EXPECT_EQ(BfClose(f), 0);
    EXPECT_EQ(ReadFile(name), "abcdefgh");
}

// The text of 100 bytes exceeds the 8 data bytes and goes directly to the file, so this short
// write is not one of a flush.
TEST(BufferedFileTest, ShortDirectWriteAndCloseWithAFailingFlush)
{
    TempDir dir;
    const std::string name = dir.File("D.TXT");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeCreate | kModeWrite, f, 30), 0);
    {
        DosFaultScope faults([](DosOperation operation, DosHandle, std::uint32_t& count) {
            if (operation == DosOperation::Write) {
                // The count is passed by reference, and changing it shortens the real write: 100
                // becomes 50. Returning 0 lets that write run.
                count /= 2;
            }
            return 0;
        });
        EXPECT_EQ(BfWrite(f, std::string(100, 'z'), false), kBfShortWrite);
    }
    EXPECT_EQ(ReadFile(name), std::string(50, 'z'));
    // Seven bytes fit in the eight data bytes and wait there, so the next write happens in close.
    ASSERT_EQ(BfWrite(f, "pending", false), 0);
    DosFailNthWrite(1, 39);
    EXPECT_EQ(BfClose(f), 39); // the flush error, but the handle is closed
    DosClearFaults();
    EXPECT_EQ(f.handle, kNoHandle);
    // The handle field was reset, so a second close through it meets an invalid handle and cannot
    // hit a file opened later under the same number.
    EXPECT_EQ(DosClose(static_cast<DosHandle>(f.handle)), kDosInvalidHandle);
}

// The buffers of 5 and 7 data bytes make refills and flushes fall at different points of the text.
TEST(BufferedFileTest, CopyRestMovesTheRemainingBytes)
{
    TempDir dir;
    const std::string in = dir.File("IN.TXT");
    const std::string out = dir.File("OUT.TXT");
    WriteFile(in, "skip me\r\nthe rest of the file, longer than one buffer");
    for (std::int32_t maximum : {1000, 8}) {
        Block inBlock;
        Block outBlock;
        ASSERT_EQ(BfOpen(in, kModeRead, inBlock.File(), 22 + 5), 0);
        ASSERT_EQ(BfOpen(out, kModeCreate | kModeWrite, outBlock.File(), 22 + 7), 0);
        char text[32];
        int length = 0;
        // The line takes 9 bytes from two refills of 5, so the first "t" of the rest is already
        // buffered. The copy has to start with that byte and not at the system's file position.
        ASSERT_EQ(BfReadLine(inBlock.File(), text, 32, length), 0);
        ASSERT_EQ(BfWrite(outBlock.File(), "head:", false), 0);
        EXPECT_EQ(BfCopyRest(outBlock.File(), inBlock.File(), maximum), 0);
        EXPECT_EQ(BfClose(outBlock.File()), 0);
        BfClose(inBlock.File());
        const std::string rest = "the rest of the file, longer than one buffer";
        // substr cuts at the end of the string, so a maximum of 1000 expects the whole rest and 8
        // expects "the rest".
        EXPECT_EQ(ReadFile(out), "head:" + rest.substr(0, maximum));
    }
}

// The copy returns the read error but keeps what it had already moved.
TEST(BufferedFileTest, CopyRestReportsARefillError)
{
    TempDir dir;
    const std::string in = dir.File("IN.TXT");
    const std::string out = dir.File("OUT.TXT");
    WriteFile(in, std::string(100, 'r'));
    Block inBlock;
    Block outBlock;
    ASSERT_EQ(BfOpen(in, kModeRead, inBlock.File(), 22 + 10), 0);
    ASSERT_EQ(BfOpen(out, kModeCreate | kModeWrite, outBlock.File(), 22 + 10), 0);
    ASSERT_EQ(BfGetChar(inBlock.File()), 'r');
    std::string message;
    // The callback holds a reference to the local message, so it is removed again before the test
    // ends.
    BfSetTextOutput([&message](std::string_view text) { message.append(text); });
    int reads = 0;
    {
        DosFaultScope faults([&reads](DosOperation operation, DosHandle, std::uint32_t&) {
            // Only reads raise the counter, since the second operand is skipped for other
            // operations. The first refill inside the copy succeeds and the second fails.
            return operation == DosOperation::Read && ++reads == 2 ? kDosReadFault : 0;
        });
        EXPECT_EQ(BfCopyRest(outBlock.File(), inBlock.File(), 1000), kDosReadFault);
    }
    BfSetTextOutput(nullptr);
    EXPECT_EQ(message, "\a\a\aSevere disk error reading buffer! 30\n");
    EXPECT_EQ(BfClose(outBlock.File()), 0);
    BfClose(inBlock.File());
    // Nine bytes were left in the buffer after the single BfGetChar, and the one good refill added
    // ten.
    EXPECT_EQ(ReadFile(out), std::string(9 + 10, 'r'));
}

// A failed refill must come back as its own error code, so that a caller does not take it for the
// end of the file.
TEST(BufferedFileTest, ReadErrorIsReportedByTheReaders)
{
    TempDir dir;
    const std::string name = dir.File("ERR.TXT");
    WriteFile(name, "abc\r\ndef\r\n");
    Block block;
    BufferedFile& f = block.File();
    ASSERT_EQ(BfOpen(name, kModeRead, f, 40), 0);
    {
        DosFaultScope faults([](DosOperation operation, DosHandle, std::uint32_t&) {
            return operation == DosOperation::Read ? kDosReadFault : 0;
        });
        char text[16];
        int length = 0;
        EXPECT_EQ(BfReadLine(f, text, 16, length), kDosReadFault);
        EXPECT_EQ(BfFill(f), kDosReadFault);
    }
    BfClose(f);
}

// A name in another case finds the existing file, also where the file system itself distinguishes
// case.
TEST(BufferedFileTest, NamesResolveIgnoringCase)
{
    TempDir dir;
    Block block;
    ASSERT_EQ(BfOpen(dir.File("MixedCase.Txt"), kModeCreate | kModeWrite, block.File(), 64), 0);
    ASSERT_EQ(BfWrite(block.File(), "content", false), 0);
    ASSERT_EQ(BfClose(block.File()), 0);
    ASSERT_EQ(BfOpen(dir.File("MIXEDCASE.TXT"), kModeRead, block.File(), 64), 0);
    char text[16];
    int length = 0;
    EXPECT_EQ(BfReadLine(block.File(), text, 16, length), 0);
    EXPECT_EQ(std::string(text, length), "content");
    BfClose(block.File());
    // Creating the upper-case name replaces the existing file instead of adding a second one.
    ASSERT_EQ(BfOpen(dir.File("MIXEDCASE.TXT"), kModeCreate | kModeWrite, block.File(), 64), 0);
    ASSERT_EQ(BfWrite(block.File(), "new", false), 0);
    ASSERT_EQ(BfClose(block.File()), 0);
    // Read under the first spelling, which shows that the file kept its name when it was created
    // again.
    EXPECT_EQ(ReadFile(dir.File("MixedCase.Txt")), "new");
}

TEST(BufferedFileTest, DenyWriteIsEnforcedOnWindows)
{
#ifndef _WIN32
    GTEST_SKIP() << "POSIX has no mandatory sharing modes";
#else
    TempDir dir;
    const std::string name = dir.File("SHARE.TXT");
    WriteFile(name, "shared");
    DosHandle reader = kNoHandle;
    ASSERT_EQ(DosOpen(name, kModeRead | kModeDenyWrite, reader), 0);
    EXPECT_GE(reader, 5); // a DOS-style handle number, not the system handle
    DosHandle writer = kNoHandle;
    // The reader denies writing to others for as long as it is open; the same open succeeds
    // further down once the reader is closed.
    EXPECT_EQ(DosOpen(name, kModeWrite, writer), kDosSharingViolation);
    DosHandle second = kNoHandle;
    EXPECT_EQ(DosOpen(name, kModeRead, second), 0); // reading stays open to others
    EXPECT_EQ(DosClose(second), 0);
    EXPECT_EQ(DosClose(reader), 0);
    EXPECT_EQ(DosOpen(name, kModeWrite, writer), 0);
    EXPECT_EQ(DosClose(writer), 0);
#endif
}

TEST(BufferedFileTest, RawCallsReportErrors)
{
    TempDir dir;
    DosHandle handle = kNoHandle;
    EXPECT_EQ(DosOpen(dir.File("NONE"), kModeRead, handle), kDosFileNotFound);
    // The handle from DosCreate can be read as well as written, which the read further down relies
    // on.
    ASSERT_EQ(DosCreate(dir.File("RAW.BIN"), handle), 0);
    std::uint32_t written = 0;
    EXPECT_EQ(DosWrite(handle, "0123456789", 10, written), 0);
    EXPECT_EQ(written, 10u);
    std::int32_t position = -1;
    EXPECT_EQ(DosTell(handle, position), 0);
    EXPECT_EQ(position, 10);
    EXPECT_EQ(DosSeek(handle, kSeekBegin, 4, &position), 0);
    EXPECT_EQ(position, 4);
    char buffer[16];
    std::uint32_t got = 0;
    // Sixteen bytes are asked for and six are left after position 4. A short read at the end is no
    // error; the count tells how much arrived.
    EXPECT_EQ(DosRead(handle, buffer, 16, got), 0);
    EXPECT_EQ(std::string(buffer, got), "456789");
    EXPECT_EQ(DosSeekEnd(handle, &position), 0);
    EXPECT_EQ(position, 10);
    // 7 is no valid seek origin, so the call returns error 1. The position argument is optional
    // and left out here.
    EXPECT_EQ(DosSeek(handle, 7, 0), 1);
    EXPECT_EQ(DosClose(handle), 0);
    EXPECT_EQ(DosClose(handle), kDosInvalidHandle);
    DosFailNthWrite(1, kDosAccessDenied);
    DosClearFaults();
    {
        DosFaultScope faults([](DosOperation operation, DosHandle, std::uint32_t&) {
            return operation == DosOperation::Open ? kDosSharingViolation : 0;
        });
        // A nonzero result from the hook replaces the operation's own. The same open succeeds as
        // soon as the scope has ended.
        EXPECT_EQ(DosOpen(dir.File("RAW.BIN"), kModeRead, handle), kDosSharingViolation);
    }
    EXPECT_EQ(DosOpen(dir.File("RAW.BIN"), kModeRead, handle), 0);
    EXPECT_EQ(DosClose(handle), 0);
}

} // namespace
} // namespace kov
