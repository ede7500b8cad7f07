// Fuzz target for the buffered file reader: a script of reading, skipping and seeking
// operations over arbitrary file contents, checked against the contents after every step.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/buffered_file.h"

namespace {

// Stops the run with a message when a check fails.
void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The header stays inside its block whatever the operations did.
void CheckHeader(const kov::BufferedFile& f)
{
    Check(f.offset >= kov::BufferedFile::kHeaderSize, "offset below the data area");
    Check(f.offset + f.count <= f.size, "unread bytes run past the block");
    Check(f.fill <= f.DataSize(), "fill larger than the data area");
    // offset counts from the start of the block and fill from the start of the data, hence the
    // subtraction.
    Check(f.offset - kov::BufferedFile::kHeaderSize <= f.fill, "offset past the fill");
}

// The scratch file that holds the contents of one input; removed when the process ends.
struct ScratchFile
{
    std::string name =
        (std::filesystem::temp_directory_path() / ("kov_fuzz_bf_" + std::to_string(getpid())))
            .string();
    // std::abort does not destroy static objects, so a failed check leaves the file behind with
    // the contents that failed.
    ~ScratchFile() { std::remove(name.c_str()); }
};

const std::string& FileName()
{
    static const ScratchFile file;
    return file.name;
}

} // namespace

// Input: 1 byte block size, 1 byte terminator choice, 1 byte script length n, n script bytes,
// then the file contents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    // Gives 23 to 62 bytes, which fits the 68 of block below; with blocks this small even short
    // contents make the reader refill.
    const std::uint16_t blockSize = static_cast<std::uint16_t>(23 + data[0] % 40);
    const kov::TerminatorPair pairs[] = {{13, 10}, {10, 0}, {13, 0}, {'a', 'b'}};
    const kov::TerminatorPair pair = pairs[data[1] % 4];
    // A script length beyond the input is cut: with 10 bytes of input and data[2] at 200, the
    // script gets 7 and the file is empty.
    const std::size_t scriptLength = std::min<std::size_t>(data[2], size - 3);
    const std::uint8_t* script = data + 3;
    const std::string content(reinterpret_cast<const char*>(data + 3 + scriptLength),
                              size - 3 - scriptLength);
    {
        // The stream has a scope of its own so that it is flushed and closed before BfOpen reads
        // the file.
        std::ofstream out(FileName(), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    const auto length = static_cast<std::int32_t>(content.size());

    alignas(4) std::uint8_t block[64 + 4];
    auto& f = *reinterpret_cast<kov::BufferedFile*>(block);
    kov::BfSetCurrentTerminator(pair);
    Check(kov::BfOpen(FileName(), kov::kModeRead, f, blockSize) == 0, "open");
    char text[300];
    for (std::size_t i = 0; i < scriptLength; ++i) {
        const std::uint8_t op = script[i];
        // The position comes from the reader itself, not from a count kept here, so the script can
        // go on after operations whose end position is not predicted. content and before then tell
        // what the next operation must return.
        const std::int32_t before = kov::BfTellRead(f);
        Check(before >= 0 && before <= length, "position inside the file");
        int textLength = 0;
        // The remainder picks the operation and op / 12 is its usual argument, 0 to 21, far below
        // the size of text. For example, 38 reads a line of at most 3 bytes.
        switch (op % 12) {
        case 0: {
            const int c = kov::BfGetChar(f);
            if (before == length) {
                Check(c == kov::kBfEndOfFile, "end of file at the end");
            } else {
                // The cast matters where char is signed: byte 255 would otherwise compare as -1.
                Check(c == static_cast<std::uint8_t>(content[before]), "forward byte");
            }
            break;
        }
        case 1: {
            const int c = kov::BfPrevChar(f);
            if (before == 0) {
                Check(c == kov::kBfBeginOfFile, "beginning of file at 0");
            } else {
                Check(c == static_cast<std::uint8_t>(content[before - 1]), "backward byte");
                Check(kov::BfTellRead(f) == before - 1, "stepped back one byte");
            }
            break;
        }
        case 2: {
            const int maximum = op / 12;
            const int result = kov::BfReadLine(f, text, maximum, textLength);
            Check(textLength >= 0 && textLength <= maximum, "line length");
            Check(result == 0 || result == kov::kBfEndOfFile, "line result");
            // Only the bytes returned are compared; where the line ended is not.
            Check(content.compare(before, textLength, text, textLength) == 0, "line text");
            break;
        }
        case 3: {
            const int count = op / 12;
            kov::BfReadRecord(f, text, count, textLength);
            // With 2 bytes left, a request for 5 must give 2.
            Check(textLength == std::min<std::int32_t>(count, length - before), "record length");
            Check(content.compare(before, textLength, text, textLength) == 0, "record text");
            break;
        }
        case 4:
            Check(kov::BfSkipLines(f, op / 12) >= 0, "lines not skipped");
            break;
        case 5:
            kov::BfBackLines(f, op / 12);
            break;
        case 6:
            // Here op itself is the argument, so it takes only the values 6, 18, 30 and so on up
            // to 246.
            kov::BfScanTo(f, static_cast<std::uint8_t>(op));
            break;
        case 7:
            kov::BfRewind(f);
            Check(kov::BfTellRead(f) == 0, "rewound");
            break;
        case 8: {
            // The 1 added to length makes the end itself a possible target: length 10 and op 20
            // give 140 % 11 = 8. op * 7 is at most 1736 here, so this case seeks no further in
            // longer files.
            const std::int32_t target = length == 0 ? 0 : (op * 7) % (length + 1);
            Check(kov::BfSeekRead(f, kov::kSeekBegin, target) == 0, "seek");
            Check(kov::BfTellRead(f) == target, "seek position");
            break;
        }
        case 9: {
            // Relative moves stay inside the file, where the contents tell what to expect.
            const std::int32_t delta =
                std::clamp<std::int32_t>((op / 12) - 10, -before, length - before);
            Check(kov::BfSeekRead(f, kov::kSeekCurrent, delta) == 0, "relative seek");
            Check(kov::BfTellRead(f) == before + delta, "relative seek position");
            break;
        }
        case 10: {
            const std::int32_t back = std::min<std::int32_t>(op / 12, length);
            Check(kov::BfSeekRead(f, kov::kSeekEnd, -back) == 0, "seek from the end");
            Check(kov::BfTellRead(f) == length - back, "seek from the end position");
            break;
        }
        default:
            kov::BfAtLineEnd(f);
            break;
        }
        // Operations without a check of their own, such as BfBackLines, are tested by this and by
        // the position check of the next round.
        CheckHeader(f);
    }
    kov::BfClose(f);
    // The pair is set apart from f, so closing the file is not relied on to put it back.
    kov::BfSetCurrentTerminator({13, 10});
    return 0;
}
