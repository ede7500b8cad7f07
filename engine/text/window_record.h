// The window record: one editing window (or the hidden scratch window 0) and its view state.
#pragma once

#include "engine/text/text_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kov::text {

struct BufferRecord;

// A window-system handle (an HWND on Windows), 0 when none.
using WindowHandle = std::uintptr_t;

// Window attribute bits (WINDOW_ATTR).
inline constexpr std::uint16_t kWindowHidden = 0x01;
inline constexpr std::uint16_t kWindowMinimised = 0x40;

inline constexpr std::size_t kWindowNameMaximum = 8;
inline constexpr int kColourSlots = 32;
inline constexpr int kColourTableBytes = 330;

// A rectangle in window-system units.
struct WindowRect
{
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

// Window record. A new record is value-initialised (everything zero or empty).
struct WindowRecord
{
    std::uint8_t shown = 0;       // non-zero when the window has an MDI child
    WindowHandle child = 0;       // the MDI child window
    WindowHandle statusStrip = 0; // and its parts
    WindowHandle verticalScroll = 0;
    WindowHandle horizontalScroll = 0;
    WindowHandle sizeBox = 0;
    std::string name;               // WINDOW_NAME, at most 8 characters
    std::uint8_t number = 0;        // current index in the window table
    std::uint16_t documentMode = 0; // DOC_MODE: 2 document mode (page breaks counted), else 1
    std::uint16_t windowId = 0;     // WINDOW_ID
    std::uint16_t attributes = 0;   // WINDOW_ATTR
    BufferRecord* buffer = nullptr;

    // Geometry (computed by the display).
    WindowRect clientRect;
    std::int16_t windowX = 0;
    std::int16_t windowY = 0;
    std::int16_t clientWidth = 0;
    std::int16_t clientHeight = 0;
    std::int16_t visibleColumns = 0;
    std::int16_t visibleRows = 0;
    std::int16_t charWidth = 0;
    std::int16_t charHeight = 0;

    std::uint8_t wordWrap = 0;     // WRAP_STAT
    std::uint8_t displayByte = 0;  // used by the display
    std::uint8_t cursorRow = 0;    // C_ROW, 1-based screen row
    LineNumber cursorLine;         // C_LINE
    Column cursorColumn;           // C_COL, in the in-editing form
    std::uint16_t leftOffset = 0;  // LEFT_OFFSET
    std::uint16_t indentLevel = 0; // INDENT_LEVEL
    std::uint16_t rightMargin = 0; // RIGHT_MARGIN

    // Display state.
    std::uint8_t metricsChanged = 0; // the next paint recomputes the metrics
    std::uint8_t repaintAll = 0;     // the whole window needs painting
    std::uint16_t repaintLevel = 0;  // 2 or more: the whole window
    std::uint16_t repaintRows = 0;
    std::uint8_t statusStale = 0;
    std::uint8_t offsetCheckPending = 0;
    std::uint8_t rowCheckPending = 0;
    std::uint8_t scrollBarsStale = 0;
    LineNumber lastPaintedLine;
    std::uint8_t lastPaintedRow = 0;
    std::uint8_t linkGroup = 0; // windows of one non-zero group are updated together
    std::uint32_t paintSerial = 0;
    std::array<std::uint8_t, 32> dirtyRows{}; // one bit per screen row 1..255
    std::uint8_t highestDirtyRow = 0;
    std::uint8_t windowColorStat = 0; // WINDOW_COLOR_STAT
    std::uint16_t screenNumber = 0;   // SCREEN_NUM: a number macros keep with the window
    // The window's own colour table (32 slots of 10 bytes first), null until it has one.
    std::shared_ptr<std::array<std::uint8_t, kColourTableBytes>> colours;

    // Shell state.
    std::string statusString;    // STATUS_STR
    std::string eventMacro;      // EVENT_MACRO, at most 80 characters
    std::uint16_t eventMode = 0; // EVENT_MODE
};

} // namespace kov::text
