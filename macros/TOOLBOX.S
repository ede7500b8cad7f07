// The toolbox docked at the top of the frame, with the images of KOVBMP.DLL and a quick-help
// text for each button, and the View menu's switches for it and for the status window. A
// button posts the command id of the menu item that does the same, so both run the same
// window command; the buttons are grayed and enabled as those items are (TB_UPDATE, run when
// the engine asks for "UpdateToolboxes" and twice a second).
MACRO_FILE TOOLBOX;

// The frame window and its MDI client (0 without a window system), found at start-up.
GLOBAL
{
    INT FRAME '~FRAME', CLIENT '~CLIENT';
}

GLOBAL
{
    INT TB_HANDLE '~TB_HANDLE', TB_SHOWN '~TB_SHOWN', SW_SHOWN '~SW_SHOWN';
    INT TB_TIMER '~TB_TIMER';
}

IMPORT DWORD LoadLibraryA(ASCIIZ name) KERNEL32 'LoadLibraryA';
IMPORT DWORD FindWindowExA(DWORD parent, DWORD after, ASCIIZ className, DWORD title)
    USER32 'FindWindowExA';
IMPORT DWORD SendMessageA(DWORD window, DWORD message, DWORD wparam, DWORD lparam)
    USER32 'SendMessageA';
IMPORT DWORD TOOLBOXCREATE(DWORD owner, ASCIIZ title, DWORD style, DWORD width, DWORD height,
                           DWORD client, DWORD ids) KOVTOOLS 'TOOLBOXCREATE';
IMPORT INT TOOLBOXADDBITMAPITEM(DWORD box, DWORD bitmap, DWORD image, DWORD id, DWORD kind,
                                ASCIIZ help1, ASCIIZ help2) KOVTOOLS 'TOOLBOXADDBITMAPITEM';
IMPORT INT TOOLBOXSHOW(DWORD box) KOVTOOLS 'TOOLBOXSHOW';
IMPORT INT TOOLBOXHIDE(DWORD box) KOVTOOLS 'TOOLBOXHIDE';
IMPORT INT TOOLBOXENABLEITEM(DWORD box, DWORD key, DWORD keyKind, DWORD redraw)
    KOVTOOLS 'TOOLBOXENABLEITEM';
IMPORT INT TOOLBOXDISABLEITEM(DWORD box, DWORD key, DWORD keyKind, DWORD redraw)
    KOVTOOLS 'TOOLBOXDISABLEITEM';
IMPORT INT TOOLBOXGETITEMSTATE(DWORD box, DWORD key, DWORD keyKind, DWORD redraw)
    KOVTOOLS 'TOOLBOXGETITEMSTATE';
IMPORT INT TOOLBOXGETITEMCOUNT(DWORD box) KOVTOOLS 'TOOLBOXGETITEMCOUNT';
IMPORT INT TOOLBOXGETITEMID(DWORD box, DWORD index) KOVTOOLS 'TOOLBOXGETITEMID';
IMPORT INT REGISTERKOVRESOURCE(DWORD module) KOVTOOLS 'REGISTERKOVRESOURCE';
IMPORT DWORD FETCHBITMAP(DWORD kind, ASCIIZ reference) KOVTOOLS 'FETCHBITMAP';
IMPORT INT STATWINSHOW(DWORD window) KOVTOOLS 'STATWINSHOW';
IMPORT INT STATWINHIDE(DWORD window) KOVTOOLS 'STATWINHIDE';
IMPORT INT WCMDISENABLED(DWORD window, DWORD id) KOVLIB 'WCMDISENABLED';

// The id that marks a separator between groups of buttons.
INT TB_GAP
{
    return(6969);
}

// One button: image number `image` of the strip TOOLBOX, command id `id`, its quick help.
VOID BUTTON(INT strip, INT image, INT id, STR help)
{
    INT answer;
    answer = TOOLBOXADDBITMAPITEM(TB_HANDLE, strip, image, id, 1, help, '');
}

VOID GAP
{
    INT answer;
    answer = TOOLBOXADDBITMAPITEM(TB_HANDLE, 0, 9999, TB_GAP, 1, '', '');
}

// The frame lays out its docked children again (after one was shown or hidden).
VOID TB_RELAYOUT
{
    INT answer;
    answer = SendMessageA(FRAME, 1125, 0, 0);                  // WM_USER + 101
}

// Creates the toolbox (once, at start-up) and shows it. The images are those of the strip
// "TOOLBOX" in KOVBMP.DLL, in its order: new, open, save, save all, print, cut, copy, paste,
// undo, redo, find, replace, find next, go to line, record, play, compile, run macro, tile,
// cascade, help, close.
MACRO TB_BUILD
{
    INT strip, module;
    SW_SHOWN = 1;
    if ((FRAME == 0) || (TB_HANDLE != 0)) {
        return();
    }
    module = LoadLibraryA('KOVBMP.DLL');
    if (module != 0) {
        module = REGISTERKOVRESOURCE(module);
    }
    strip = FETCHBITMAP(0, 'TOOLBOX');
    // Docked at the top, spanning the frame, no caption, not sizable: 0x1D.
    TB_HANDLE = TOOLBOXCREATE(FRAME, 'Toolbox', 29, 23, 22, CLIENT, 0);
    if (TB_HANDLE == 0) {
        return();
    }
    BUTTON(strip, 0, 1001, 'New file (Ctrl+N)');
    BUTTON(strip, 1, 1002, 'Open a file (Ctrl+O)');
    BUTTON(strip, 2, 1004, 'Save (Ctrl+S)');
    BUTTON(strip, 3, 1006, 'Save all files');
    BUTTON(strip, 4, 1008, 'Print (Ctrl+P)');
    GAP;
    BUTTON(strip, 5, 1103, 'Cut (Ctrl+X)');
    BUTTON(strip, 6, 1104, 'Copy (Ctrl+C)');
    BUTTON(strip, 7, 1105, 'Paste (Ctrl+V)');
    BUTTON(strip, 8, 1101, 'Undo (Ctrl+Z)');
    BUTTON(strip, 9, 1102, 'Redo (Ctrl+Y)');
    GAP;
    BUTTON(strip, 10, 1201, 'Find (Ctrl+F)');
    BUTTON(strip, 11, 1202, 'Replace (Ctrl+H)');
    BUTTON(strip, 12, 1203, 'Find next (F3)');
    BUTTON(strip, 13, 1205, 'Go to line (Ctrl+G)');
    GAP;
    BUTTON(strip, 14, 1501, 'Record keystrokes (Ctrl+Shift+R)');
    BUTTON(strip, 15, 1502, 'Play keystrokes (Ctrl+Shift+P)');
    BUTTON(strip, 17, 1505, 'Run a macro');
    GAP;
    BUTTON(strip, 18, 1702, 'Tile the windows');
    BUTTON(strip, 19, 1701, 'Cascade the windows');
    GAP;
    BUTTON(strip, 21, 1007, 'Close the file (Ctrl+F4)');
    BUTTON(strip, 20, 1801, 'Keys (F1)');
    module = TOOLBOXSHOW(TB_HANDLE);
    TB_SHOWN = 1;
    TB_RELAYOUT;
    RM('TOOLBOX^TB_UPDATE');
    TB_TIMER = SET_TIMER_EVENT('TOOLBOX^TB_UPDATE', 9, 255);
}

// Every button grayed or enabled as its window command is now.
MACRO TB_UPDATE
{
    INT i, count, id, state, answer;
    if ((TB_HANDLE == 0) || (TB_SHOWN == 0)) {
        return();
    }
    count = TOOLBOXGETITEMCOUNT(TB_HANDLE);
    for (i = 0; i < count; i++) {
        id = TOOLBOXGETITEMID(TB_HANDLE, i);
        if (id != TB_GAP) {
            state = TOOLBOXGETITEMSTATE(TB_HANDLE, i, 1024, 0);
            if (WCMDISENABLED(0, id)) {
                if (state == 3) {
                    answer = TOOLBOXENABLEITEM(TB_HANDLE, i, 1024, 1);
                }
            } else if (state != 3) {
                answer = TOOLBOXDISABLEITEM(TB_HANDLE, i, 1024, 1);
            }
        }
    }
}

// View > Toolbox.
MACRO TB_TOGGLE
{
    INT answer;
    if (TB_HANDLE == 0) {
        TB_SHOWN = !TB_SHOWN;
        return();
    }
    if (TB_SHOWN) {
        answer = TOOLBOXHIDE(TB_HANDLE);
        TB_SHOWN = 0;
    } else {
        answer = TOOLBOXSHOW(TB_HANDLE);
        TB_SHOWN = 1;
        RM('TOOLBOX^TB_UPDATE');
    }
    TB_RELAYOUT;
}

// View > Status Window: the engine's status window (class KOVStat) of the frame.
MACRO TB_STATUS_TOGGLE
{
    INT status, answer;
    SW_SHOWN = !SW_SHOWN;
    if (FRAME == 0) {
        return();
    }
    status = FindWindowExA(FRAME, 0, 'KOVStat', 0);
    if (status == 0) {
        return();
    }
    if (SW_SHOWN) {
        answer = STATWINSHOW(status);
    } else {
        answer = STATWINHIDE(status);
    }
    TB_RELAYOUT;
}
