// The window table: windows 0..128, the current window and buffer, and the operations that
// create, delete, link and select windows.
#pragma once

#include "engine/text/buffer_record.h"
#include "engine/text/window_record.h"

#include <array>
#include <cstdint>

namespace kov::text {

inline constexpr int kMaxWindows = 128;
// The source and file name of the scratch buffer of window 0.
inline constexpr const char* kScratchBufferName = "!KOBUFF!.TMP";

// Engine-wide window state.
struct WindowTable
{
    // Entry i is window number i; entry 0 (the scratch window) always exists once initialised.
    std::array<WindowRecord*, kMaxWindows + 1> windows{};
    std::uint8_t count = 0; // windows 1..count are in use
    std::uint8_t currentNumber = 0;
    WindowRecord* current = nullptr;
    BufferRecord* currentBuffer = nullptr; // always current->buffer
    std::uint16_t windowIdCounter = 0;
    std::uint16_t bufferIdCounter = 0;
};

// The one window table.
WindowTable& Windows();

// The record of window number n, or null when n is not a window in use (0 is always one).
WindowRecord* Window(int n);
// The buffer of window number n, or null.
BufferRecord* Buffer(int n);

// Creates window 0 with its scratch buffer "!KOBUFF!.TMP" and makes it current. Any windows of
// an earlier start are deleted first.
void InitWindowTable();
// Deletes every window and window 0 itself (at engine exit, and between tests). When the
// virtual memory is shut down right after (storeGoesToo), the line records are left to it
// rather than freed one by one: a large file would otherwise cost its whole erase at exit.
void ShutdownWindowTable(bool storeGoesToo = false);

// Creates a window numbered count + 1 with an empty buffer and makes it current. Fails with
// ERROR_LEVEL 1001 when 128 windows exist, 1002 when memory runs out; nothing changes then.
bool NewWindow();
// Closes the buffer of window n for good: its source file is closed and, unless it is read
// only, the file's attributes on disk are put back to the buffer's current ones (undoing the
// lock FILE_LOCKING sets while a file is edited). The text stays.
void CloseBuffer(int window);
// Deletes the current window (window 0 only loses its text and gets a new buffer id).
void DeleteWindow();
// Makes the current window show window w's buffer. ERROR_LEVEL 1100 for a bad w.
bool LinkWindow(int w);
// Gives the current window a new empty buffer when its buffer is shared.
void UnlinkWindow();
// ERASE_WINDOW: the window's buffer becomes an empty, unnamed text; windows linked to it show
// the same empty text.
void EraseBuffer(int window);
// True when every buffer's link count is the number of windows showing it less one, the rule
// every operation here keeps (a buffer is freed only when no window shows it).
bool LinkCountsAgree();
// Makes window n current: above the count selects 1, 0 or less the last.
void SelectWindow(int n);
// Makes window n current as numbered (0 the scratch window); nothing for a number not in use.
void MakeWindowCurrent(int n);
// As SelectWindow; the shell also activates the window's MDI child.
void SwitchToWindow(int n);

// Sets the window's editing fields and its buffer back to an empty, unnamed text.
void ResetBuffer(int window);
// A fresh buffer record for a window: terminator 13 10, no format line, reset, next buffer id.
BufferRecord* NewBufferRecord();

} // namespace kov::text
