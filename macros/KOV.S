// Start-up, files and closing: the editor opens the files of its command line (and those a
// second launcher hands over) in windows of their own with the key map of KEYS, keeps each
// file's line ends, and asks about every changed file before it closes.
//
// Options are one line of parameters in the file OPTIONS.KOV of the user's configuration
// directory (the program directory when there is none), read at start-up:
//   /EOL=LF or /EOL=CRLF   line ends of new files (default: the system's own)
//   /BAK=0 or /BAK=1       no backups, or the old file kept as NAME.BAK when it is saved
//   /SYN=0 or /SYN=1       syntax colouring off or on (on when not given)
//   /RM=n                  the column word wrap breaks lines at (78 when not given)
// The Options menu (OPTIONS.S) changes them and writes the file again.
MACRO_FILE KOV;

// The frame window and its MDI client (0 without a window system), found at start-up.
GLOBAL
{
    INT FRAME '~FRAME', CLIENT '~CLIENT';
}

// The parameter text of a value ("/" doubled), from SEARCH.
PROTOTYPE SEARCH
{
    STR QUOTED(STR s);
}

GLOBAL
{
    STR OPT_EOL '~OPT_EOL';
    INT OPT_BAK '~OPT_BAK', OPT_SYN '~OPT_SYN', OPT_RM '~OPT_RM';
}

// MessageBoxA and its answers, for the Windows editor only.
IMPORT INT MessageBoxA(DWORD owner, ASCIIZ message, ASCIIZ caption, DWORD style)
    USER32 'MessageBoxA';

// The options line of OPTIONS.KOV, or '' when there is none.
STR OPTIONS_LINE
{
    STR dir, line[255];
    INT handle, error;
    dir = USER_PATH;
    if (dir == '') {
        dir = KO_PATH;
    }
    line = '';
    if (S_OPEN_FILE(dir + 'OPTIONS.KOV', 0, handle) != 0) {
        ERROR_LEVEL = 0;                // no options file: the defaults
        return('');
    }
    error = S_READ_BYTES(line, handle, 255);
    error = S_CLOSE_FILE(handle);
    if (POS(CHAR(13), line) > 0) {
        line = COPY(line, 1, POS(CHAR(13), line) - 1);
    }
    if (POS(CHAR(10), line) > 0) {
        line = COPY(line, 1, POS(CHAR(10), line) - 1);
    }
    return(line);
}

MACRO READ_OPTIONS
{
    STR line;
    line = CAPS(OPTIONS_LINE);
    OPT_EOL = PARSE_STR('/EOL=', line);
    if ((OPT_EOL != 'LF') && (OPT_EOL != 'CRLF')) {
        if (POS('/', KO_PATH) > 0) {
            OPT_EOL = 'LF';
        } else {
            OPT_EOL = 'CRLF';
        }
    }
    OPT_BAK = 1;
    if (POS('/BAK=0', line) > 0) {
        OPT_BAK = 0;
    }
    BACKUPS = OPT_BAK;
    OPT_SYN = 1;
    if (POS('/SYN=0', line) > 0) {
        OPT_SYN = 0;
    }
    KEYWORD_HIGHLIGHTING = OPT_SYN;
    OPT_RM = PARSE_INT('/RM=', line);
    if ((OPT_RM < 10) || (OPT_RM > 2000)) {
        OPT_RM = 78;
    }
}

IMPORT DWORD KOV_GETFRAMEHANDLE() KOVLIB 'KOV_GETFRAMEHANDLE';
IMPORT DWORD FindWindowExA(DWORD parent, DWORD after, ASCIIZ className, DWORD title)
    USER32 'FindWindowExA';

// The frame and the MDI client, for the macros that call the window system. A program
// directory written with "\" is the Windows editor's; the headless engine has no windows.
VOID FIND_FRAME
{
    FRAME = FRAME_HANDLE;
    CLIENT = CLIENT_HANDLE;
    if ((FRAME == 0) && (POS(CHAR(92), KO_PATH) > 0)) {
        FRAME = KOV_GETFRAMEHANDLE;
    }
    if ((CLIENT == 0) && (FRAME != 0)) {
        CLIENT = FindWindowExA(FRAME, 0, 'MDICLIENT', 0);
    }
}

MACRO KOV_BEGIN
{
    FIND_FRAME;
    RM('KOV^READ_OPTIONS');
    RM('OPTIONS^OPT_LANGUAGES');
    RM('KEYS^BIND');
    RM('KOV^HISTORY_READ');
    SET_GLOBAL_INT('~WIN_MAX', 1);
    SET_GLOBAL_INT('~PRINT_OK', FRAME != 0);
    RM('MENUS^MN_BUILD');
    RM('TOOLBOX^TB_BUILD');
    EOF_CR = 1;
    RM('SESSION^SESSION_OPTIONS');
    if (PARAM_COUNT == 0) {
        RM('SESSION^SESSION_REOPEN');
    }
    RM('PARMLOAD');
}

// True for a window that is empty, has no file and no changes: a new file can take it over.
INT UNUSED_WINDOW
{
    return((WINDOW_COUNT > 0) && (FILE_CHANGED == 0) && (LINES_IN_MEM <= 1) &&
           (GET_LINE == '') && (FILE_EXISTS(FILE_NAME) == 0));
}

// Every document window: typing replaces the selection (KEYS^TYPED sees each typed key), and
// its file's language colours it.
VOID WINDOW_SETUP
{
    EVENT_MACRO = 'KEYS^TYPED';
    EVENT_MODE = 0;
    RM('OPTIONS^OPT_COLOUR_WIN');
}

// Ctrl+N: a new, empty window with the line ends of the option.
MACRO NEW_FILE
{
    CREATE_WINDOW;
    if (OPT_EOL == 'LF') {
        LINE_TERMINATOR = CHAR(10);
    } else {
        LINE_TERMINATOR = CHAR(13) + CHAR(10);
    }
    WINDOW_SETUP;
    MAKE_WINDOW_VISIBLE(CUR_WINDOW);
}

// The recent files: the globals FILE_HISTORY1.. (the highest number the newest) and their count
// "/#=" in FILE_HISTORY, which the frame lists in File > Recent Files. They are kept in
// HISTORY.KOV of the configuration directory, a name a line, the newest last.
STR CONFIG_DIR
{
    if (USER_PATH != '') {
        return(USER_PATH);
    }
    return(KO_PATH);
}

INT HISTORY_COUNT
{
    return(PARSE_INT('/#=', GLOBAL_STR('FILE_HISTORY')));
}

VOID HISTORY_WRITE
{
    INT handle, i, count, written, error;
    if (S_CREATE_FILE(CONFIG_DIR + 'HISTORY.KOV', handle) != 0) {
        ERROR_LEVEL = 0;                // the list is kept for this session only
        return();
    }
    count = HISTORY_COUNT;
    for (i = 1; i <= count; i++) {
        error = S_WRITE_BYTES(GLOBAL_STR('FILE_HISTORY' + STR(i)) + CHAR(10), handle, written);
    }
    error = S_CLOSE_FILE(handle);
}

// name becomes the newest recent file (once); at most eight are kept.
VOID HISTORY_ADD(STR name)
{
    INT i, count, kept;
    STR entry[255];
    if ((name == '') || (COPY(name, 1, 1) == '?')) {
        return();
    }
    count = HISTORY_COUNT;
    kept = 0;
    for (i = 1; i <= count; i++) {
        entry = GLOBAL_STR('FILE_HISTORY' + STR(i));
        if ((entry != '') && (CAPS(entry) != CAPS(name)) && (count - i < 7)) {
            kept++;
            SET_GLOBAL_STR('FILE_HISTORY' + STR(kept), entry);
        }
    }
    kept++;
    SET_GLOBAL_STR('FILE_HISTORY' + STR(kept), name);
    SET_GLOBAL_STR('FILE_HISTORY', '/#=' + STR(kept));
    HISTORY_WRITE;
}

// The recent files of HISTORY.KOV, at start-up.
MACRO HISTORY_READ
{
    INT handle, error, kept, cut;
    STR data[2048], entry[255];
    if (S_OPEN_FILE(CONFIG_DIR + 'HISTORY.KOV', 0, handle) != 0) {
        ERROR_LEVEL = 0;                // no list yet
        return();
    }
    data = '';
    error = S_READ_BYTES(data, handle, 2048);
    error = S_CLOSE_FILE(handle);
    kept = 0;
    while ((data != '') && (kept < 8)) {
        cut = POS(CHAR(10), data);
        if (cut == 0) {
            cut = LENGTH(data) + 1;
        }
        entry = COPY(data, 1, cut - 1);
        data = COPY(data, cut + 1, 2048);
        if (POS(CHAR(13), entry) > 0) {
            entry = COPY(entry, 1, POS(CHAR(13), entry) - 1);
        }
        if (entry != '') {
            kept++;
            SET_GLOBAL_STR('FILE_HISTORY' + STR(kept), entry);
        }
    }
    SET_GLOBAL_STR('FILE_HISTORY', '/#=' + STR(kept));
}

// File > Recent Files > Clear List.
MACRO CLEAR_HISTORY
{
    SET_GLOBAL_STR('FILE_HISTORY', '/#=0');
    HISTORY_WRITE;
    MAKE_MESSAGE('The list of recent files is empty.');
}

// OPEN /F=name: the file in a window of its own, or the window that already has it brought to
// the front. Line ends are detected; a new file takes the option's; a read-only file says so.
MACRO OPEN
{
    STR name;
    name = PARSE_STR('/F=', MPARM_STR);
    if (name == '') {
        return();
    }
    if (SWITCH_FILE(FEXPAND(name))) {
        MAKE_WINDOW_VISIBLE(CUR_WINDOW);
        MAKE_MESSAGE(FILE_NAME + ' is already open.');
        return();
    }
    if (!UNUSED_WINDOW) {
        CREATE_WINDOW;
    }
    if (FILE_EXISTS(name)) {
        FILETYPE_OVERRIDE = 255;
        LOAD_FILE(name);
        if (ERROR_LEVEL != 0) {
            MAKE_MESSAGE(name + ' could not be read completely (error ' + STR(ERROR_LEVEL) +
                         ').');
        }
    } else {
        LOAD_FILE(name);
        FILE_NAME = FEXPAND(name);
        if (OPT_EOL == 'LF') {
            LINE_TERMINATOR = CHAR(10);
        } else {
            LINE_TERMINATOR = CHAR(13) + CHAR(10);
        }
        MAKE_MESSAGE('New file ' + FILE_NAME);
    }
    WINDOW_SETUP;
    MAKE_WINDOW_VISIBLE(CUR_WINDOW);
    HISTORY_ADD(FILE_NAME);
    RM('KovProc^NOTE_DISK');
    if (READ_ONLY) {
        MAKE_MESSAGE(FILE_NAME + ' is read-only.');
    }
    // Whatever failed was said on the message line (a new file is not found by design).
    ERROR_LEVEL = 0;
}

// Ctrl+O: asks for a file name, with the file dialog in the Windows editor and on the message
// line headless.
MACRO OPEN_ASK
{
    if (FRAME != 0) {
        RM('DIALOGS^DLG_OPEN');
        return();
    }
    RM('SEARCH^ASK /P=Open file: ');
    if (RETURN_INT) {
        RM('KOV^OPEN /F=' + RETURN_STR);
    }
}

// The files of the command line (at start-up, or handed over with /M=1); with none at
// start-up, one empty window.
MACRO PARMLOAD
{
    INT i, count;
    count = PARAM_COUNT;
    for (i = 1; i <= count; i++) {
        RM('KOV^OPEN /F=' + PARAM_STR(i));
    }
    if (WINDOW_COUNT == 0) {
        RM('KOV^NEW_FILE');
    }
    RM('KovProc^NOTE_ALL_DISKS');
}

// The question about one changed file: 1 save, 2 do not save, 0 cancel. The Windows editor
// asks in a message box; without a window system nobody can answer, so the answer is the one
// that loses nothing (save), as the engine's own questions are answered there.
INT ASK_SAVE(STR name)
{
    INT answer;
    // A document window without a window handle: no window system.
    if (WINDOW_HANDLE == 0) {
        MAKE_MESSAGE('Save changes to ' + name + '? Yes (no one to ask)');
        return(1);
    }
    // Yes / No / Cancel, a question mark, modal to all of the editor's windows.
    answer = MessageBoxA(FRAME, 'Save changes to ' + name + '?', 'Kovara', 3 + 32 + 8192);
    if (answer == 6) {
        return(1);
    }
    if (answer == 7) {
        return(2);
    }
    return(0);
}

// ASK_ONE /F=name: the same question for other macros, the answer in RETURN_INT.
MACRO ASK_ONE
{
    RETURN_INT = ASK_SAVE(PARSE_STR('/F=', MPARM_STR));
}

// The editor closes (RETURN_INT 1, QUIT) unless the user cancels at one of the changed files;
// each changed file is saved or left as the user answers.
MACRO EXIT
{
    INT i, answer, keep;
    RETURN_INT = 0;
    RM('SESSION^SESSION_CLOSING');
    keep = RETURN_INT;
    RETURN_INT = 0;
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        if (FILE_CHANGED && !keep) {
            answer = ASK_SAVE(FILE_NAME);
            if (answer == 0) {
                MAKE_MESSAGE('Not closed.');
                return();
            }
            if (answer == 1) {
                RM('KEYS^SAVE');
                if (FILE_CHANGED) {
                    return();           // not saved: the message says why; nothing is lost
                }
            }
        }
    }
    RM('SESSION^SESSION_KEEP');
    RETURN_INT = 1;
    QUIT(0);
}

// After a macro error the message line names it once more, so that it is not missed.
MACRO KOERROR
{
    if (ERROR_LEVEL != 0) {
        MAKE_MESSAGE('Error ' + STR(ERROR_LEVEL) + ': ' + ERROR_STR);
    }
}

// True for a window whose buffer has never had a file name.
INT UNTITLED
{
    return(COPY(FILE_NAME, 1, 1) == '?');
}

// File > Save As: SAVE_AS /F=name saves the current text under a new name, which the window
// then keeps (KEYS^SAVE does the work).
MACRO SAVE_AS
{
    STR name[255];
    name = PARSE_STR('/F=', MPARM_STR);
    if (name == '') {
        return();
    }
    RM('KEYS^SAVE /F=' + QUOTED(name));
    if (!FILE_CHANGED) {
        HISTORY_ADD(FILE_NAME);
        RM('OPTIONS^OPT_COLOUR_WIN');
    }
}

// Asks for the new name: with the file dialog in the Windows editor, on the message line
// headless.
MACRO SAVE_AS_ASK
{
    STR name[255];
    if (FRAME != 0) {
        RM('DIALOGS^DLG_SAVE_AS');
        return();
    }
    name = FILE_NAME;
    if (UNTITLED) {
        name = '';
    }
    RM('SEARCH^ASK /P=Save as: /D=' + name);
    if (RETURN_INT) {
        RM('KOV^SAVE_AS /F=' + QUOTED(RETURN_STR));
    }
}

// File > Save All: every changed file is saved; the current window stays current.
MACRO SAVE_ALL
{
    INT i, here, saved;
    here = CUR_WINDOW;
    saved = 0;
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        if (FILE_CHANGED) {
            RM('KEYS^SAVE');
            if (!FILE_CHANGED) {
                saved++;
            }
        }
    }
    SWITCH_WINDOW(here);
    MAKE_MESSAGE(STR(saved) + ' files saved.');
}

// Window > Close All: every window is closed as its close box closes it (a changed file is
// asked about); a Cancel stops there.
MACRO CLOSE_ALL
{
    INT count;
    while (WINDOW_COUNT > 0) {
        count = WINDOW_COUNT;
        SWITCH_WINDOW(count);
        RM('Window^WinOp /T=1');
        if (WINDOW_COUNT == count) {
            return();
        }
    }
}

// File > Print (Ctrl+P): the print dialog and the engine's printing in the Windows editor;
// the headless engine has no printer.
MACRO PRINT_FILE
{
    if (FRAME != 0) {
        RM('DIALOGS^DLG_PRINT');
        return();
    }
    MAKE_MESSAGE('Printing needs the Windows editor.');
}
