// Disk access of the compiler over the buffered file unit and the file-system services.
#include "compiler/disk_files.h"

#include "common/buffered_file.h"
#include "common/file_system.h"

namespace kov::compiler {
namespace {

constexpr std::uint16_t kReadBlock = 4096;

// A source file read through a buffered file block.
class DiskLineSource : public LineSource
{
public:
    ~DiskLineSource() override
    {
        if (open_) {
            BfClose(block_);
        }
    }

    bool Open(const std::string& name)
    {
        open_ = BfOpen(name, kModeRead | kModeDenyWrite, block_, decltype(block_)::kSize) == 0;
        UseLineFeedLines(block_);
        return open_;
    }

    bool ReadLine(std::string& line) override
    {
        int length = 0;
        if (!open_ || BfReadLine(block_, buffer_, static_cast<int>(kMaxLineLength), length) != 0) {
            return false;
        }
        while (length > 0 && buffer_[length - 1] == '\r') {
            --length;
        }
        line.assign(buffer_, static_cast<std::size_t>(length));
        return true;
    }

private:
    BufferedFileBlock<kReadBlock> block_{};
    char buffer_[kMaxLineLength + 1] = {};
    bool open_ = false;
};

} // namespace

void UseLineFeedLines(BufferedFile& file)
{
    file.terminator1 = '\n';
    file.terminator2 = 0;
}

std::unique_ptr<LineSource> DiskSources::Open(const std::string& name)
{
    auto source = std::make_unique<DiskLineSource>();
    if (!source->Open(name)) {
        return nullptr;
    }
    return source;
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
        if (rc != 0 || got == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const int closeRc = DosClose(handle);
    return rc != 0 ? rc : closeRc;
}

int WriteWholeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    DosHandle handle = kNoHandle;
    int rc = DosCreate(name, handle);
    if (rc != 0) {
        return rc;
    }
    std::size_t done = 0;
    while (rc == 0 && done < bytes.size()) {
        const std::uint32_t part =
            static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - done, 16108));
        std::uint32_t written = 0;
        rc = DosWrite(handle, bytes.data() + done, part, written);
        if (rc == 0 && written != part) {
            rc = kBfShortWrite;
        }
        done += written;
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
    BufferedFileBlock<kReadBlock> file{};
};

TextFileWriter::TextFileWriter() = default;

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
    file_ = std::move(block);
    return true;
}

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
