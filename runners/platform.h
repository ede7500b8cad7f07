// Operating-system services of the command runners; posix/ and win32/ implement them.
#pragma once

#include "runners/command_text.h"

#include <cstdint>
#include <string>

namespace kov::runners {

// A file descriptor (POSIX) or a HANDLE (Win32), held in a portable type.
using OsHandle = std::intptr_t;
inline constexpr OsHandle kNoHandle = -1;

// The files that receive a child's standard output and standard error.
struct ChildOutputs
{
    OsHandle out = kNoHandle; // kNoHandle: the child writes to the runner's own output
    OsHandle err = kNoHandle; // kNoHandle: the child writes to the runner's own error
    bool errIsOut = false;    // standard error goes into the standard output file
};

// Creates (or truncates) the file name for a child's output; false with failure set.
bool CreateChildOutput(const std::string& name, OsHandle& handle, std::string& failure);
// Closes the files in outputs.
void CloseChildOutputs(ChildOutputs& outputs);

// How a child ended.
struct ChildExit
{
    bool started = false; // false: it could not be started, failure says why
    int status = 0;       // its exit status
    int signal = 0;       // the signal that ended it, 0 for a normal end
    std::string failure;
};

// Starts the program named by parts.program exactly as written (no search path, no extension
// added) with the parameters, its output sent to outputs, and waits for its end. With echo,
// whatever goes into an output file is also copied to the runner's own output or error.
ChildExit RunChild(const CommandParts& parts, const ChildOutputs& outputs, bool echo);

// The current directory; empty when it cannot be read.
std::string CurrentDirectory();
// Changes the current directory (and drive, where paths name one); false with failure set.
bool ChangeDirectory(const std::string& path, std::string& failure);
// True for a character that ends the directory part of a path.
bool IsPathSeparator(char c);

// Makes the usual ways of stopping a console program (interrupt, terminate, hang-up, closing
// the console) request an abort instead of ending the runner on the spot.
void InstallAbortHandlers();
// True once an abort has been requested by a signal or by the abort key.
bool AbortRequested();
// Starts and stops watching the keyboard for the abort key (Alt+X) while waiting. Without a
// keyboard (input is not a terminal or console) nothing is watched.
void StartKeyboardWatch();
void StopKeyboardWatch();
// Sleeps for up to milliseconds, returning early when a key arrives; true when an abort has
// been requested. Never spins: without a keyboard it simply sleeps.
bool WaitForAbort(int milliseconds);

} // namespace kov::runners
