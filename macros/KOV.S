// Start-up, files and closing: the editor opens the files of its command line (and those a
// second launcher hands over) in windows of their own with the key map of KEYS, keeps each
// file's line ends, and asks about every changed file before it closes.
//
// Options are one line of parameters in the file OPTIONS.KOV of the user's configuration
// directory (the program directory when there is none), read at start-up:
//   /EOL=LF or /EOL=CRLF   line ends of new files (default: the system's own)
//   /BAK=0 or /BAK=1       no backups, or the old file kept as NAME.BAK when it is saved
MACRO_FILE KOV;

GLOBAL
{
    STR OPT_EOL '~OPT_EOL';
    INT OPT_BAK '~OPT_BAK';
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
}

MACRO KOV_BEGIN
{
    RM('KOV^READ_OPTIONS');
    RM('KEYS^BIND');
    EOF_CR = 1;
    RM('PARMLOAD');
}

// True for a window that is empty, has no file and no changes: a new file can take it over.
INT UNUSED_WINDOW
{
    return((WINDOW_COUNT > 0) && (FILE_CHANGED == 0) && (LINES_IN_MEM <= 1) &&
           (GET_LINE == '') && (FILE_EXISTS(FILE_NAME) == 0));
}

// Every document window: typing replaces the selection (KEYS^TYPED sees each typed key).
VOID WINDOW_SETUP
{
    EVENT_MACRO = 'KEYS^TYPED';
    EVENT_MODE = 0;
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
    if (READ_ONLY) {
        MAKE_MESSAGE(FILE_NAME + ' is read-only.');
    }
}

// Ctrl+O: asks for a file name on the message line.
// FIXME: the Windows editor asks with the common file dialog once it is hooked up.
MACRO OPEN_ASK
{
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
    answer = MessageBoxA(FRAME_HANDLE, 'Save changes to ' + name + '?', 'Kovara', 3 + 32 + 8192);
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
    INT i, answer;
    RETURN_INT = 0;
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        if (FILE_CHANGED) {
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
