// The command lines and macro names the engine runs by fixed name; the macro library answers
// them. Callers build the variable parts (field numbers, codes, file names) onto the prefixes.
#pragma once

#include <array>
#include <string_view>

namespace kov::shell::calls {

// Start-up and the message loop.
inline constexpr std::string_view kLogoBefore = "KOVLOGO /M=0";
inline constexpr std::string_view kLogoAfter = "KOVLOGO /M=1";
inline constexpr std::string_view kBegin = "KOV^KOV_BEGIN";
inline constexpr std::string_view kUpdateToolboxes = "UpdateToolboxes";
inline constexpr std::string_view kActivate = "KovActivate";
inline constexpr std::string_view kError = "KOERROR";
inline constexpr std::string_view kParameterLoad = "PARMLOAD /M=1";

// The frame window.
inline constexpr std::string_view kExit = "EXIT";
inline constexpr std::string_view kDragDrop = "ProcDragDrop";
inline constexpr std::string_view kStatusClickPrefix = "MOUSE^STATOP /T="; // + field
inline constexpr std::string_view kHelpContext = "KOVHELP^KOVHELP_CONTEXT";
inline constexpr std::string_view kQuickLoadPrefix = "QUICKLOAD /F="; // + 0..4

// Document windows.
inline constexpr std::string_view kWindowOpPrefix = "WINDOW^WINOP /T="; // + 15
inline constexpr std::string_view kWindowClose = "Window^WinOp /T=1";
inline constexpr std::string_view kWindowRestore = "Window^WinOp /T=8";
inline constexpr std::string_view kWindowMinimise = "Window^WinOp /T=10";
inline constexpr std::string_view kWindowMaximise = "Window^WinOp /T=11";
inline constexpr std::string_view kStatusOpPrefix = "STAT^STATOP /T="; // + code
inline constexpr std::string_view kFindWindow = "FINDWIN /NM=1";

// Text operations, printing and the mouse.
inline constexpr std::string_view kNextParagraph = "TEXT^NEXT_PARAGRAPH";
inline constexpr std::string_view kPrintHeaderFooter = "PRINT^TRANSHF";
inline constexpr std::string_view kMouseRightClick = "MOUSE^MouseRClick";
inline constexpr std::string_view kMouseDoubleClick = "MOUSE^MouseDblClick";

// The macro debugger: the start line is followed by the macro name, "/FN=" and the file name.
inline constexpr std::string_view kDebugStartPrefix = "KODEBUG /B=0/N=";
inline constexpr std::string_view kDebugFileSeparator = "/FN=";
inline constexpr std::string_view kDebugBreakpoint = "KODEBUG /B=1";
inline constexpr std::string_view kDebugStep = "KODEBUG /B=2";
inline constexpr std::string_view kDebugEnd = "KODEBUG /B=3";

// Keystroke macros.
inline constexpr std::string_view kMakeKeyMacro = "KeyMac^MakeKeyMac";

// The compiled macro files loaded one by one when the macro library is missing, in this order,
// and the file that is always loaded.
inline constexpr std::array<std::string_view, 11> kStartupFiles = {
    "KOV",     "KOCOMPAT", "KOVSYS", "DB",     "USERIN", "KOUTIL1",
    "KOUTIL2", "KOUTIL3",  "SEARCH", "WINDOW", "WINEXEC"};
inline constexpr std::string_view kAlwaysLoaded = "KovProc";

} // namespace kov::shell::calls
