// Saving buffers: the temporary file in the target directory, backups, and putting the new
// file in place without ever losing the old one; and COPY_FILE.
#pragma once

#include <string_view>

namespace kov::text {

// The name used for the temporary file when no unique one can be made, and the start of the
// unique names (followed by eight hexadecimal digits and ".TMP").
inline constexpr const char* kSaveTempName = "!!KO!!.TMP";
inline constexpr const char* kSaveTempPrefix = "!!KO!!";
inline constexpr const char* kBackupExtension = ".BAK";

// Writes the current buffer to its file name. False with ERROR_LEVEL set when it could not be
// saved; the file on disk is then as it was. A buffer without a file name ("?No-File?") is not
// saved: ERROR_LEVEL 2.
bool SaveFile();

// COPY_FILE: copies from to to (appending when append is set) keeping date, time and
// attributes; 0 or an error code (2 empty name, 241 short write, -1 no buffer).
int CopyFile(std::string_view from, std::string_view to, bool append);

} // namespace kov::text
