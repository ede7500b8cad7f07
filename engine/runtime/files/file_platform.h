// The operating-system calls behind the file, directory and program built-ins: directory
// listing, current directory, making directories, free disk space and starting programs, each
// reporting DOS error numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::runtime::files {

// One directory entry as a DOS search reports it.
struct DirectoryEntry
{
    std::string name;
    std::uint16_t attributes = 0; // DOS attribute bits
    std::uint64_t size = 0;
    std::int64_t modified = 0; // last write, seconds since 1970 (UTC)
};

// Lists the entries of directory (empty = the current directory), "." and ".." included where
// the system has them, in no particular order. 0, or a DOS error (3 for a missing directory).
int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>& entries);

// Makes path the current directory; 0 or a DOS error (3 when it does not exist).
int ChangeDirectory(std::string_view path);

// Makes a new directory; 0 or a DOS error (5 when something of that name exists, 3 when the
// directory above it does not).
int MakeDirectory(std::string_view path);

// Bytes free for the caller on drive (0 the current drive, 1 A:, 2 B:, ...); false when there
// is no such drive. On systems without drive letters only drive 0 exists.
bool DiskFreeBytes(int drive, std::uint64_t& bytes);

// Starts the program named by the first word of commandLine with the words after it as its
// arguments (double quotes group words), without a command interpreter and without waiting.
// show is the window state asked for on Windows. 0, or a DOS error (2 when there is no such
// program).
int StartProgram(std::string_view commandLine, int show);

} // namespace kov::runtime::files
