// File-system services: case-insensitive path resolution, existence and attributes, delete,
// rename, unique temporary files, environment values and copying with date and attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

// DOS file attribute bits.
inline constexpr std::uint16_t kAttrReadOnly = 0x01;
inline constexpr std::uint16_t kAttrHidden = 0x02;
inline constexpr std::uint16_t kAttrSystem = 0x04;
inline constexpr std::uint16_t kAttrVolume = 0x08;
inline constexpr std::uint16_t kAttrDirectory = 0x10;
inline constexpr std::uint16_t kAttrArchive = 0x20;

// The name to hand to the system for opening path. When path exists as written, or the file
// system ignores case (Windows), it is returned unchanged. Otherwise each component is matched
// against its directory ignoring ASCII case (an exact match is preferred, else the smallest
// name). A last component without a match is kept as written behind its resolved directories,
// so that the open reports "file not found"; when a directory has no match the path is returned
// unchanged ("path not found").
std::string ResolveExistingPath(std::string_view path);
// The name to hand to the system for creating path: the directories are resolved as above,
// and the last component is matched ignoring case against an existing file (which is then the
// one replaced), or kept as written.
std::string ResolveForCreate(std::string_view path);

// 0 nothing there, 1 a file, 2 a directory.
int FileExists(std::string_view path);
// True when path names an ordinary file: not a directory, device, pipe or socket, which an
// open for reading may wait on for ever.
bool FileIsRegular(std::string_view path);
// Reads the DOS attributes of path into attributes; 0 or a DOS error. An empty path does
// nothing and returns 0 with attributes 0. On Linux: read-only when the owner cannot write,
// directory, archive for other files, hidden for names starting with a dot.
int FileGetAttributes(std::string_view path, std::uint16_t& attributes);
// Sets the DOS attributes; on Linux only read-only is kept (the owner's write permission).
// An empty path does nothing and returns 0.
int FileSetAttributes(std::string_view path, std::uint16_t attributes);
// Deletes a file; 0 or a DOS error.
int FileDelete(std::string_view path);
// Renames (or moves within a volume) a file; fails with 5 when newPath exists.
int FileRename(std::string_view oldPath, std::string_view newPath);
// Renames oldPath to newPath within a volume, replacing an existing newPath in one step: at
// every instant the name holds either the old or the new file. On Linux the directory entry is
// committed to the disk as well. 0 or a DOS error.
int FileReplace(std::string_view oldPath, std::string_view newPath);
// Gives the existing file the second name newPath (a hard link); 0 or a DOS error (5 where the
// file system has no links, 17 across volumes).
int FileLink(std::string_view existing, std::string_view newPath);

// The last-write time of a file as seconds since 1970 (UTC); 0 or a DOS error.
int FileGetTime(std::string_view path, std::int64_t& seconds);
int FileSetTime(std::string_view path, std::int64_t seconds);

// Creates a new, uniquely named empty file in directory (empty = current directory), closes
// it and returns its full name in fullName; 0 or a DOS error. The name is prefix followed by
// eight hexadecimal digits and then extension (both may be empty).
int CreateUniqueFile(std::string_view directory, std::string& fullName,
                     std::string_view prefix = {}, std::string_view extension = {});
// The directory part of path, expanded; fails with 3 for a network path (two separators in a
// row) and for a directory longer than 128 characters; otherwise creates a uniquely named file
// there (left in place), and returns its full name. 0 or a DOS error.
int DirectoryUsable(std::string_view path, std::string& resultName);

// The current directory with a trailing separator; empty when it cannot be read.
std::string CurrentDirectory();

// Copies source to destination through the given buffer, keeping the source's date, time and
// attributes; with append set, adds to the end of an existing destination. 2 when a name is
// empty, 241 on a short write, otherwise 0 or a DOS error.
int FileCopy(std::string_view source, std::string_view destination, void* buffer,
             std::size_t bufferSize, bool append);

} // namespace kov
