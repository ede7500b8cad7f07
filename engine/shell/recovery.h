// Recovery files: for every buffer with unsaved changes, a copy of its text and file state in
// the recovery directory (for a large file only the lines that differ from the file on disk),
// written when the editor has been idle a moment after a change and at least every half minute
// while changes go on, so that a crash, a kill or a power cut loses at most the last moments of
// typing. A later editor finds the files whose owner is gone and opens their buffers again.
//
// Files of one editor process are named "KOV<pid>_<buffer id>.REC"; the lock file
// "KOV<pid>.LCK" says the process is running, so that two editors never take or delete each
// other's files. Each file is written under "KOV<pid>_<buffer id>.TMP", committed to the disk
// and renamed over the previous one, so a recovery file is always whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::text {
struct BufferRecord;
}

namespace kov::shell {

inline constexpr std::string_view kRecoveryExtension = ".REC";
// The subdirectory of the configuration directory that holds the recovery files.
inline constexpr std::string_view kRecoverySubdirectory = "RECOVER";
// About 2 s and 30 s in ticks of 55 ms.
inline constexpr std::int32_t kRecoveryIdleTicks = 36;
inline constexpr std::int32_t kRecoveryLongestTicks = 545;

// Files at least this large are kept as the lines that differ from the file on disk and runs of
// the file's own lines, not as their whole text.
inline constexpr std::int64_t kRecoveryWholeTextLimit = 1 << 20;

// A run of the result text: count lines of the file on disk from line fileStart on (count 0:
// from there to the end of the file), or with fileStart 0 the next count literal lines.
struct RecoveryPiece
{
    std::int32_t fileStart = 0;
    std::int32_t count = 0;
};

// What a recovery file holds: enough to rebuild the buffer exactly.
struct RecoveryImage
{
    bool neverSaved = false;
    std::string fileName;
    std::int64_t fileSize = 0; // of the file on disk when it was loaded or saved
    std::int64_t fileTime = 0;
    std::int64_t writtenAt = 0; // seconds since 1970 when the recovery file was written
    std::uint8_t fileType = 0;
    std::uint8_t terminator[2] = {13, 10};
    std::uint16_t fixedLineLength = 0;
    std::optional<std::string> formatLine;
    std::uint8_t formatStatus = 0;
    std::int32_t cursorLine = 1;
    std::int32_t cursorColumn = 1;
    std::vector<std::string> lines; // in the in-editing form
    // Empty: lines is the whole text. Otherwise the text is these pieces in order, the literal
    // ones taking their lines from lines, the others from the file on disk, which must still
    // have the size and time recorded.
    std::vector<RecoveryPiece> pieces;
};

// The bytes of a recovery file: magic, version, body length, the body and a CRC-32 of all
// that precedes it.
std::string EncodeRecovery(const RecoveryImage& image);
// False with the reason in problem when bytes are not a whole recovery file of this version.
bool DecodeRecovery(std::string_view bytes, RecoveryImage& image, std::string& problem);

// The recovery directory for the run: the configuration directory (KOV_CFG_DIR, KOV_USERS_DIR
// and KOV_ID, else homeDirectory) with the "RECOVER" subdirectory; empty when KOV_RECOVERY is
// "OFF" or "0", which turns recovery off.
std::string RecoveryDirectoryFromEnvironment(const std::string& homeDirectory);

// A recovery file no running editor owns.
struct OrphanFile
{
    std::string path;
    int ownerPid = 0;
};

// What the start-up list shows of an orphan: its file (or "(new buffer)"), when it was written,
// its size and changed lines, or why it cannot be recovered.
struct OrphanSummary
{
    std::string path;
    std::string shownName;
    std::int64_t writtenAt = 0;
    std::uint64_t bytes = 0;
    std::size_t changedLines = 0;
    std::string problem; // empty for a good file
};

class RecoveryKeeper
{
public:
    // Starts keeping recovery files in directory (with or without a trailing separator); empty
    // turns recovery off. Nothing is created until a buffer first needs a file.
    void Start(const std::string& directory, std::int32_t idleTicks = kRecoveryIdleTicks,
               std::int32_t longestTicks = kRecoveryLongestTicks);
    // The clean end: removes this process's recovery files (unless they are kept for the next
    // start) and its lock file.
    void Stop();
    // Closing with unsaved buffers that are to come back next time: every changed buffer's
    // file is written now, and from here on neither closing buffers nor the clean end removes
    // any; the next start finds them as an ended editor's. False when a write failed.
    bool KeepForNextStart();
    bool Keeping() const { return keeping_; }
    bool Enabled() const { return !directory_.empty(); }
    const std::string& Directory() const { return directory_; }

    // The idle work: removes the files of buffers saved or closed and, by the idle rule, writes
    // those of changed buffers.
    void Poll();
    // Moves this keeper's clock on by the idle delay, for scripted sessions that stand for a
    // pause of the user.
    void SkipIdleDelay() { clockOffset_ += idleTicks_; }
    // Writes every changed buffer's file whose text differs from the one on disk; false when a
    // write failed.
    bool WriteAll();

    // Recovery files in the directory whose owner is not running.
    std::vector<OrphanFile> Orphans() const;
    // Takes over every orphan: each good one opens in a new window, marked changed, and is then
    // this process's; a damaged one is reported and left. Reports go to the message service.
    // The number recovered.
    int RecoverOrphans();

    // The orphans one by one, for a list the user chooses from.
    std::vector<OrphanSummary> SummarizeOrphans() const;
    enum class RecoverResult
    {
        Recovered,
        Skipped, // reported and left
        Stopped  // nothing more can be recovered in this run
    };
    RecoverResult RecoverOrphan(const std::string& path);
    // Deletes a recovery file whose owner is gone; false for any other file.
    bool DiscardOrphan(const std::string& path);
    // Removes writes left halfway and lock files of editors that are gone.
    void RemoveLeftovers();

    // Buffers whose file is at least this large keep only what differs from the file on disk.
    void SetWholeTextLimit(std::int64_t bytes) { wholeTextLimit_ = bytes; }

    // The recovery file of this process for a buffer id.
    std::string FileFor(std::uint16_t bufferId) const;

    // A change, or what may have made one (a key, a macro run): the engine's key and macro
    // paths note it, so that the idle rule runs. Which buffers are written again is told by
    // the change notices of the text store, which count each buffer's changes.
    void NoteChange();

    // The text store's notices for the buffer shown in window: a line's text replaced, lines
    // inserted or deleted, something else changed, the window painted whole (after a load or
    // a save among others).
    void LineReplaced(int window, std::int32_t line);
    void LinesInserted(int window, std::int32_t first, std::int32_t count);
    void LinesDeleted(int window, std::int32_t first, std::int32_t count);
    void Touched(int window);
    void Repainted(int window);

private:
    // A run of a buffer's lines: count lines of its file from fileStart on, or new text
    // (fileStart 0) kept here as it was put, so that writing it needs no walk to its lines.
    struct Segment
    {
        std::int32_t fileStart = 0;
        std::int32_t count = 0;
        std::vector<std::string> text;
    };
    // What the keeper follows of each buffer: a count of its changes and, from the last time it
    // was the same as its file, which of its lines are the file's and which are new.
    struct Tracked
    {
        std::uint16_t bufferId = 0;
        std::uint64_t changes = 0;
        bool mapped = false; // the segments hold; otherwise the whole text is kept
        std::string baseName;
        std::int64_t baseSize = 0;
        std::int64_t baseTime = 0;
        std::int32_t fileLinesRead = 0; // lines the buffer has read from its file
        std::int32_t mappedLines = 0;   // lines the segments cover
        std::size_t newBytes = 0;       // of the new text the segments hold
        std::vector<Segment> segments;
    };
    struct Kept
    {
        std::uint16_t bufferId = 0;
        std::uint64_t changes = 0; // the count of changes when it was written
        std::int32_t cursorLine = 0;
        std::int32_t cursorColumn = 0;
    };

    Tracked* TrackedFor(int window);
    // Starts following the buffer afresh as the same as its file.
    static void Rebase(Tracked& t, const text::BufferRecord& b);
    // Counts lines the buffer read from its file since the last notice; false (and the map is
    // given up) when the buffer has fewer lines than the map can explain.
    static bool CatchUp(Tracked& t, std::int32_t lineCount, std::int32_t expectedChange);
    RecoveryImage ImageFor(int window, Tracked* t);

    std::int32_t Now() const;
    bool EnsureOwner();
    bool WriteFile(const std::string& path, const std::string& bytes);
    void RemoveStale();
    void ToldOnce(const std::string& what);

    std::string directory_;
    std::int32_t idleTicks_ = kRecoveryIdleTicks;
    std::int32_t longestTicks_ = kRecoveryLongestTicks;
    std::int32_t clockOffset_ = 0;
    bool dirty_ = false;
    std::int32_t firstChange_ = 0;
    std::int32_t lastChange_ = 0;
    bool owner_ = false;
    bool told_ = false;
    bool keeping_ = false;
    std::int64_t lockHandle_ = -1;
    std::int64_t wholeTextLimit_ = kRecoveryWholeTextLimit;
    std::vector<Kept> kept_;
    std::vector<Tracked> tracked_;
};

// The keeper of the engine.
RecoveryKeeper& Recovery();

} // namespace kov::shell
