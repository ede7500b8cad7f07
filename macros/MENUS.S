// The frame's menu bar and the text window's context menu. Every item is described once, in the
// engine's menu store (MN_DEFINE): its text with the key that does the same, the macro command
// line it runs, its options (grayed or checked, evaluated by the engine whenever the menu
// opens) and its command id. MN_BUILD turns the description into window commands, which is all
// the headless engine needs to run the items (WCMD_EXECUTE), and on Windows into the menus
// themselves. The toolbox buttons (TOOLBOX.S) post the same command ids.
//
// Store items: field 1 the text, 2 the command line, 3 the options; integer 1 the command id
// (0 for a separator), 2 the window-command flags, 3 the number of the popup it belongs to.
MACRO_FILE MENUS;

// The frame window and its MDI client (0 without a window system), found at start-up.
GLOBAL
{
    INT FRAME '~FRAME', CLIENT '~CLIENT';
}

GLOBAL
{
    INT MN_ITEMS '~MN_ITEMS', MN_TITLES '~MN_TITLES', MN_BAR '~MN_BAR';
    INT WINMENU '~WINMENUHANDLE', FILEMENU '~FILEMENUHANDLE';
}

IMPORT DWORD CreateMenu() USER32 'CreateMenu';
IMPORT DWORD CreatePopupMenu() USER32 'CreatePopupMenu';
IMPORT INT AppendMenuA(DWORD menu, DWORD flags, DWORD id, ASCIIZ text) USER32 'AppendMenuA';
IMPORT INT DestroyMenu(DWORD menu) USER32 'DestroyMenu';
IMPORT INT DrawMenuBar(DWORD window) USER32 'DrawMenuBar';
IMPORT DWORD SendMessageA(DWORD window, DWORD message, DWORD wparam, DWORD lparam)
    USER32 'SendMessageA';
IMPORT INT PostMessageA(DWORD window, DWORD message, DWORD wparam, DWORD lparam)
    USER32 'PostMessageA';
IMPORT INT TrackPopupMenu(DWORD menu, DWORD flags, DWORD x, DWORD y, DWORD reserved,
                          DWORD window, DWORD rect) USER32 'TrackPopupMenu';
IMPORT DWORD GetMessagePos() USER32 'GetMessagePos';

// The popups of the menu bar, by number.
// 1 File, 2 Edit, 3 Search, 4 View, 5 Options, 6 Macro, 7 Tools, 8 Window, 9 Help,
// 10 the recent files (inside File), 11 the context menu of the text.

// Window-command flags: the item needs a document window; kind 1 runs the editing command
// whose number is the first character of the command text.
//   0x10000 needs a document, 1 editing command.

// One item of popup `popup`: its text and the key that does the same, what it runs, its
// options and its command id.
VOID ITEM(INT popup, INT id, STR caption, STR keyText, STR line, STR options, INT flags)
{
    INT n;
    STR label[255];
    label = caption;
    if (keyText != '') {
        label = label + CHAR(9) + keyText;
    }
    n = MENU_COUNT(MN_ITEMS) + 1;
    MENU_SET_ITEM(MN_ITEMS, n, label, line, options, id, flags, popup);
}

// An item that needs a document window.
VOID DOC_ITEM(INT popup, INT id, STR caption, STR keyText, STR line, STR options)
{
    ITEM(popup, id, caption, keyText, line, options, 65536);
}

// An item running an editing command by its number.
VOID EDIT_ITEM(INT popup, INT id, STR caption, STR keyText, INT number)
{
    ITEM(popup, id, caption, keyText, CHAR(number), '', 65537);
}

VOID SEPARATOR(INT popup)
{
    ITEM(popup, 0, '', '', '', '', 0);
}

// An option text: "grayed while" and "checked while" the value (a global integer's name, or
// "=" and a macro command line whose integer result counts) is not 0.
STR OFF_WHEN(STR value)
{
    return(CHAR(127) + 'OFFID=' + value);
}

STR CHECKED_WHEN(STR value)
{
    return(CHAR(127) + 'CHECKED=' + value);
}

VOID TITLE(INT popup, STR caption)
{
    MENU_SET_ITEM(MN_TITLES, popup, caption, '', '', popup, 0, 0);
}

// The description of every menu.
VOID MN_DEFINE
{
    STR noBlock, noClip;
    noBlock = OFF_WHEN('=MENUS^MN_NO_BLOCK');
    noClip = OFF_WHEN('=MENUS^MN_NO_CLIP');

    TITLE(1, '&File');
    ITEM(1, 1001, '&New', 'Ctrl+N', 'KOV^NEW_FILE', '', 0);
    ITEM(1, 1002, '&Open...', 'Ctrl+O', 'KOV^OPEN_ASK', '', 0);
    ITEM(1, 1003, 'Recent &Files', '', '', '', 10);
    SEPARATOR(1);
    DOC_ITEM(1, 1004, '&Save', 'Ctrl+S', 'KEYS^SAVE', '');
    DOC_ITEM(1, 1005, 'Save &As...', '', 'KOV^SAVE_AS_ASK', '');
    ITEM(1, 1006, 'Save A&ll', '', 'KOV^SAVE_ALL', '', 0);
    DOC_ITEM(1, 1007, '&Close', 'Ctrl+F4', 'Window^WinOp /T=1', '');
    SEPARATOR(1);
    DOC_ITEM(1, 1008, '&Print...', 'Ctrl+P', 'KOV^PRINT_FILE', OFF_WHEN('=MENUS^MN_NO_PRINT'));
    SEPARATOR(1);
    ITEM(1, 1009, 'E&xit', 'Alt+F4', 'MENUS^MN_EXIT', '', 0);
    ITEM(10, 1010, '&Clear List', '', 'KOV^CLEAR_HISTORY', '', 0);

    TITLE(2, '&Edit');
    EDIT_ITEM(2, 1101, '&Undo', 'Ctrl+Z', 27);
    EDIT_ITEM(2, 1102, '&Redo', 'Ctrl+Y', 80);
    SEPARATOR(2);
    DOC_ITEM(2, 1103, 'Cu&t', 'Ctrl+X', 'KEYS^CUT_CLIP', noBlock);
    DOC_ITEM(2, 1104, '&Copy', 'Ctrl+C', 'KEYS^COPY_CLIP', noBlock);
    DOC_ITEM(2, 1105, '&Paste', 'Ctrl+V', 'KEYS^PASTE_CLIP', noClip);
    DOC_ITEM(2, 1106, '&Delete', 'Del', 'KEYS^DEL_KEY', '');
    DOC_ITEM(2, 1107, 'Select &All', 'Ctrl+A', 'KEYS^SEL_ALL', '');
    SEPARATOR(2);
    EDIT_ITEM(2, 1108, 'Begin &Line Block', 'F6', 28);
    EDIT_ITEM(2, 1109, 'Begin Colu&mn Block', '', 30);
    EDIT_ITEM(2, 1110, 'Begin &Stream Block', '', 33);
    EDIT_ITEM(2, 1111, '&End Block', 'F7', 29);
    DOC_ITEM(2, 1112, 'Unmar&k Block', '', 'KEYS^UNMARK', noBlock);
    SEPARATOR(2);
    DOC_ITEM(2, 1113, '&Indent', 'Tab', 'KEYS^INDENT_LINES /I=1', '');
    DOC_ITEM(2, 1114, 'U&nindent', 'Shift+Tab', 'KEYS^INDENT_LINES /I=0', '');
    DOC_ITEM(2, 1115, 'T&o Upper Case', 'Ctrl+Shift+U', 'KEYS^CHANGE_CASE /U=1', '');
    DOC_ITEM(2, 1116, 'To Lo&wer Case', 'Ctrl+U', 'KEYS^CHANGE_CASE /U=0', '');

    TITLE(3, '&Search');
    DOC_ITEM(3, 1201, '&Find...', 'Ctrl+F', 'SEARCH^FIND_ASK', '');
    DOC_ITEM(3, 1202, '&Replace...', 'Ctrl+H', 'SEARCH^CHANGE_ASK', '');
    DOC_ITEM(3, 1203, 'Find &Next', 'F3', 'SEARCH^FIND_NEXT', '');
    DOC_ITEM(3, 1204, 'Find &Previous', 'Shift+F3', 'SEARCH^FIND_PREV', '');
    SEPARATOR(3);
    DOC_ITEM(3, 1205, '&Go to Line...', 'Ctrl+G', 'SEARCH^GOTO_ASK', '');
    DOC_ITEM(3, 1206, '&Match Bracket', 'Ctrl+]', 'SEARCH^MATCH_BRACKET', '');

    TITLE(4, '&View');
    ITEM(4, 1301, '&Toolbox', '', 'TOOLBOX^TB_TOGGLE', CHECKED_WHEN('~TB_SHOWN'), 0);
    ITEM(4, 1302, '&Status Window', '', 'TOOLBOX^TB_STATUS_TOGGLE',
         CHECKED_WHEN('~SW_SHOWN'), 0);
    DOC_ITEM(4, 1303, '&Word Wrap', '', 'OPTIONS^OPT_WRAP_TOGGLE', CHECKED_WHEN('=MENUS^MN_WRAP_ON'));

    TITLE(5, '&Options');
    ITEM(5, 1407, '&Settings...', '', 'DIALOGS^DLG_OPTIONS', '', 0);
    ITEM(5, 1401, '&Tab Width...', '', 'OPTIONS^OPT_TABS_ASK', '', 0);
    ITEM(5, 1402, '&Right Margin...', '', 'OPTIONS^OPT_MARGIN_ASK', '', 0);
    SEPARATOR(5);
    ITEM(5, 1403, '&Backups', '', 'OPTIONS^OPT_TOGGLE /O=BAK', CHECKED_WHEN('~OPT_BAK'), 0);
    ITEM(5, 1404, '&Syntax Colouring', '', 'OPTIONS^OPT_TOGGLE /O=SYN',
         CHECKED_WHEN('~OPT_SYN'), 0);
    ITEM(5, 1405, 'New Files: &Unix Line Ends', '', 'OPTIONS^OPT_TOGGLE /O=LF',
         CHECKED_WHEN('=MENUS^MN_LF_ON'), 0);
    ITEM(5, 1406, 'New Files: &DOS Line Ends', '', 'OPTIONS^OPT_TOGGLE /O=CRLF',
         CHECKED_WHEN('=MENUS^MN_CRLF_ON'), 0);

    TITLE(6, '&Macro');
    ITEM(6, 1501, '&Record Keystrokes', 'Ctrl+Shift+R', CHAR(67), '', 1);
    ITEM(6, 1502, '&Play Keystrokes', 'Ctrl+Shift+P', 'TOOLS^TL_PLAY_KEYS',
         OFF_WHEN('=MENUS^MN_NO_KEYMAC'), 0);
    SEPARATOR(6);
    DOC_ITEM(6, 1503, '&Compile Current Macro Source', 'Ctrl+F9', 'TOOLS^TL_COMPILE', '');
    ITEM(6, 1504, '&Load Macro File...', '', 'TOOLS^TL_LOAD_ASK', '', 0);
    ITEM(6, 1505, 'R&un Macro...', '', 'TOOLS^TL_RUN_ASK', '', 0);

    TITLE(7, '&Tools');
    ITEM(7, 1601, '&Run Command...', '', 'TOOLS^TL_COMMAND_ASK', '', 0);
    DOC_ITEM(7, 1602, '&Go to File at Line', 'F4', 'TOOLS^TL_JUMP', '');

    TITLE(8, '&Window');
    ITEM(8, 1701, '&Cascade', '', 'MENUS^MN_ARRANGE /T=1', '', 0);
    ITEM(8, 1702, '&Tile', '', 'MENUS^MN_ARRANGE /T=2', '', 0);
    ITEM(8, 1703, 'Arrange &Icons', '', 'MENUS^MN_ARRANGE /T=3', '', 0);
    SEPARATOR(8);
    DOC_ITEM(8, 1704, '&Next', 'Ctrl+F6', 'KovProc^NEXT_WINDOW /D=1', '');
    DOC_ITEM(8, 1705, '&Previous', 'Ctrl+Shift+F6', 'KovProc^NEXT_WINDOW /D=-1', '');
    ITEM(8, 1706, 'Close &All', '', 'KOV^CLOSE_ALL', '', 0);

    TITLE(9, '&Help');
    ITEM(9, 1801, '&Keys', 'F1', 'TOOLS^TL_SHOW_KEYS', '', 0);
    ITEM(9, 1802, '&About Kovara', '', 'TOOLS^TL_ABOUT', '', 0);

    // The context menu of the text (a right click).
    DOC_ITEM(11, 1103, 'Cu&t', 'Ctrl+X', 'KEYS^CUT_CLIP', noBlock);
    DOC_ITEM(11, 1104, '&Copy', 'Ctrl+C', 'KEYS^COPY_CLIP', noBlock);
    DOC_ITEM(11, 1105, '&Paste', 'Ctrl+V', 'KEYS^PASTE_CLIP', noClip);
    SEPARATOR(11);
    DOC_ITEM(11, 1107, 'Select &All', 'Ctrl+A', 'KEYS^SEL_ALL', '');
}

// The Windows popup menu of popup number `popup`: its items appended in order. A popup item
// (the recent files) opens popup number "flags" of its own.
INT POPUP_OF(INT popup)
{
    INT handle, i, count, id, inner, answer;
    handle = CreatePopupMenu;
    count = MENU_COUNT(MN_ITEMS);
    for (i = 1; i <= count; i++) {
        if (MENU_ITEM_INT(MN_ITEMS, i, 3) == popup) {
            id = MENU_ITEM_INT(MN_ITEMS, i, 1);
            if (id == 0) {
                answer = AppendMenuA(handle, 2048, 0, '');                 // MF_SEPARATOR
            } else if ((MENU_ITEM_STR(MN_ITEMS, i, 2) == '') &&
                       (MENU_ITEM_INT(MN_ITEMS, i, 2) >= 10)) {
                inner = POPUP_OF(MENU_ITEM_INT(MN_ITEMS, i, 2));
                if (MENU_ITEM_INT(MN_ITEMS, i, 2) == 10) {
                    FILEMENU = inner;
                }
                answer = AppendMenuA(handle, 16, inner, MENU_ITEM_STR(MN_ITEMS, i, 1)); // MF_POPUP
            } else {
                answer = AppendMenuA(handle, 0, id, MENU_ITEM_STR(MN_ITEMS, i, 1));
            }
        }
    }
    return(handle);
}

// The window commands of every item (headless too) and, with a window system, the menu bar.
MACRO MN_BUILD
{
    INT i, count, id, bar, popup, old;
    STR letter;
    if (MN_ITEMS == 0) {
        MN_ITEMS = MENU_CREATE;
        MN_TITLES = MENU_CREATE;
        MN_DEFINE;
    }
    count = MENU_COUNT(MN_ITEMS);
    for (i = 1; i <= count; i++) {
        id = MENU_ITEM_INT(MN_ITEMS, i, 1);
        if ((id != 0) && (MENU_ITEM_STR(MN_ITEMS, i, 2) != '')) {
            WCMD_ADD(0, id, MENU_ITEM_INT(MN_ITEMS, i, 2), 0, 0, MENU_ITEM_STR(MN_ITEMS, i, 2),
                     MENU_ITEM_STR(MN_ITEMS, i, 3));
        }
    }
    // The frame's "More Windows..." item (after the ninth window) runs this command.
    WCMD_ADD(0, 1707, 0, 0, 0, 'DIALOGS^DLG_WINDOWS', '');
    SET_GLOBAL_INT('~WLIST_WCMD_ID', 1707);
    if (FRAME == 0) {
        return();
    }
    bar = CreateMenu;
    count = MENU_COUNT(MN_TITLES);
    for (i = 1; i <= count; i++) {
        if (MENU_ITEM_STR(MN_TITLES, i, 1) != '') {
            popup = POPUP_OF(i);
            if (i == 8) {
                WINMENU = popup;
            }
            old = AppendMenuA(bar, 16, popup, MENU_ITEM_STR(MN_TITLES, i, 1));
        }
    }
    // The MDI client keeps the bar (and adds a maximised window's own menu to it); the window
    // list is the engine's, so the client is given no window menu.
    old = SendMessageA(CLIENT, 560, bar, 0);                     // WM_MDISETMENU
    old = DrawMenuBar(FRAME);
    MN_BAR = bar;
    // Alt and a title's underlined letter opens that menu (the key reaches the key map before
    // the window sees it, so the map passes it on to the frame).
    for (i = 1; i <= count; i++) {
        letter = CAPS(COPY(MENU_ITEM_STR(MN_TITLES, i, 1),
                           POS('&', MENU_ITEM_STR(MN_TITLES, i, 1)) + 1, 1));
        if (letter != '') {
            MACRO_TO_KEY(2304 + ASCII(letter), 'MENUS^MN_KEYMENU /K=' + LOWER(letter), 0);
        }
    }
}

// Alt+letter: the menu of the bar whose title has that letter underlined opens.
MACRO MN_KEYMENU
{
    INT answer;
    if (FRAME != 0) {
        answer = PostMessageA(FRAME, 274, 61696, ASCII(PARSE_STR('/K=', MPARM_STR)));
    }                                                   // WM_SYSCOMMAND, SC_KEYMENU
}

// Grayed-state tests of the items (1 = grayed).
INT MN_NO_BLOCK
{
    return(BLOCK_STAT == 0);
}

INT MN_NO_CLIP
{
    return(WIN3_CLIPBOARD == 0);
}

INT MN_NO_KEYMAC
{
    return(GLOBAL_STR('@KEYMAC') == '');
}

INT MN_WRAP_ON
{
    return(WRAP_STAT != 0);
}

INT MN_LF_ON
{
    return(GLOBAL_STR('~OPT_EOL') == 'LF');
}

INT MN_CRLF_ON
{
    return(GLOBAL_STR('~OPT_EOL') != 'LF');
}

// Printing needs the engine's print export (and a printer).
INT MN_NO_PRINT
{
    return(GLOBAL_INT('~PRINT_OK') == 0);
}

// File > Exit: as the frame's close box, so that the same question is asked.
MACRO MN_EXIT
{
    INT answer;
    if (FRAME == 0) {
        RM('EXIT');
        return();
    }
    answer = PostMessageA(FRAME, 16, 0, 0);                     // WM_CLOSE
}

// Window > Cascade (/T=1), Tile (/T=2), Arrange Icons (/T=3).
MACRO MN_ARRANGE
{
    INT t, answer;
    t = PARSE_INT('/T=', MPARM_STR);
    if (CLIENT == 0) {
        return();
    }
    SET_GLOBAL_INT('~WIN_MAX', 0);
    if (t == 1) {
        answer = SendMessageA(CLIENT, 551, 0, 0);                // WM_MDICASCADE
    } else if (t == 2) {
        answer = SendMessageA(CLIENT, 550, 1, 0);                // WM_MDITILE horizontal
    } else {
        answer = SendMessageA(CLIENT, 552, 0, 0);                // WM_MDIICONARRANGE
    }
}

IMPORT INT WCMDISENABLED(DWORD window, DWORD id) KOVLIB 'WCMDISENABLED';

// 1 when the window command `id` may run now.
INT MN_ENABLED(INT id)
{
    if (FRAME == 0) {
        return(1);
    }
    return(WCMDISENABLED(0, id));
}

IMPORT INT EnableMenuItem(DWORD menu, DWORD id, DWORD flags) USER32 'EnableMenuItem';

// The grayed states of a menu's items, as the frame gives them to the menu bar's popups.
VOID MN_STATES(INT popup)
{
    INT i, count, id, answer;
    count = MENU_COUNT(MN_ITEMS);
    for (i = 1; i <= count; i++) {
        if (MENU_ITEM_INT(MN_ITEMS, i, 3) == 11) {
            id = MENU_ITEM_INT(MN_ITEMS, i, 1);
            if (id != 0) {
                if (MN_ENABLED(id)) {
                    answer = EnableMenuItem(popup, id, 0);               // MF_ENABLED
                } else {
                    answer = EnableMenuItem(popup, id, 1);               // MF_GRAYED
                }
            }
        }
    }
}

// The context menu at the mouse pointer (a right click in the text); the chosen item is
// posted to the frame as its command, as a menu bar item is.
MACRO MN_CONTEXT
{
    INT popup, where, answer;
    if (FRAME == 0) {
        MAKE_MESSAGE('Ctrl+X cut, Ctrl+C copy, Ctrl+V paste, Ctrl+A select all');
        return();
    }
    popup = POPUP_OF(11);
    MN_STATES(popup);
    where = GetMessagePos;
    // TPM_RIGHTBUTTON: the right button chooses as well.
    answer = TrackPopupMenu(popup, 2, where & 65535, (where >> 16) & 65535, 0, FRAME, 0);
    answer = DestroyMenu(popup);
}


// MN_RUN /ID=n runs menu item n as choosing it does (grayed items do nothing), for scripts and
// keystroke-free sessions: "MENUS^MN_RUN /ID=1205" is Search > Go to Line.
MACRO MN_RUN
{
    INT id;
    id = PARSE_INT('/ID=', MPARM_STR);
    if (!MN_ENABLED(id)) {
        MAKE_MESSAGE('That command cannot be used now.');
        return();
    }
    WCMD_EXECUTE(0, id, 0);
}
