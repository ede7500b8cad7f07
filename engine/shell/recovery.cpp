// Recovery files: encoding, the idle rule, atomic writes, the owner lock and taking over the
// files of editors that are gone.
#include "engine/shell/recovery.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "engine/platform/frame.h"
#include "engine/platform/platform.h"
#include "engine/shell/configuration.h"
#include "engine/text/change_observer.h"
#include "engine/text/file_load.h"
#include "engine/text/file_paths.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

namespace kov::shell {
namespace {

// Keeps copies of changed buffers on disk so that a later editor process can restore them. A
// ChangeForwarder placed before the text store's observer passes notices to RecoveryKeeper, which
// notes the time and updates a map of the buffer: segments that are runs of the file on disk or
// new text. Poll waits for a pause, then WriteAll encodes the changed buffers and replaces their
// files. File names carry the owner's pid, and a lock file stands for the running process.
// RecoverOrphans rebuilds buffers from files whose owner is gone and takes those files over.
constexpr char kMagic[8] = {'K', 'O', 'V', 'R', 'E', 'C', '\x1A', '\n'};
// Version 1 held the whole text; version 2 adds the pieces of a text kept as what differs from
// the file on disk. Both are read.
constexpr std::uint32_t kVersionWhole = 1;
constexpr std::uint32_t kVersion = 2;
// Magic, version and body size make 20 bytes; with the checksum, anything shorter than 24 bytes
// cannot be a complete file.
constexpr std::size_t kHeaderBytes = 8 + 4 + 8;
constexpr std::size_t kChecksumBytes = 4;
constexpr std::uint8_t kFlagNeverSaved = 1;
constexpr std::uint8_t kFlagFormatLine = 2;
constexpr std::uint16_t kWriteBlock = 32768;
// A buffer changed in more places than this is kept whole: following it would cost more than
// it saves.
constexpr std::size_t kMostSegments = 4096;
// The same limit for new text held in memory: past 4194304 bytes LineReplaced drops the map and
// the buffer is kept whole.
constexpr std::size_t kMostNewBytes = 4 << 20;

// The usual reflected CRC-32, one table lookup for each byte. The table is built at the first call
// and kept.
std::uint32_t Crc32(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // Without the cast to an unsigned byte, a char of 0x80 or more would be sign-extended
        // where char is signed.
        crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutUnsigned(std::string& out, std::uint64_t value, int bytes)
{
    // Low byte first whatever the machine's own order: 300 in 2 bytes is appended as 2C 01. Bits
    // beyond the given number of bytes are dropped.
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

void PutText(std::string& out, std::string_view text)
{
    // The length goes in front, so a text may hold NULs and line ends without any escaping.
    PutUnsigned(out, text.size(), 4);
    out.append(text);
}

// Reads little-endian fields from a body, failing (and staying failed) past its end.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Unsigned(int bytes)
    {
        // A failed read gives 0 and moves nothing, which lets DecodeRecovery read its fields in a
        // row and ask Failed afterwards.
        if (!Need(static_cast<std::size_t>(bytes))) {
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[at_ + i]))
                     << (8 * i);
        }
        at_ += static_cast<std::size_t>(bytes);
        return value;
    }
    std::string Text()
    {
        const std::size_t size = static_cast<std::size_t>(Unsigned(4));
        if (!Need(size)) {
            return {};
        }
        std::string text(bytes_.substr(at_, size));
        at_ += size;
        return text;
    }
    bool Failed() const { return failed_; }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    bool Need(std::size_t size)
    {
        // at_ does not pass the end, so the subtraction cannot wrap, whereas at_ + size could for
        // a damaged length.
        if (failed_ || bytes_.size() - at_ < size) {
            failed_ = true;
            return false;
        }
        return true;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

int OwnPid()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

std::string WithSeparator(std::string directory)
{
    if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') {
        directory += static_cast<char>(std::filesystem::path::preferred_separator);
    }
    return directory;
}

std::string LockName(int pid)
{
    return "KOV" + std::to_string(pid) + ".LCK";
}

// The owner pid and buffer id of a name "KOV<pid>_<id><extension>"; false for other names.
bool ParseName(const std::string& name, std::string_view extension, int& pid, int& id)
{
    // The length test comes first because the second comparison starts at the size minus the
    // extension's length, which would wrap for a shorter name.
    if (name.size() <= 3 + extension.size() || name.compare(0, 3, "KOV") != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
        return false;
    }
    const std::string middle = name.substr(3, name.size() - 3 - extension.size());
    const std::size_t bar = middle.find('_');
    if (bar == std::string::npos || bar == 0 || bar + 1 == middle.size()) {
        return false;
    }
    // Digits alone may stand around the first bar, so a second bar or a sign is refused. With the
    // extension ".TMP", "KOV812_3.TMP" gives pid 812 and id 3.
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i != bar && (middle[i] < '0' || middle[i] > '9')) {
            return false;
        }
    }
    pid = std::atoi(middle.substr(0, bar).c_str());
    id = std::atoi(middle.substr(bar + 1).c_str());
    return true;
}

// True when the editor process pid still runs. Its lock file must exist; on POSIX the process
// is asked for directly, on Windows the lock file is held open without delete sharing while its
// owner runs, so it cannot be deleted then.
bool OwnerRunning(const std::string& directory, int pid)
{
    const std::string lock = directory + LockName(pid);
    if (FileExists(lock) != 1) {
        return false;
    }
#ifdef _WIN32
    // The deletion is itself the test. When it succeeds the owner is gone and its lock file with
    // it, so later calls already stop at the existence test.
    return FileDelete(lock) != 0;
#else
    // Signal 0 delivers nothing and just checks the process. EPERM means that it exists but may
    // not be signalled by this user, so it counts as running.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The first window showing a buffer of each id, windows 1 and up.
struct LiveBuffer
{
    int window = 0;
    text::BufferRecord* buffer = nullptr;
};
std::vector<LiveBuffer> LiveBuffers()
{
    std::vector<LiveBuffer> live;
    const int count = text::Windows().count;
    for (int w = 1; w <= count; ++w) {
        text::BufferRecord* b = text::Buffer(w);
        if (b == nullptr) {
            continue;
        }
        // A buffer shown in several windows is listed once, under its lowest window number, so
        // that WriteAll makes one file for it.
        bool seen = false;
        for (const LiveBuffer& l : live) {
            seen = seen || l.buffer == b;
        }
        if (!seen) {
            live.push_back({w, b});
        }
    }
    return live;
}

bool NeverSaved(const text::BufferRecord& b)
{
    // A buffer without a file has either an empty name or the placeholder; both have to count, or
    // the placeholder would be taken for a path.
    return b.fileName.empty() || b.fileName == text::kNoFileName;
}

// The fields that say how the buffer's text is kept in its file, between a buffer record and an
// image.
template <typename From, typename To> void CopyTextForm(const From& from, To& to)
{
    // Used in both directions: ImageHead copies from a buffer to an image, RebuildFromFile and
    // RecoverOrphan from an image to a buffer.
    to.fileType = from.fileType;
    to.terminator[0] = from.terminator[0];
    to.terminator[1] = from.terminator[1];
    to.fixedLineLength = from.fixedLineLength;
    to.formatLine = from.formatLine;
    to.formatStatus = from.formatStatus;
}

// The image's file state and cursor, without its text.
RecoveryImage ImageHead(int window, const text::BufferRecord& b)
{
    RecoveryImage image;
    image.neverSaved = NeverSaved(b);
    image.fileName = image.neverSaved ? std::string() : b.fileName;
    image.fileSize = b.fileSize;
    image.fileTime = b.fileTime;
    image.writtenAt = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    CopyTextForm(b, image);
    if (const text::WindowRecord* w = text::Window(window)) {
        image.cursorLine = w->cursorLine.value;
        image.cursorColumn = w->cursorColumn.value;
    }
    return image;
}

// The image with the buffer's whole text.
RecoveryImage ImageOf(int window, const text::BufferRecord& b)
{
    RecoveryImage image = ImageHead(window, b);
    // FindLine reads the rest of a partly loaded file as it goes, so the image is the whole
    // text, not only what the store held.
    for (std::int32_t n = 1;; ++n) {
        const text::FoundLine found = text::FindLine(text::LineNumber(n), window);
        // The found line's own number is compared as well, so the loop ends at the first number
        // for which the store has no line of its own.
        if (VmIsNil(found.handle) || found.number.value != n) {
            break;
        }
        image.lines.push_back(text::GetLineText(text::LineNumber(n), window));
    }
    return image;
}

// Forwards the text store's change notices to the observer it replaced and tells the keeper.
class ChangeForwarder final : public text::ChangeObserver
{
public:
    void LineChanged(int window, text::LineNumber line) override
    {
        // The keeper is told first and then the observer that was in force before, so the display
        // goes on getting its notices.
        Recovery().LineReplaced(window, line.value);
        next->LineChanged(window, line);
    }
    void LinesChanged(int window, text::LineNumber first, text::LineNumber last) override
    {
        Recovery().Touched(window);
        next->LinesChanged(window, first, last);
    }
    void LinesChangedFrom(int window, text::LineNumber line) override
    {
        Recovery().Touched(window);
        next->LinesChangedFrom(window, line);
    }
    void LinesInserted(int window, text::LineNumber first, std::int32_t count) override
    {
        Recovery().LinesInserted(window, first.value, count);
        next->LinesInserted(window, first, count);
    }
    void LinesDeleted(int window, text::LineNumber first, std::int32_t count) override
    {
        Recovery().LinesDeleted(window, first.value, count);
        next->LinesDeleted(window, first, count);
    }
    void FullRepaint(int window) override
    {
        Recovery().Repainted(window);
        next->FullRepaint(window);
    }
    // A title refresh is passed on without telling the keeper, so it neither restarts the idle
    // time nor counts as a change.
    void TitleRefresh(int window) override { next->TitleRefresh(window); }

    // The handlers call through this without testing it, so it has to be set before the forwarder
    // is installed.
    text::ChangeObserver* next = nullptr;
};

ChangeForwarder& Forwarder()
{
    static ChangeForwarder forwarder;
    return forwarder;
}

// Puts the forwarder in front of whatever observer is in force (the display installs its own
// when it starts again); true when it was already there.
bool ChainForwarder()
{
    text::ChangeObserver& current = text::Changes();
    // Chaining twice would make the forwarder its own successor, and the next notice would call
    // itself without end.
    if (&current == &Forwarder()) {
        return true;
    }
    Forwarder().next = &current;
    text::ObserveChanges(&Forwarder());
    return false;
}

// Rebuilds the text of an image whose pieces name runs of the file on disk in the window's
// buffer: the file is loaded as the editor loads it, then the runs that are not in the result
// are deleted and the literal lines put between them. False with the reason in problem when
// the file is not the one the image was made against.
bool RebuildFromFile(const RecoveryImage& image, int window, std::string& problem)
{
    text::BufferRecord& b = *text::Buffer(window);
    CopyTextForm(image, b);
    bool read = text::LoadFile(image.fileName, text::kLoadLinesNow, false);
    // Every round must either reach the end of the file or add lines; a read that does neither
    // ends the loop as a failure instead of repeating.
    while (read && b.eofInMemory == 0) {
        const std::int32_t before = b.lineCount;
        read = text::ReadMoreLines(window, 1 << 20) && (b.eofInMemory != 0 || b.lineCount > before);
    }
    if (!read) {
        problem = image.fileName + " cannot be read, and only the changed lines were kept";
        return false;
    }
    // The pieces are mere line numbers into the file. In a file with another size or time they
    // could name different lines, so nothing is rebuilt from it.
    if (b.fileSize != image.fileSize || b.fileTime != image.fileTime) {
        problem = image.fileName + " changed on disk since, and only the changed lines were kept";
        return false;
    }
    const std::int32_t fileLines = b.lineCount;
    std::int32_t done = 0;     // lines of the result in place at the top of the buffer
    std::int32_t fileNext = 1; // the file line that buffer line done + 1 holds
    std::size_t literal = 0;
    for (const RecoveryPiece& piece : image.pieces) {
        if (piece.fileStart == 0) {
            if (!text::InsertLines(text::LineNumber(done + 1), piece.count, window, false)) {
                problem = "no room for its lines";
                return false;
            }
            for (std::int32_t i = 0; i < piece.count; ++i) {
                (void)text::PutLine(image.lines[literal++], text::LineNumber(++done), window,
                                    false);
            }
            continue;
        }
        // A count of 0 stands for the rest of the file, so such a run ends just past its last
        // line.
        const std::int32_t end = piece.count == 0 ? fileLines + 1 : piece.fileStart + piece.count;
        // Runs have to go forward and stay inside the file, or the deletion below would get a
        // negative count or reach lines that are not there.
        if (piece.fileStart < fileNext || end > fileLines + 1) {
            problem =
                image.fileName + " is shorter than it was, and only the changed lines were kept";
            return false;
        }
        text::DeleteLines(text::LineNumber(done + 1), piece.fileStart - fileNext, window, false,
                          false);
        done += end - piece.fileStart;
        fileNext = end;
    }
    // Whatever the file holds after the last run was deleted from the buffer that was saved, so it
    // goes here too.
    text::DeleteLines(text::LineNumber(done + 1), fileLines + 1 - fileNext, window, false, false);
    return true;
}

void UnchainForwarder()
{
    // If another observer has been installed in front since, it is left in force; putting next
    // back would remove it.
    if (&text::Changes() == &Forwarder()) {
        text::ChangeObserver* next = Forwarder().next;
        text::ObserveChanges(next);
    }
}

} // namespace

std::string EncodeRecovery(const RecoveryImage& image)
{
    std::string body;
    std::uint8_t flags = 0;
    if (image.neverSaved) {
        flags |= kFlagNeverSaved;
    }
    // The flag tells a format line that is empty from none at all, since both are written as a
    // text of length 0.
    if (image.formatLine) {
        flags |= kFlagFormatLine;
    }
    PutUnsigned(body, flags, 1);
    PutUnsigned(body, image.formatStatus, 1);
    PutUnsigned(body, image.fileType, 1);
    PutUnsigned(body, image.terminator[0], 1);
    PutUnsigned(body, image.terminator[1], 1);
    PutUnsigned(body, image.fixedLineLength, 2);
    PutUnsigned(body, static_cast<std::uint64_t>(image.fileSize), 8);
    PutUnsigned(body, static_cast<std::uint64_t>(image.fileTime), 8);
    PutUnsigned(body, static_cast<std::uint64_t>(image.writtenAt), 8);
    PutUnsigned(body, static_cast<std::uint32_t>(image.cursorLine), 4);
    PutUnsigned(body, static_cast<std::uint32_t>(image.cursorColumn), 4);
    PutText(body, image.fileName);
    PutText(body, image.formatLine.value_or(std::string()));
    PutUnsigned(body, image.lines.size(), 4);
    for (const std::string& line : image.lines) {
        PutText(body, line);
    }
    PutUnsigned(body, image.pieces.size(), 4);
    for (const RecoveryPiece& piece : image.pieces) {
        PutUnsigned(body, static_cast<std::uint32_t>(piece.fileStart), 4);
        PutUnsigned(body, static_cast<std::uint32_t>(piece.count), 4);
    }
    std::string out(kMagic, sizeof kMagic);
    PutUnsigned(out, kVersion, 4);
    PutUnsigned(out, body.size(), 8);
    out += body;
    // The checksum covers magic, version, size and body. It is computed as an argument, before its
    // own four bytes are appended.
    PutUnsigned(out, Crc32(out), 4);
    return out;
}

bool DecodeRecovery(std::string_view bytes, RecoveryImage& image, std::string& problem)
{
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        problem = "not a recovery file";
        return false;
    }
    if (bytes.size() < kHeaderBytes + kChecksumBytes) {
        problem = "truncated";
        return false;
    }
    Reader header(bytes.substr(sizeof kMagic, kHeaderBytes - sizeof kMagic));
    const std::uint64_t version = header.Unsigned(4);
    const std::uint64_t bodySize = header.Unsigned(8);
    if (version != kVersion && version != kVersionWhole) {
        problem = "version " + std::to_string(version) + " is not known";
        return false;
    }
    // The size must match exactly, so extra bytes at the end are refused too. The length test
    // above keeps the subtraction from wrapping.
    if (bodySize != bytes.size() - kHeaderBytes - kChecksumBytes) {
        problem = bodySize > bytes.size() ? "truncated" : "wrong length";
        return false;
    }
    const std::size_t checked = bytes.size() - kChecksumBytes;
    // Checked before the body is parsed, so a file with changed bytes is reported as such instead
    // of being read as odd field values.
    if (Reader(bytes.substr(checked)).Unsigned(4) != Crc32(bytes.substr(0, checked))) {
        problem = "checksum does not match";
        return false;
    }
    Reader body(bytes.substr(kHeaderBytes, static_cast<std::size_t>(bodySize)));
    // Filled apart from the caller's image, which is replaced only when everything has held; on
    // failure the caller gets just the problem.
    RecoveryImage read;
    const auto flags = static_cast<std::uint8_t>(body.Unsigned(1));
    read.neverSaved = (flags & kFlagNeverSaved) != 0;
    read.formatStatus = static_cast<std::uint8_t>(body.Unsigned(1));
    read.fileType = static_cast<std::uint8_t>(body.Unsigned(1));
    read.terminator[0] = static_cast<std::uint8_t>(body.Unsigned(1));
    read.terminator[1] = static_cast<std::uint8_t>(body.Unsigned(1));
    read.fixedLineLength = static_cast<std::uint16_t>(body.Unsigned(2));
    read.fileSize = static_cast<std::int64_t>(body.Unsigned(8));
    read.fileTime = static_cast<std::int64_t>(body.Unsigned(8));
    read.writtenAt = static_cast<std::int64_t>(body.Unsigned(8));
    read.cursorLine = static_cast<std::int32_t>(body.Unsigned(4));
    read.cursorColumn = static_cast<std::int32_t>(body.Unsigned(4));
    read.fileName = body.Text();
    std::string format = body.Text();
    if (flags & kFlagFormatLine) {
        read.formatLine = std::move(format);
    }
    const std::uint64_t lineCount = body.Unsigned(4);
    // The count comes from the file, so the loop also watches Failed: a count larger than the body
    // can hold ends at the first line that is not there.
    for (std::uint64_t i = 0; i < lineCount && !body.Failed(); ++i) {
        read.lines.push_back(body.Text());
    }
    const std::uint64_t pieceCount = version == kVersionWhole ? 0 : body.Unsigned(4);
    // The pieces must use every literal line once, name runs of the file in its order, and
    // stand only for a file that has a name.
    std::uint64_t literal = 0;
    std::int64_t fileNext = 1;
    bool piecesHold = pieceCount == 0 || !read.neverSaved;
    for (std::uint64_t i = 0; i < pieceCount && !body.Failed() && piecesHold; ++i) {
        RecoveryPiece piece;
        piece.fileStart = static_cast<std::int32_t>(body.Unsigned(4));
        piece.count = static_cast<std::int32_t>(body.Unsigned(4));
        if (piece.fileStart == 0) {
            piecesHold = piece.count > 0;
            literal += static_cast<std::uint64_t>(piece.count > 0 ? piece.count : 0);
        } else {
            // A count of 0, the rest of the file, is accepted in the last piece only, as nothing
            // could follow it in file order. fileNext is 64 bits wide so that start plus count
            // cannot overflow.
            piecesHold = piece.fileStart >= fileNext && piece.count >= 0 &&
                         (piece.count > 0 || i + 1 == pieceCount);
            fileNext = static_cast<std::int64_t>(piece.fileStart) + piece.count;
        }
        read.pieces.push_back(piece);
    }
    // Bytes left over count as damage too. Without pieces the lines are the whole text, so there
    // is no literal count to compare them with.
    if (body.Failed() || !body.AtEnd() || !piecesHold ||
        (pieceCount != 0 && literal != read.lines.size())) {
        problem = "damaged";
        return false;
    }
    image = std::move(read);
    return true;
}

std::string RecoveryDirectoryFromEnvironment(const std::string& homeDirectory)
{
    const EnvironmentLookup environment = ProcessEnvironment();
    const std::string setting = environment("KOV_RECOVERY");
    // An empty result tells the caller that no recovery directory is to be used; a configuration
    // directory that cannot be determined gives the same.
    if (setting == "0" || setting == "OFF" || setting == "off" || setting == "Off") {
        return {};
    }
    Configuration config;
    config.homeDirectory = homeDirectory;
    if (DetermineConfigurationDirectory(config, environment).stop ||
        config.configurationDirectory.empty()) {
        return {};
    }
    return WithSeparator(config.configurationDirectory + std::string(kRecoverySubdirectory));
}

RecoveryKeeper& Recovery()
{
    static RecoveryKeeper keeper;
    return keeper;
}

void RecoveryKeeper::Start(const std::string& directory, std::int32_t idleTicks,
                           std::int32_t longestTicks)
{
    // A second Start first ends the earlier run, whose files and lock are removed while directory_
    // still names their place.
    Stop();
    directory_ = WithSeparator(directory);
    idleTicks_ = idleTicks;
    longestTicks_ = longestTicks;
    clockOffset_ = 0;
    dirty_ = false;
    told_ = false;
    tracked_.clear();
    if (Enabled()) {
        ChainForwarder();
    }
}

void RecoveryKeeper::Stop()
{
    if (!Enabled()) {
        return;
    }
    // Comes first so that no further notice reaches the keeper while its lists are being emptied.
    UnchainForwarder();
    for (const Kept& kept : kept_) {
        // At a normal end the files have served their purpose and go. After KeepForNextStart they
        // stay while the lock file is still removed below, which is what makes them orphans for
        // the next editor.
        if (!keeping_) {
            (void)FileDelete(FileFor(kept.bufferId));
        }
    }
    keeping_ = false;
    kept_.clear();
    tracked_.clear();
    if (owner_) {
        // Closed before the deletion, because on Windows the open handle is what prevents the file
        // from being deleted.
        if (lockHandle_ >= 0) {
            (void)DosClose(static_cast<DosHandle>(lockHandle_));
            lockHandle_ = -1;
        }
        (void)FileDelete(directory_ + LockName(OwnPid()));
        owner_ = false;
    }
    // Cleared last: the file names and the lock's path above are built from it.
    directory_.clear();
}

std::int32_t RecoveryKeeper::Now() const
{
    return platform::Ticks().Ticks() + clockOffset_;
}

void RecoveryKeeper::NoteChange()
{
    const std::int32_t now = Now();
    // firstChange_ marks the start of a run of changes and lastChange_ its latest one; Poll needs
    // both for its two limits.
    if (!dirty_) {
        firstChange_ = now;
    }
    dirty_ = true;
    lastChange_ = now;
}

std::string RecoveryKeeper::FileFor(std::uint16_t bufferId) const
{
    return directory_ + "KOV" + std::to_string(OwnPid()) + "_" + std::to_string(bufferId) +
           std::string(kRecoveryExtension);
}

void RecoveryKeeper::ToldOnce(const std::string& what)
{
    // One warning is given for each Start, which resets told_, so a directory that stays
    // unwritable does not bring up a message at every attempt.
    if (told_) {
        return;
    }
    told_ = true;
    platform::Messages().ShowWarning("Recovery", what + "; editing goes on without recovery files");
}

// Creates the lock file at the first need, so a session that writes no recovery file leaves none
// behind. It has to exist before the first recovery file does, since OwnerRunning takes a missing
// lock to mean that the owner is gone and another editor could then take the file.
bool RecoveryKeeper::EnsureOwner()
{
    if (owner_) {
        return true;
    }
    // The error is not looked at: if the directory is missing after this, creating the lock file
    // fails and gives the answer.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(directory_), ec);
    const std::string lock = directory_ + LockName(OwnPid());
    DosHandle handle = 0;
    if (DosCreate(lock, handle) != 0) {
        return false;
    }
    const std::string pid = std::to_string(OwnPid()) + "\n";
    std::uint32_t written = 0;
    const int error = DosWrite(handle, pid.data(), static_cast<std::uint32_t>(pid.size()), written);
    (void)DosClose(handle);
    // A lock file that could not be written in full is removed again, so a later call starts from
    // the beginning.
    if (error != 0 || written != pid.size()) {
        (void)FileDelete(lock);
        return false;
    }
    // Held open while the editor runs: on Windows that keeps other editors from deleting it.
    if (DosOpen(lock, kModeRead | kModeDenyWrite, handle) == 0) {
        lockHandle_ = handle;
    }
    owner_ = true;
    return true;
}

bool RecoveryKeeper::WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary file has the same stem in the same directory, as KOV812_3.TMP, so the
    // replacement does not cross volumes and RemoveLeftovers can recognise the file after a crash.
    const std::string temp = path.substr(0, path.size() - kRecoveryExtension.size()) + ".TMP";
    auto block = std::make_unique<BufferedFileBlock<kWriteBlock>>();
    BufferedFile& out = block->File();
    if (BfOpen(temp, kModeCreate | kModeWrite, out, kWriteBlock) != 0) {
        (void)FileDelete(temp);
        return false;
    }
    int error = BfWrite(out, bytes, false);
    // The whole new file is on the disk before it takes the old one's name.
    if (error == 0) {
        error = BfCommit(out);
    }
    // Closed even after a failed write, since the file could not be removed or renamed everywhere
    // while open. The first error is the one that is kept.
    const int closeError = BfClose(out);
    if (error == 0) {
        error = closeError;
    }
    // The old file is replaced only when writing, committing and closing have all succeeded; until
    // then the previous recovery file stays as it was.
    if (error == 0) {
        error = FileReplace(temp, path);
    }
    if (error != 0) {
        (void)FileDelete(temp);
        return false;
    }
    return true;
}

bool RecoveryKeeper::KeepForNextStart()
{
    if (!Enabled()) {
        return false;
    }
    // The order matters: WriteAll calls RemoveStale, which does nothing once keeping_ is set, so
    // files of saved or closed buffers have to go before that.
    const bool written = WriteAll();
    keeping_ = true;
    return written;
}

void RecoveryKeeper::RemoveStale()
{
    if (keeping_) {
        return;
    }
    const std::vector<LiveBuffer> live = LiveBuffers();
    // The index moves on only when the entry stays, as erasing brings the next one to the same
    // place. A file goes when its buffer has been saved or is no longer shown in a window.
    for (std::size_t i = 0; i < kept_.size();) {
        bool stillChanged = false;
        for (const LiveBuffer& l : live) {
            stillChanged =
                stillChanged || (l.buffer->bufferId == kept_[i].bufferId && l.buffer->changed != 0);
        }
        if (stillChanged) {
            ++i;
            continue;
        }
        (void)FileDelete(FileFor(kept_[i].bufferId));
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Buffers that are gone are no longer followed; one that is the same as its file again (after
    // a save) is followed afresh from it.
    for (std::size_t i = 0; i < tracked_.size();) {
        const text::BufferRecord* found = nullptr;
        for (const LiveBuffer& l : live) {
            found = l.buffer->bufferId == tracked_[i].bufferId ? l.buffer : found;
        }
        if (found == nullptr) {
            tracked_.erase(tracked_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // An unchanged buffer equals its file, so its map can start over from one run, which also
        // brings back a map that was given up.
        if (found->changed == 0) {
            Rebase(tracked_[i], *found);
        }
        ++i;
    }
}

RecoveryKeeper::Tracked* RecoveryKeeper::TrackedFor(int window)
{
    if (window <= 0 || !Enabled()) {
        return nullptr;
    }
    const text::BufferRecord* b = text::Buffer(window);
    if (b == nullptr) {
        return nullptr;
    }
    for (Tracked& t : tracked_) {
        if (t.bufferId == b->bufferId) {
            return &t;
        }
    }
    Tracked& t = tracked_.emplace_back();
    t.bufferId = b->bufferId;
    // Only a buffer that equals its file can serve as a base. One that is already changed gets
    // none here and has to wait until it is unchanged again.
    if (b->changed == 0) {
        Rebase(t, *b);
    }
    return &t;
}

void RecoveryKeeper::Rebase(Tracked& t, const text::BufferRecord& b)
{
    // Without a file name there is nothing the pieces could refer to, so a new buffer is kept
    // whole.
    t.mapped = !NeverSaved(b);
    t.baseName = b.fileName;
    t.baseSize = b.fileSize;
    t.baseTime = b.fileTime;
    t.fileLinesRead = b.lineCount;
    t.mappedLines = b.lineCount;
    t.newBytes = 0;
    t.segments.clear();
    // The map starts as a single run of the lines read so far, {1, lineCount}. Lines that are read
    // later join it through CatchUp.
    if (b.lineCount > 0) {
        t.segments.push_back({1, b.lineCount, {}});
    }
}

// Brings the map level with the store before a notice is applied. expectedChange is what the
// notice itself did to lineCount; the rest was read from the file. With 100 mapped lines, one
// inserted and a lineCount of 251, that is 251 - 1 - 100 = 150 lines. False means there is no
// usable map, and the buffer will be kept whole.
bool RecoveryKeeper::CatchUp(Tracked& t, std::int32_t lineCount, std::int32_t expectedChange)
{
    if (!t.mapped) {
        return false;
    }
    // Lines the buffer read from its file as it went are added at its end, without notices.
    const std::int64_t read = static_cast<std::int64_t>(lineCount) - expectedChange - t.mappedLines;
    // A negative number means that lines went without a notice, so the map does not describe the
    // buffer any more. It is dropped until Rebase makes a new one.
    if (read < 0 || t.segments.size() > kMostSegments) {
        t.mapped = false;
        t.segments.clear();
        return false;
    }
    if (read > 0) {
        const auto n = static_cast<std::int32_t>(read);
        // The last run grows when it ends exactly at the last file line read: {1,100} with 150
        // more becomes {1,250}. After new text, or when the file's last lines were deleted, a
        // separate run is started.
        if (!t.segments.empty() && t.segments.back().fileStart != 0 &&
            t.segments.back().fileStart + t.segments.back().count == t.fileLinesRead + 1) {
            t.segments.back().count += n;
        } else {
            t.segments.push_back({t.fileLinesRead + 1, n, {}});
        }
        t.fileLinesRead += n;
        t.mappedLines += n;
    }
    return true;
}

namespace {

// The index of the segment that begins at line n (1-based) of segments, splitting one when n
// falls inside it; segments.size() for the line after the last.
template <typename Segments> std::size_t SplitAt(Segments& segments, std::int32_t n)
{
    std::int32_t first = 1;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::int32_t count = segments[i].count;
        if (n == first) {
            return i;
        }
        if (n < first + count) {
            const std::int32_t k = n - first;
            auto& head = segments[i];
            std::remove_reference_t<decltype(head)> tail;
            // A run of the file continues k lines further on, while new text keeps 0 as its mark
            // and has its lines divided between the two parts.
            tail.fileStart = head.fileStart == 0 ? 0 : head.fileStart + k;
            tail.count = count - k;
            if (head.fileStart == 0) {
                tail.text.assign(std::make_move_iterator(head.text.begin() + k),
                                 std::make_move_iterator(head.text.end()));
                head.text.resize(static_cast<std::size_t>(k));
            }
            // Must be set before the insert, which can move the segments and leave head referring
            // to nothing valid.
            head.count = k;
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(tail));
            return i + 1;
        }
        first += count;
    }
    return segments.size();
}

// Joins neighbours that continue each other: new text beside new text, and runs of the file
// that follow on.
template <typename Segments> void Join(Segments& segments)
{
    // Works in place: out is the number of segments finished so far and never passes i. Replacing
    // a line within five lines of new text first splits them into 2, 1 and 2, which are joined to
    // 5 again here; {1,4} followed by {5,6} becomes {1,10}.
    std::size_t out = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].count == 0) {
            continue;
        }
        if (out > 0) {
            auto& last = segments[out - 1];
            const bool bothNew = last.fileStart == 0 && segments[i].fileStart == 0;
            const bool followOn =
                last.fileStart != 0 && last.fileStart + last.count == segments[i].fileStart;
            if (bothNew || followOn) {
                last.count += segments[i].count;
                last.text.insert(last.text.end(), std::make_move_iterator(segments[i].text.begin()),
                                 std::make_move_iterator(segments[i].text.end()));
                continue;
            }
        }
        // Skips moving a segment onto itself, which could leave its text empty.
        if (out != i) {
            segments[out] = std::move(segments[i]);
        }
        ++out;
    }
    segments.resize(out);
}

} // namespace

// Notes that one line has a new text. The notice comes after the store has changed, and a
// replacement leaves the number of lines alone, hence the 0 for CatchUp. The line is then cut out
// as a segment of its own, turned into new text and joined with its neighbours.
void RecoveryKeeper::LineReplaced(int window, std::int32_t line)
{
    NoteChange();
    Tracked* t = TrackedFor(window);
    if (t == nullptr) {
        return;
    }
    ++t->changes;
    if (!CatchUp(*t, text::Buffer(window)->lineCount, 0)) {
        return;
    }
    // A line outside the map shows that map and buffer have parted, so the map is given up and
    // ImageFor falls back on the whole text.
    if (line < 1 || line > t->mappedLines) {
        t->mapped = false;
        return;
    }
    // The second split, at the following line, inserts behind index i, so i stays right; the
    // reference is taken only after both.
    const std::size_t i = SplitAt(t->segments, line);
    (void)SplitAt(t->segments, line + 1);
    Segment& replaced = t->segments[i];
    // The line was just put: the store finds it at once.
    const std::string text = text::GetLineText(text::LineNumber(line), window);
    // A line that was new text already is counted once: its old size comes off before the new one
    // is added. The minimum keeps the unsigned total from wrapping below 0.
    if (replaced.fileStart == 0 && !replaced.text.empty()) {
        t->newBytes -= std::min(t->newBytes, replaced.text[0].size());
    }
    t->newBytes += text.size();
    replaced.fileStart = 0;
    replaced.text.assign(1, text);
    Join(t->segments);
    if (t->newBytes > kMostNewBytes) {
        t->mapped = false;
        t->segments.clear();
    }
}

// Adds count empty lines of new text before line first. The store's lineCount includes them
// already, so CatchUp is told to expect count more; each text arrives later through LineReplaced.
void RecoveryKeeper::LinesInserted(int window, std::int32_t first, std::int32_t count)
{
    NoteChange();
    Tracked* t = TrackedFor(window);
    if (t == nullptr) {
        return;
    }
    ++t->changes;
    if (!CatchUp(*t, text::Buffer(window)->lineCount, count)) {
        return;
    }
    // One past the last line is allowed here, for lines added at the end; SplitAt then returns the
    // number of segments and the insert appends.
    if (first < 1 || first > t->mappedLines + 1) {
        t->mapped = false;
        return;
    }
    const std::size_t i = SplitAt(t->segments, first);
    // New lines are empty until they are put.
    t->segments.insert(
        t->segments.begin() + static_cast<std::ptrdiff_t>(i),
        Segment{0, count, std::vector<std::string>(static_cast<std::size_t>(count))});
    t->mappedLines += count;
    Join(t->segments);
}

// Takes count lines out of the map from line first on. CatchUp is given -count: with 100 mapped
// lines, 3 deleted and a lineCount of 97, 97 + 3 - 100 = 0 lines were read in between.
void RecoveryKeeper::LinesDeleted(int window, std::int32_t first, std::int32_t count)
{
    NoteChange();
    Tracked* t = TrackedFor(window);
    if (t == nullptr) {
        return;
    }
    ++t->changes;
    if (!CatchUp(*t, text::Buffer(window)->lineCount, -count)) {
        return;
    }
    if (first < 1 || static_cast<std::int64_t>(first) + count - 1 > t->mappedLines) {
        t->mapped = false;
        return;
    }
    const std::size_t i = SplitAt(t->segments, first);
    // The second split lies at or after the first and so leaves i valid; the segments from i up to
    // j are then exactly the deleted lines.
    const std::size_t j = SplitAt(t->segments, first + count);
    for (std::size_t k = i; k < j; ++k) {
        // Runs of the file hold no text, so only the size of deleted new text is taken off.
        for (const std::string& gone : t->segments[k].text) {
            t->newBytes -= std::min(t->newBytes, gone.size());
        }
    }
    t->segments.erase(t->segments.begin() + static_cast<std::ptrdiff_t>(i),
                      t->segments.begin() + static_cast<std::ptrdiff_t>(j));
    t->mappedLines -= count;
    Join(t->segments);
}

void RecoveryKeeper::Touched(int window)
{
    // Raising changes makes WriteAll see the buffer as different from its last recovery file and
    // write it again.
    NoteChange();
    if (Tracked* t = TrackedFor(window)) {
        ++t->changes;
    }
}

void RecoveryKeeper::Repainted(int window)
{
    NoteChange();
    Tracked* t = TrackedFor(window);
    if (t == nullptr) {
        return;
    }
    ++t->changes;
    const text::BufferRecord& b = *text::Buffer(window);
    // After a repaint an unchanged buffer is in step with its file, so that file becomes the new
    // base of the map.
    if (b.changed == 0) {
        Rebase(*t, b);
    }
}

RecoveryImage RecoveryKeeper::ImageFor(int window, Tracked* t)
{
    const text::BufferRecord& b = *text::Buffer(window);
    // Pieces are used only while the file they refer to is the one the map was made from, by name,
    // size and time, and only from wholeTextLimit_ bytes on; smaller files are kept whole.
    const bool sameFile = t != nullptr && t->mapped && !NeverSaved(b) &&
                          b.fileSize >= wholeTextLimit_ && b.fileName == t->baseName &&
                          b.fileSize == t->baseSize && b.fileTime == t->baseTime;
    // Lines may have been read since the last notice, so the map is brought up to date with an
    // expected change of 0 before its segments are written out.
    if (!sameFile || !CatchUp(*t, b.lineCount, 0)) {
        return ImageOf(window, b);
    }
    RecoveryImage image = ImageHead(window, b);
    // Literal lines are appended in the order of their pieces, which is how RebuildFromFile uses
    // them up, and their number has to match the pieces for DecodeRecovery to accept the file.
    for (const Segment& segment : t->segments) {
        image.pieces.push_back({segment.fileStart, segment.count});
        image.lines.insert(image.lines.end(), segment.text.begin(), segment.text.end());
    }
    // The lines not yet read are the rest of the file.
    if (b.eofInMemory == 0) {
        // With 250 file lines read this is {251, 0}. It has to be the last piece, since the
        // decoder accepts a count of 0 nowhere else.
        image.pieces.push_back({t->fileLinesRead + 1, 0});
    }
    return image;
}

// Writes a recovery file for each changed buffer that differs from its last one. False means that
// at least one could not be written; Poll then arranges another attempt.
bool RecoveryKeeper::WriteAll()
{
    if (!Enabled()) {
        return true;
    }
    RemoveStale();
    bool ok = true;
    for (const LiveBuffer& l : LiveBuffers()) {
        if (l.buffer->changed == 0) {
            continue;
        }
        Tracked* t = TrackedFor(l.window);
        const text::WindowRecord* w = text::Window(l.window);
        if (t == nullptr || w == nullptr) {
            continue;
        }
        Kept* kept = nullptr;
        for (Kept& k : kept_) {
            kept = k.bufferId == l.buffer->bufferId ? &k : kept;
        }
        // Only a buffer changed since its file was written (text or cursor) is written again.
        const Kept now{l.buffer->bufferId, t->changes, w->cursorLine.value, w->cursorColumn.value};
        if (kept != nullptr && kept->changes == now.changes && kept->cursorLine == now.cursorLine &&
            kept->cursorColumn == now.cursorColumn) {
            continue;
        }
        // Without the lock no file may be written, so the loop ends here, while a single file that
        // fails further down does not keep the other buffers from being written.
        if (!EnsureOwner()) {
            ToldOnce("Recovery files cannot be written in " + directory_);
            ok = false;
            break;
        }
        if (!WriteFile(FileFor(l.buffer->bufferId), EncodeRecovery(ImageFor(l.window, t)))) {
            ToldOnce("The recovery file of " +
                     (NeverSaved(*l.buffer) ? std::string("a new buffer") : l.buffer->fileName) +
                     " cannot be written in " + directory_);
            ok = false;
            continue;
        }
        // Noted only after the write has succeeded, so a buffer whose write failed still looks
        // different and is tried at the next call.
        if (kept == nullptr) {
            kept_.push_back(now);
        } else {
            *kept = now;
        }
    }
    return ok;
}

// Meant to be called again and again while the editor runs. It puts the forwarder back in front if
// needed, drops files that have lost their purpose and writes when the idle rule allows it.
void RecoveryKeeper::Poll()
{
    if (!Enabled()) {
        return;
    }
    if (!ChainForwarder()) {
        // Notices went elsewhere for a while: every buffer counts as changed and is kept whole
        // until it is the same as its file again.
        for (Tracked& t : tracked_) {
            ++t.changes;
            t.mapped = false;
            t.segments.clear();
        }
    }
    // Done even when nothing is waiting to be written, so the file of a saved or closed buffer
    // goes at the next call.
    RemoveStale();
    if (!dirty_) {
        return;
    }
    const std::int32_t now = Now();
    // Waits for a pause of idleTicks_, but no more than longestTicks_ from the first change. With
    // 50 and 1000, a pause of 50 ticks writes at once, and someone typing without a pause is still
    // covered after 1000.
    if (now - lastChange_ < idleTicks_ && now - firstChange_ < longestTicks_) {
        return;
    }
    dirty_ = false;
    if (!WriteAll()) {
        // Tried again after the longest interval, not at every message.
        dirty_ = true;
        // Puts lastChange_ ahead of the clock so that the idle test cannot pass early. Without new
        // changes the next attempt comes when longestTicks_ have gone by since now.
        firstChange_ = now;
        lastChange_ = now + longestTicks_;
    }
}

// Lists the recovery files whose owner no longer runs. Names of another form and this process's
// own files are left out, and a directory that is missing or cannot be read ends the walk through
// the error code instead of an exception.
std::vector<OrphanFile> RecoveryKeeper::Orphans() const
{
    std::vector<OrphanFile> orphans;
    if (!Enabled()) {
        return orphans;
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::filesystem::path(directory_), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        int pid = 0;
        int id = 0;
        if (!ParseName(name, kRecoveryExtension, pid, id) || pid == OwnPid() ||
            OwnerRunning(directory_, pid)) {
            continue;
        }
        orphans.push_back({directory_ + name, pid});
    }
    return orphans;
}

int RecoveryKeeper::RecoverOrphans()
{
    int recovered = 0;
    // The list is complete before the first file is renamed, so taking files over does not disturb
    // the directory walk.
    for (const OrphanFile& orphan : Orphans()) {
        const RecoverResult result = RecoverOrphan(orphan.path);
        // Stopped means no lock file or no window could be had, which would hit the next file as
        // well; a skipped file does not end the loop.
        if (result == RecoverResult::Stopped) {
            break;
        }
        recovered += result == RecoverResult::Recovered ? 1 : 0;
    }
    RemoveLeftovers();
    return recovered;
}

std::vector<OrphanSummary> RecoveryKeeper::SummarizeOrphans() const
{
    std::vector<OrphanSummary> summaries;
    for (const OrphanFile& orphan : Orphans()) {
        // The entry is added before the file is opened, so an unreadable or damaged file is listed
        // too, with the reason in problem.
        OrphanSummary& summary = summaries.emplace_back();
        summary.path = orphan.path;
        std::string bytes;
        RecoveryImage image;
        if (!ReadWhole(orphan.path, bytes)) {
            summary.problem = "cannot be read";
            continue;
        }
        summary.bytes = bytes.size();
        if (!DecodeRecovery(bytes, image, summary.problem)) {
            continue;
        }
        summary.shownName = image.neverSaved ? std::string("(new buffer)") : image.fileName;
        summary.writtenAt = image.writtenAt;
        // These are the literal lines. For a file that holds the whole text the number is that of
        // all its lines, changed or not.
        summary.changedLines = image.lines.size();
    }
    return summaries;
}

bool RecoveryKeeper::DiscardOrphan(const std::string& path)
{
    // The path is deleted only if it is in a fresh list of orphans, so a file of an editor still
    // running, or some other path, is refused.
    for (const OrphanFile& orphan : Orphans()) {
        if (orphan.path == path) {
            return FileDelete(path) == 0;
        }
    }
    return false;
}

// Turns one orphaned file into a changed buffer in a new window. The text is built before the file
// is renamed to this process's name, so a failure up to that point leaves the orphan where it was,
// and the window made for it is deleted again.
RecoveryKeeper::RecoverResult RecoveryKeeper::RecoverOrphan(const std::string& path)
{
    platform::MessageService& messages = platform::Messages();
    const std::string name = std::filesystem::path(path).filename().string();
    std::string bytes;
    RecoveryImage image;
    std::string problem;
    if (!ReadWhole(path, bytes)) {
        messages.ShowWarning("Recovery", name + ": cannot be read; skipped");
        return RecoverResult::Skipped;
    }
    if (!DecodeRecovery(bytes, image, problem)) {
        messages.ShowWarning("Recovery", name + ": " + problem + "; skipped");
        return RecoverResult::Skipped;
    }
    // The lock has to exist before the file gets this process's pid in its name, or another editor
    // would see it as orphaned again.
    if (!EnsureOwner()) {
        ToldOnce("Recovery files cannot be written in " + directory_);
        return RecoverResult::Stopped;
    }
    if (!text::NewWindow()) {
        messages.ShowWarning("Recovery", name + ": no window for it; left for later");
        return RecoverResult::Stopped;
    }
    text::BufferRecord& b = *text::Windows().currentBuffer;
    const int window = text::Windows().currentNumber;
    // No pieces means that the image holds the whole text, so its lines are put one after another
    // and the file on disk is not needed.
    if (image.pieces.empty()) {
        CopyTextForm(image, b);
        for (std::size_t i = 0; i < image.lines.size(); ++i) {
            (void)text::PutLine(image.lines[i], text::LineNumber(static_cast<std::int32_t>(i + 1)),
                                window, false);
        }
    } else if (!RebuildFromFile(image, window, problem)) {
        messages.ShowWarning("Recovery", name + ": " + problem + "; left for later");
        text::DeleteWindow();
        return RecoverResult::Skipped;
    }
    // Taken over under this process's name in one step: another editor recovering at the
    // same moment cannot take it too.
    if (FileRename(path, FileFor(b.bufferId)) != 0) {
        // The file could not be renamed, as when another editor took it first; the window goes so
        // that the same text is not restored twice.
        text::DeleteWindow();
        return RecoverResult::Skipped;
    }
    if (!image.neverSaved) {
        // The text is all in memory: the file on disk is not written until the user saves.
        b.fileName = image.fileName;
        b.sourceName = image.fileName;
        b.fileSize = image.fileSize;
        b.fileTime = image.fileTime;
    }
    // Says that nothing more is to be read, so the store does not add lines of the file on disk to
    // the recovered text.
    b.eofInMemory = 1;
    // Without this the buffer would pass for saved, and the next RemoveStale would delete the
    // recovery file just taken over.
    b.changed = 1;
    text::WindowRecord& w = *text::Windows().current;
    w.cursorLine = text::LineNumber(image.cursorLine);
    w.cursorColumn = text::Column(image.cursorColumn);
    // On screen, the window is shown as the macros show theirs.
    if (platform::HasWindowSystem()) {
        platform::Frame().ShowDocumentWindow(window);
    }
    // Written again at the next idle point, under this process's name.
    kept_.push_back({b.bufferId, ~std::uint64_t{0}, 0, 0});
    // The entry above lets RemoveStale and Stop find the file, and its all-ones change count
    // differs from the one in Tracked, so WriteAll does not skip the buffer.
    dirty_ = true;
    const std::string shown = image.neverSaved ? std::string("new buffer") : image.fileName;
    messages.ShowStatus("Recovered " + shown + " (" + std::to_string(b.lineCount) + " lines)");
    if (!image.neverSaved) {
        std::int64_t size = 0;
        std::int64_t time = 0;
        // Only a warning: a text rebuilt from pieces has passed this comparison in
        // RebuildFromFile, and one kept whole does not depend on the file on disk.
        const bool present =
            text::FileGetSize(image.fileName, size) == 0 && FileGetTime(image.fileName, time) == 0;
        if (!present || size != image.fileSize || time != image.fileTime) {
            messages.ShowWarning("Recovery", image.fileName +
                                                 (present ? " changed on disk" : " is gone") +
                                                 " since; the recovered text is kept");
        }
    }
    return RecoverResult::Recovered;
}

void RecoveryKeeper::RemoveLeftovers()
{
    // Writes left halfway and lock files of editors that are gone.
    std::vector<std::string> leftovers;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::filesystem::path(directory_), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        int pid = 0;
        int id = 0;
        const bool temp = ParseName(name, ".TMP", pid, id);
        // More than 7 characters leaves at least one between "KOV" and ".LCK": "KOV812.LCK" has
        // 10, so 3 are taken from position 3, giving 812.
        if (!temp && name.size() > 7 && name.compare(0, 3, "KOV") == 0 &&
            name.compare(name.size() - 4, 4, ".LCK") == 0) {
            pid = std::atoi(name.substr(3, name.size() - 7).c_str());
        } else if (!temp) {
            continue;
        }
        // A pid of 0 comes from a name without a usable number and is left alone, as are this
        // process's own files and those of editors still running.
        if (pid != 0 && pid != OwnPid() && !OwnerRunning(directory_, pid)) {
            // Collected first and deleted after the walk, since a directory iterator does not
            // promise what it shows when entries vanish under it.
            leftovers.push_back(directory_ + name);
        }
    }
    for (const std::string& path : leftovers) {
        (void)FileDelete(path);
    }
}

} // namespace kov::shell
