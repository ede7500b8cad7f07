// Recovery files: for every buffer with unsaved changes, a whole copy of its text and file state
// in the recovery directory, written when the editor has been idle a moment after a change and
// at least every half minute while changes go on, so that a crash, a kill or a power cut loses
// at most the last moments of typing. A later editor finds the files whose owner is gone and
// opens their buffers again.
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

namespace kov::shell {

inline constexpr std::string_view kRecoveryExtension = ".REC";
// The subdirectory of the configuration directory that holds the recovery files.
inline constexpr std::string_view kRecoverySubdirectory = "RECOVER";
// About 2 s and 30 s in ticks of 55 ms.
inline constexpr std::int32_t kRecoveryIdleTicks = 36;
inline constexpr std::int32_t kRecoveryLongestTicks = 545;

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

class RecoveryKeeper
{
public:
    // Starts keeping recovery files in directory (with or without a trailing separator); empty
    // turns recovery off. Nothing is created until a buffer first needs a file.
    void Start(const std::string& directory, std::int32_t idleTicks = kRecoveryIdleTicks,
               std::int32_t longestTicks = kRecoveryLongestTicks);
    // The clean end: removes this process's recovery files and its lock file.
    void Stop();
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

    // The recovery file of this process for a buffer id.
    std::string FileFor(std::uint16_t bufferId) const;

    // A change, or what may have made one (a key, a macro run): the change observer chain and
    // the engine's key and macro paths note it. Only a buffer whose text differs from its file
    // is written again at the next idle point.
    void NoteChange();

private:
    struct Kept
    {
        std::uint16_t bufferId = 0;
        std::uint32_t checksum = 0; // of the bytes last written
    };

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
    std::int64_t lockHandle_ = -1;
    std::vector<Kept> kept_;
};

// The keeper of the engine.
RecoveryKeeper& Recovery();

} // namespace kov::shell
