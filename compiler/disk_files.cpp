// Disk access of the compiler over the buffered file unit and the file-system services.
#include "compiler/disk_files.h"

#include "common/buffered_file.h"
#include "common/file_system.h"

namespace kov::compiler {
namespace {

// Gives the compiler its files on disk. Sources are read in blocks through a byte stream that a
// line source splits into lines, compiled files are read and written whole, and the log goes out
// line by line through a buffered block. The whole-file functions return 0 or an error number,
// while opening a source signals failure with a null pointer and creating a log with false.
// Replacing an output relies on the working file having been written and closed first.
constexpr std::uint16_t kReadBlock = 4096;

// A file open for reading, read in whole blocks straight into the caller's buffer.
class DiskByteStream : public ByteStream
{
public:
    explicit DiskByteStream(DosHandle handle) : handle_(handle) {}
    ~DiskByteStream() override { DosClose(handle_); }
    // The stream owns its handle and closes it on destruction, so a copy would close the same
    // handle twice.
    DiskByteStream(const DiskByteStream&) = delete;
    DiskByteStream& operator=(const DiskByteStream&) = delete;

    bool Read(char* buffer, std::size_t capacity, std::size_t& got) override
    {
        std::uint32_t n = 0;
        const int rc = DosRead(handle_, buffer, static_cast<std::uint32_t>(capacity), n);
        // The count is passed on even when the read fails. A true result with a count of 0 means
        // the end of the file.
        got = n;
        return rc == 0;
    }

private:
    DosHandle handle_;
};

} // namespace

void UseLineFeedLines(BufferedFile& file)
{
    file.terminator1 = '\n';
    file.terminator2 = 0;
}

// A null result does not say why the open failed. CompileSource takes it as the signal to try the
// next include directory.
std::unique_ptr<LineSource> DiskSources::Open(const std::string& name)
{
    // Sources are ordinary files: a pipe or a device would keep the open waiting.
    if (!FileIsRegular(name)) {
        return nullptr;
    }
    DosHandle handle = kNoHandle;
    if (DosOpen(name, kModeRead | kModeDenyWrite, handle) != 0) {
        return nullptr;
    }
    return std::make_unique<BlockLineSource>(std::make_unique<DiskByteStream>(handle));
}

int ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    DosHandle handle = kNoHandle;
    int rc = DosOpen(name, kModeRead, handle);
    if (rc != 0) {
        return rc;
    }
    std::uint8_t chunk[16108];
    for (;;) {
        std::uint32_t got = 0;
        rc = DosRead(handle, chunk, sizeof chunk, got);
        // A read of zero bytes without an error marks the end. After an error the bytes read so
        // far stay in the vector, so callers must check the result before using them.
        if (rc != 0 || got == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const int closeRc = DosClose(handle);
    // The first error wins: a close error is returned only when the reading went well.
    return rc != 0 ? rc : closeRc;
}

int WriteWholeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    // An empty vector becomes one part of zero bytes, so the file is still created, with no
    // content.
    const std::span<const std::uint8_t> whole(bytes);
    return WriteWholeFile(name, std::span<const std::span<const std::uint8_t>>(&whole, 1));
}

int WriteWholeFile(const std::string& name, std::span<const std::span<const std::uint8_t>> parts)
{
    // Large writes: a compiled file of some megabytes takes a handful of system calls.
    constexpr std::size_t kWriteSize = std::size_t{1} << 20;
    DosHandle handle = kNoHandle;
    int rc = DosCreate(name, handle);
    if (rc != 0) {
        return rc;
    }
    for (std::span<const std::uint8_t> bytes : parts) {
        std::size_t done = 0;
        // A part of 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB. Testing rc here also keeps the
        // remaining parts from being written after an error.
        while (rc == 0 && done < bytes.size()) {
            const std::uint32_t part =
                static_cast<std::uint32_t>(std::min(bytes.size() - done, kWriteSize));
            std::uint32_t written = 0;
            rc = DosWrite(handle, bytes.data() + done, part, written);
            // A write can succeed with fewer bytes than asked for; without this test a truncated
            // file would count as complete.
            if (rc == 0 && written != part) {
                rc = kBfShortWrite;
            }
            done += written;
        }
    }
    const int closeRc = DosClose(handle);
    return rc != 0 ? rc : closeRc;
}

int WriteTextFile(const std::string& name, const std::vector<std::string>& lines)
{
    std::vector<std::uint8_t> bytes;
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    return WriteWholeFile(name, bytes);
}

bool FileIsThere(const std::string& name)
{
    // Only the result 1 counts as present; any other value is treated as no file.
    return FileExists(name) == 1;
}

int RemoveFile(const std::string& name)
{
    return FileDelete(ResolveExistingPath(name));
}

int ReplaceFile(const std::string& working, const std::string& target)
{
    if (FileIsThere(target)) {
        int rc = RemoveFile(target);
        if (rc != 0) {
            return rc;
        }
    }
    return FileRename(ResolveExistingPath(working), ResolveForCreate(target));
}

struct TextFileWriter::Block
{
    // Despite its name, kReadBlock sizes the buffer of this writer.
    BufferedFileBlock<kReadBlock> file{};
};

TextFileWriter::TextFileWriter() = default;

// Defined here because the header only declares Block, and unique_ptr needs the complete type to
// delete it.
TextFileWriter::~TextFileWriter()
{
    Close();
}

bool TextFileWriter::Create(const std::string& name)
{
    Close();
    auto block = std::make_unique<Block>();
    if (BfOpen(name, kModeWrite | kModeCreate, block->file, BufferedFileBlock<kReadBlock>::kSize) !=
        0) {
        return false;
    }
    // Stored only after the open succeeded, so IsOpen stays false when Create fails.
    file_ = std::move(block);
    return true;
}

// Does nothing while no file is open, which lets the driver log every line without asking whether
// a log was requested.
void TextFileWriter::WriteLine(const std::string& line)
{
    if (file_) {
        BfWrite(file_->file, line, false);
        BfWrite(file_->file, std::string_view("\r\n"), false);
    }
}

void TextFileWriter::Close()
{
    if (file_) {
        BfClose(file_->file);
        file_.reset();
    }
}

} // namespace kov::compiler
