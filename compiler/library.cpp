// Library merge and split over whole files: the working file is completed before the library
// is replaced, and split never overwrites an existing compiled file.
#include "compiler/library.h"

#include "compiler/disk_files.h"
#include "compiler/macro_file.h"
#include "compiler/paths_util.h"

#include <algorithm>

namespace kov::compiler {
namespace {

// Merges compiled macro files into one library and splits a library back, working on whole files
// in memory. Both formats start with a two-byte count, then that many fixed-size directory
// entries, then the code area that the entry offsets are relative to, so both directions mostly
// copy bytes and rebase offsets. A merge spans several calls: BeginMerge names the library,
// AddToMerge collects inputs, and Merge does the work and clears both. Failures go through Fail,
// which also marks the shared error reporter as failed.
std::uint16_t CountOf(const std::vector<std::uint8_t>& bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Writes the count low byte first, so 300 (0x012C) becomes 2C 01. The two bytes must already
// exist; callers create the output with them reserved and fill them in once the number of entries
// is known.
void PutCount(std::vector<std::uint8_t>& bytes, std::size_t count)
{
    bytes[0] = static_cast<std::uint8_t>(count & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(count >> 8);
}

// Returns a copy, so callers can rebase its offset without touching the loaded file. There is no
// range check here: the caller must already have checked that the directory fits in bytes and that
// i is below the count.
RawDirEntry EntryAt(const std::vector<std::uint8_t>& bytes, std::size_t i)
{
    RawDirEntry raw;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(2 + i * kDirEntrySize), kDirEntrySize,
                raw.begin());
    return raw;
}

} // namespace

// Always returns false, so a caller can report and leave in one statement.
bool LibraryTools::Fail(const std::string& text)
{
    errors_.Sink().Progress("ERROR:  " + text);
    errors_.SetFailed();
    return false;
}

void LibraryTools::Show(const std::string& text)
{
    errors_.Sink().Progress(text);
}

void LibraryTools::BeginMerge(const std::string& library)
{
    library_ = HasExtension(library) ? library : library + ".MCL";
    inputs_.clear();
    if (FileIsThere(library_)) {
        RemoveFile(library_);
    }
}

bool LibraryTools::AddToMerge(const std::string& name)
{
    // The test runs before the push, so the list holds at most kMaxMergeInputs names and a
    // rejected name is not added.
    if (inputs_.size() >= kMaxMergeInputs) {
        errors_.Sink().Progress("ERROR:  " + std::string(ErrorText(kErrTooManyMergeInputs)));
        errors_.SetFailed();
        return false;
    }
    inputs_.push_back(HasExtension(name) ? name : name + ".MAC");
    return true;
}

bool LibraryTools::Merge(bool deleteInputs)
{
    // The pending state is taken over and cleared before anything can fail, so HasPendingMerge is
    // false afterwards even when the merge stops with an error.
    const std::string library = library_;
    std::vector<std::string> inputs;
    inputs.swap(inputs_);
    library_.clear();
    if (inputs.empty()) {
        return true;
    }
    const std::string working = ReplaceExtension(library, ".MCC");
    std::vector<std::uint8_t> out(2, 0);
    // The inputs stay loaded until the second loop, because all directory entries must come before
    // the first byte of code in the output.
    std::vector<std::vector<std::uint8_t>> files;
    std::uint32_t codeBefore = 0;
    std::size_t total = 0;
    for (const std::string& input : inputs) {
        Show("Merging headers of " + input);
        std::vector<std::uint8_t> bytes;
        if (!FileIsThere(input)) {
            return Fail("Input file " + input + " not found");
        }
        // The size test comes first because CountOf reads two bytes; the last test then makes sure
        // the whole directory is present before EntryAt reads from it.
        if (ReadWholeFile(input, bytes) != 0 || bytes.size() < 2 ||
            bytes.size() < 2 + CountOf(bytes) * kDirEntrySize) {
            return Fail("Unable to read from " + input);
        }
        const std::size_t count = CountOf(bytes);
        for (std::size_t i = 0; i < count; ++i) {
            RawDirEntry raw = EntryAt(bytes, i);
            // Offsets are relative to the code area, so each one moves up by the code size of the
            // inputs before it. If the first input has 500 bytes of code, offset 40 in the second
            // becomes 540.
            SetRawOffset(raw, RawOffset(raw) + codeBefore);
            out.insert(out.end(), raw.begin(), raw.end());
        }
        total += count;
        codeBefore += static_cast<std::uint32_t>(bytes.size() - (2 + count * kDirEntrySize));
        files.push_back(std::move(bytes));
    }
    // The count field has two bytes, so a larger total could not be recorded.
    if (total > 65535) {
        return Fail("Unable to write to output file");
    }
    // The code areas must follow in the same order as the headers were merged, since codeBefore
    // was added up in that order.
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        Show("Merging bulk of " + inputs[f]);
        const std::vector<std::uint8_t>& bytes = files[f];
        const std::size_t start = 2 + CountOf(bytes) * kDirEntrySize;
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    }
    PutCount(out, total);
    const int rc = WriteWholeFile(working, out);
    if (rc != 0) {
        RemoveFile(working);
        return Fail(rc == 2 || rc == 3 ? "Unable to open output file"
                                       : "Unable to write to output file");
    }
    if (ReplaceFile(working, library) != 0) {
        RemoveFile(working);
        return Fail("Unable to open output file");
    }
    // Inputs are deleted only once the library is in place. A failed deletion stops the loop,
    // leaving the library and the remaining inputs on disk.
    if (deleteInputs) {
        for (const std::string& input : inputs) {
            if (RemoveFile(input) != 0) {
                return Fail("Unable to delete " + input);
            }
        }
    }
    return true;
}

namespace {

// True for a name without separators, drive letter or a reference to a parent folder.
bool PlainFileName(std::string_view name)
{
    // These two contain none of the characters rejected below, so they need their own test. An
    // empty name passes; Split skips it.
    if (name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // Without the cast, bytes from 128 up would be negative where char is signed and would be
        // refused as control characters.
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) {
            return false;
        }
    }
    return true;
}

} // namespace

bool LibraryTools::Split(const std::string& libraryName)
{
    const std::string library = HasExtension(libraryName) ? libraryName : libraryName + ".MCL";
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(library, bytes) != 0) {
        return Fail("Unable to open input file");
    }
    Show("Splitting " + library);
    if (bytes.size() < 2) {
        return Fail("Unable to read from input file");
    }
    const std::size_t count = CountOf(bytes);
    const std::size_t codeArea = 2 + count * kDirEntrySize;
    if (bytes.size() < codeArea) {
        return Fail("Unable to read from input file");
    }
    const std::size_t codeSize = bytes.size() - codeArea;
    const std::string directory = DirectoryOf(library);
    std::size_t i = 0;
    while (i < count) {
        const RawDirEntry first = EntryAt(bytes, i);
        const std::string fileName = RawFileName(first);
        std::size_t end = i + 1;
        // Neighbouring entries with the same file name form one output file, covering entries i up
        // to but not including end.
        while (end < count && RawFileName(EntryAt(bytes, end)) == fileName) {
            ++end;
        }
        // The name comes from the library: only a plain name in the library's own folder is
        // written, never a path that leads elsewhere.
        if (!PlainFileName(fileName)) {
            return Fail("Invalid file name " + fileName + " in " + library);
        }
        const std::string output = directory + fileName;
        if (fileName.empty() || FileIsThere(output)) {
            i = end;
            continue;
        }
        // The run's first offset becomes zero in the new file, so the other entries of the run may
        // not start before it. With base 500, an entry at 540 is written with offset 40.
        const std::uint32_t base = RawOffset(first);
        // Kept in 64 bits so that offset plus length cannot wrap and slip past the check against
        // codeSize.
        std::uint64_t last = base;
        std::vector<std::uint8_t> out(2, 0);
        for (std::size_t k = i; k < end; ++k) {
            RawDirEntry raw = EntryAt(bytes, k);
            const std::uint32_t offset = RawOffset(raw);
            const std::uint16_t length = static_cast<std::uint16_t>(raw[35] | (raw[36] << 8));
            if (offset < base) {
                return Fail("Unable to read from input file");
            }
            last = std::max<std::uint64_t>(last, std::uint64_t{offset} + length);
            SetRawOffset(raw, offset - base);
            out.insert(out.end(), raw.begin(), raw.end());
        }
        // Since last starts at base, this one test keeps both ends of the copied code range inside
        // the file.
        if (last > codeSize) {
            return Fail("Unable to read from input file");
        }
        Show("Writing " + output);
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(codeArea + base),
                   bytes.begin() + static_cast<std::ptrdiff_t>(codeArea + last));
        PutCount(out, end - i);
        const int rc = WriteWholeFile(output, out);
        if (rc != 0) {
            // A partial file left behind would count as existing and be skipped by the next split.
            RemoveFile(output);
            return Fail(rc == 2 || rc == 3 || rc == 5 ? "Unable to open " + output
                                                      : "Unable to write to output file");
        }
        i = end;
    }
    return true;
}

} // namespace kov::compiler
