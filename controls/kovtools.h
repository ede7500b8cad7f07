// The exports of KOVTOOLS.DLL as its callers (the engine, tests) declare them. Every argument and
// result is 32 bits wide, as macros pass them; the names are exported undecorated.
#pragma once

#include <windows.h>

extern "C" {

// Status window.
HWND WINAPI STATWINCREATE(HWND parent, LONG value);
LONG WINAPI STATWINSHOW(HWND window);
LONG WINAPI STATWINHIDE(HWND window);
LONG WINAPI STATWINISVISIBLE(HWND window);
LONG WINAPI STATWINMESSAGE(HWND window, LPCSTR text);
LONG WINAPI STATWINLC(HWND window, LONG line, LONG column);
LONG WINAPI STATWINPL(HWND window, LONG page, LONG line, LONG column);
LONG WINAPI STATWINL(HWND window, LONG line);
LONG WINAPI STATWINC(HWND window, LONG column);
LONG WINAPI STATWINMODE(HWND window, LONG insert);
LONG WINAPI STATWINCAPS(HWND window, LONG on);
LONG WINAPI STATWINNUMLOCK(HWND window, LONG on);
LONG WINAPI STATWINRECORD(HWND window, LONG state);
LRESULT WINAPI STATWNDDISPATCHER(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Resource registry and bitmap buttons.
LONG WINAPI REGISTERKOVRESOURCE(HINSTANCE module);
// Kind 0 resolves the reference and returns null on a miss: "MOD^&%OPEN" tries the loaded module
// MOD first, then the registered modules from the newest back, then the program. Kind 6 matches
// the system's bitmap names without case and falls back to this library's NO_BITMAP. Kind 5 only
// shows a warning and returns null, as do other kinds without the warning.
HBITMAP WINAPI FETCHBITMAP(LONG kind, LPCSTR reference);
// The incoming value of *module is not read. On a miss it receives the program's handle and the
// result may still be null, so test the result and then load it from *module. A null argument
// returns null and leaves *module untouched.
HRSRC WINAPI FETCHRESOURCE(HINSTANCE* module, LONG noSearch, LPCSTR name, LPCSTR type);
HWND WINAPI BUILDKOVBUTTON(HWND parent, LONG value, LPCSTR reference, LONG style, LONG moreStyle,
                           LONG id, LONG x, LONG y, LONG width, LONG height);
// `old` is the fourth argument here but the fifth in REBUILDKOVCOMBOBUTTON, after `text`. On
// 32-bit x86 a WINAPI function pops its own arguments and an undecorated name carries no byte
// count, so a declaration with 10 arguments (40 bytes) instead of 11 (44) would link and then
// unbalance the stack.
HWND WINAPI REBUILDKOVBUTTON(HWND parent, LONG value, LPCSTR reference, HWND old, LONG style,
                             LONG moreStyle, LONG id, LONG x, LONG y, LONG width, LONG height);
HWND WINAPI BUILDKOVCOMBOBUTTON(HWND parent, LONG value, LPCSTR reference, LPCSTR text, LONG style,
                                LONG moreStyle, LONG id, LONG x, LONG y, LONG width, LONG height,
                                LONG placement, LONG fontHeight, LONG fontWeight, LONG textX,
                                LONG textY, LONG spare);
HWND WINAPI REBUILDKOVCOMBOBUTTON(HWND parent, LONG value, LPCSTR reference, LPCSTR text, HWND old,
                                  LONG style, LONG moreStyle, LONG id, LONG x, LONG y, LONG width,
                                  LONG height, LONG placement, LONG fontHeight, LONG fontWeight,
                                  LONG textX, LONG textY, LONG spare);
LONG WINAPI ENABLEKOVBUTTON(HWND button);
LONG WINAPI DISABLEKOVBUTTON(HWND button);
LONG WINAPI SHOWKOVBUTTON(HWND button);
LONG WINAPI HIDEKOVBUTTON(HWND button);
LONG WINAPI ISKOVBUTTONENABLED(HWND button);
LONG WINAPI ISKOVBUTTONDISABLED(HWND button);
LONG WINAPI ISKOVBUTTONSELECTED(HWND button);
LONG WINAPI ISKOVBUTTONSTATIC(HWND button);
LONG WINAPI GETSTATEOFKOVBUTTON(HWND button);
LONG WINAPI SETSTATEOFKOVBUTTON(HWND button, LONG state);

// Spin control.
LONG WINAPI MSHWNDASSOCIATESET(HWND spin, HWND associate);
// The result is a LONG although MSHWNDASSOCIATESET takes an HWND, so a caller that wants a handle
// must cast it.
LONG WINAPI MSHWNDASSOCIATEGET(HWND spin);
LONG WINAPI MSDWRANGESET(HWND spin, LONG minimum, LONG maximum);
// One 32-bit result has no room for the two full 32-bit bounds MSDWRANGESET accepts.
LONG WINAPI MSDWRANGEGET(HWND spin);
LONG WINAPI MSWCURRENTPOSSET(HWND spin, LONG position);
LONG WINAPI MSWCURRENTPOSGET(HWND spin);
LONG WINAPI MSFNOPEGSCROLLSET(HWND spin, LONG flag);
LONG WINAPI MSFNOPEGSCROLLGET(HWND spin);
LONG WINAPI MSFINVERTRANGESET(HWND spin, LONG flag);
LONG WINAPI MSFINVERTRANGEGET(HWND spin);
LONG WINAPI MSCRCOLORSET(HWND spin, LONG index, LONG colour);
LONG WINAPI MSCRCOLORGET(HWND spin, LONG index);

// Quick-help popup.
HWND WINAPI QHELPPOPUP(HWND owner, LONG x, LONG itemTop, LONG itemBottom, LONG layout,
                       LONG itemWidth, LPCSTR text, LPCSTR unused);
// Takes 4 pixels off each side of the window for the frame, which is why QHELPPOPUP adds 8 to both
// measured sizes: text of 100 by 14 gets a window of 108 by 22. Hit tests answer HTTRANSPARENT and
// mouse activation is refused, so the hint does not take focus from its owner.
LRESULT WINAPI QHELPPOPUPWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// DOS session launcher.
LONG WINAPI VMEXEC(const void* record);

// Toolbox.
HWND WINAPI TOOLBOXCREATE(HWND owner, LPCSTR title, LONG style, LONG buttonWidth, LONG buttonHeight,
                          HWND mdiClient, const LONG* menuIds);
LONG WINAPI TOOLBOXSHOW(HWND toolbox);
LONG WINAPI TOOLBOXHIDE(HWND toolbox);
LONG WINAPI TOOLBOXISVISIBLE(HWND toolbox);
LONG WINAPI TOOLBOXISFLOATING(HWND toolbox);
LONG WINAPI TOOLBOXGETTITLE(HWND toolbox, LPSTR buffer);
LONG WINAPI TOOLBOXSETTITLE(HWND toolbox, LPCSTR text);
// Weight comes before height here, the reverse of BUILDKOVCOMBOBUTTON; both are LONG, so a swap
// compiles silently.
LONG WINAPI TOOLBOXSETFONT(HWND toolbox, LONG weight, LONG height, LPCSTR face);
LONG WINAPI TOOLBOXADDBITMAPITEM(HWND toolbox, HBITMAP bitmap, LONG image, LONG id, LONG kind,
                                 LPCSTR help1, LPCSTR help2);
LONG WINAPI TOOLBOXADDTEXTITEM(HWND toolbox, LPCSTR text, LONG id, LONG kind, LPCSTR help1,
                               LPCSTR help2);
LONG WINAPI TOOLBOXSETPOS(HWND toolbox, LONG x, LONG y);
LONG WINAPI TOOLBOXDISABLEITEM(HWND toolbox, LONG key, LONG keyKind, LONG redraw);
LONG WINAPI TOOLBOXENABLEITEM(HWND toolbox, LONG key, LONG keyKind, LONG redraw);
LONG WINAPI TOOLBOXGETITEMSTATE(HWND toolbox, LONG key, LONG keyKind, LONG redraw);
// The fourth argument is `state`, where TOOLBOXGETITEMSTATE has `redraw`.
LONG WINAPI TOOLBOXSETITEMSTATE(HWND toolbox, LONG key, LONG keyKind, LONG state, LONG redraw);
LONG WINAPI TOOLBOXGETITEMCOUNT(HWND toolbox);
LONG WINAPI TOOLBOXGETITEMID(HWND toolbox, LONG index);
// Takes no toolbox handle, so a call cannot single out one toolbox.
LONG WINAPI TOOLBOXSETPOPUPDELAY(LONG milliseconds);
HMENU WINAPI TOOLBOXGETMENU(HWND toolbox);
LRESULT WINAPI TOOLBOXDISPATCHER(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // extern "C"

// Messages between the frame and the controls.
inline constexpr UINT kLayoutMessage = WM_USER + 100;     // lParam: the free client rectangle
inline constexpr UINT kRelayoutMessage = WM_USER + 101;   // to the frame: lay out again
inline constexpr UINT kFieldClickMessage = WM_USER + 102; // to the frame: a status field clicked
// The popup destroys itself while handling this, so after SendMessage returns its handle must not
// be used again.
inline constexpr UINT kClosePopupMessage = WM_USER + 1;   // to a quick-help popup
