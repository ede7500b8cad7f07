// The macros the engine runs on its own events: window operations, clicks on the status
// window and the window strips, the mouse, printing headers, the macro debugger and the
// storing of a recorded keystroke macro. Loaded at every start, next to the macro library.
MACRO_FILE KovProc;

// Window management of the Windows editor.
IMPORT INT SendMessageA(DWORD window, DWORD message, DWORD wparam, DWORD lparam)
    USER32 'SendMessageA';
IMPORT INT ShowWindow(DWORD window, DWORD command) USER32 'ShowWindow';

// The toolbox shows what can be done now.
// FIXME: no toolbox exists yet; only the status line is brought up to date.
MACRO UpdateToolboxes
{
    UPDATE_STATUS_LINE;
}

// The editor became the active program again.
// FIXME: files changed on disk by another program are to be noticed here (reload question).
MACRO KovActivate
{
    UPDATE_STATUS_LINE;
}

// Files dropped on the frame.
// FIXME: the drop handle the engine pushes is to be read with DragQueryFileA and each file
// opened with KOV^OPEN; until the language can take the pushed value, drops are ignored.
MACRO ProcDragDrop
{
    MAKE_MESSAGE('Dropped files are not opened yet; use Ctrl+O.');
}

// A click on a field of the status window (/T= 10 position, 11 mode, 12 Caps, 13 Num,
// 14 recording), or on a document window's strip (/T= 32 and up: the label, 64 and up: the
// state bitmaps, plus the mouse key state).
MACRO STATOP
{
    INT t;
    STR ends;
    t = PARSE_INT('/T=', MPARM_STR);
    if (t >= 64) {
        if (READ_ONLY) {
            MAKE_MESSAGE(FILE_NAME + ' is read-only.');
        } else if (FILE_CHANGED) {
            MAKE_MESSAGE(FILE_NAME + ' has unsaved changes.');
        } else {
            MAKE_MESSAGE(FILE_NAME + ' is saved.');
        }
    } else if (t >= 32) {
        ends = 'DOS line ends';
        if (LINE_TERMINATOR == CHAR(10)) {
            ends = 'Unix line ends';
        }
        MAKE_MESSAGE(FILE_NAME + ': line ' + STR(C_LINE) + ', column ' + STR(C_COL) + ', ' +
                     ends);
    } else if (t == 10) {
        RM('SEARCH^GOTO_ASK');
    } else if (t == 11) {
        RM('KEYS^INS_KEY');
    } else if (t == 14) {
        KEY_RECORD;
    }
}

// Help for what is being done (the menu item or dialog in !KOVHELP_CONTEXT).
// FIXME: the help file and its viewer do not exist yet; the key summary is shown instead.
MACRO KOVHELP_CONTEXT
{
    STR context;
    context = GLOBAL_STR('!KOVHELP_CONTEXT');
    if (context != '') {
        context = context + ': ';
    }
    MAKE_MESSAGE(context + 'Ctrl+O open, Ctrl+S save, Ctrl+F find, Ctrl+H replace, ' +
                 'Ctrl+G go to line, Shift+arrows mark, Ctrl+C/X/V copy, cut, paste');
}

// A recent file from the File menu: /F=0 is the most recent. The files are the globals
// FILE_HISTORY1.. (the highest number the most recent), their count "/#=" in FILE_HISTORY.
MACRO QUICKLOAD
{
    INT n, count;
    STR name;
    n = PARSE_INT('/F=', MPARM_STR);
    count = PARSE_INT('/#=', GLOBAL_STR('FILE_HISTORY'));
    if ((n < 0) || (n >= count)) {
        MAKE_MESSAGE('No such recent file.');
        return();
    }
    name = GLOBAL_STR('FILE_HISTORY' + STR(count - n));
    if (name == '') {
        MAKE_MESSAGE('No such recent file.');
        return();
    }
    RM('KOV^OPEN /F=' + name);
}

// The question about one changed file, as EXIT asks it: 1 save, 2 do not save, 0 cancel.
INT CLOSE_ASK(STR name)
{
    RM('KOV^ASK_ONE /F=' + name);
    return(RETURN_INT);
}

// Window operations: /T=15 after a window is made, 1 close, 8 restore, 10 minimise,
// 11 maximise.
MACRO WINOP
{
    INT t, answer, handle;
    t = PARSE_INT('/T=', MPARM_STR);
    handle = WINDOW_HANDLE;
    if (t == 1) {
        if (FILE_CHANGED) {
            answer = CLOSE_ASK(FILE_NAME);
            if (answer == 0) {
                return();
            }
            if (answer == 1) {
                RM('KEYS^SAVE');
                if (FILE_CHANGED) {
                    return();
                }
            }
        }
        DELETE_WINDOW;
        return();
    }
    if ((handle == 0) || (CLIENT_HANDLE == 0)) {
        return();                       // no window system: nothing to show differently
    }
    if (t == 8) {
        answer = SendMessageA(CLIENT_HANDLE, 547, handle, 0);       // WM_MDIRESTORE
    } else if (t == 10) {
        answer = ShowWindow(handle, 6);                              // SW_MINIMIZE
    } else if (t == 11) {
        answer = SendMessageA(CLIENT_HANDLE, 549, handle, 0);       // WM_MDIMAXIMIZE
    }
    // FIXME: /T=15 is to give a new window the state (maximised) of the one before it, once
    // the shell keeps document windows maximised.
}

// Another window becomes current (the next one in window order).
MACRO FINDWIN
{
    INT n;
    if (WINDOW_COUNT < 2) {
        return();
    }
    n = CUR_WINDOW + 1;
    if (n > WINDOW_COUNT) {
        n = 1;
    }
    SWITCH_WINDOW(n);
}

STR TABS_OFF(STR s)
{
    STR r[2048];
    r = s;
    while (POS(CHAR(9), r) > 0) {
        r = STR_DEL(r, POS(CHAR(9), r), 1);
    }
    return(r);
}

// True for a line with nothing but blanks and tabs.
INT BLANK_LINE
{
    return(REMOVE_SPACE(TABS_OFF(GET_LINE)) == '');
}

// The cursor to the start of the next line: 0 (and the cursor where it was) when there is
// no further text.
INT STEP_DOWN
{
    INT line = C_LINE, col = C_COL;
    DOWN;
    HOME;
    if (AT_EOF) {
        GOTO_LINE(line);
        GOTO_COL(col);
        return(0);
    }
    return(1);
}

// The cursor goes to the first line of the next paragraph (past this one and the blank lines
// after it), or stays where it is when no paragraph follows.
MACRO NEXT_PARAGRAPH
{
    INT line = C_LINE, col = C_COL;
    while (!BLANK_LINE) {
        if (!STEP_DOWN) {
            return();
        }
    }
    while (BLANK_LINE) {
        if (!STEP_DOWN) {
            GOTO_LINE(line);
            GOTO_COL(col);
            return();
        }
    }
    HOME;
}

// The header (file name and date) and footer ("Page n of m") of a printed page, in
// RETURN_STR as header, a tab, footer. /P= page, /L= printable rows, /N= lines in all.
MACRO HF_TEXT
{
    INT page, rows, lines, pages;
    page = PARSE_INT('/P=', MPARM_STR);
    rows = PARSE_INT('/L=', MPARM_STR);
    lines = PARSE_INT('/N=', MPARM_STR);
    if (rows < 1) {
        rows = 1;
    }
    pages = (lines + rows - 1) / rows;
    if (pages < page) {
        pages = page;
    }
    RETURN_STR = TRUNCATE_PATH(FILE_NAME) + '    ' + DATE + CHAR(9) + 'Page ' + STR(page) +
                 ' of ' + STR(pages);
}

// Once per printed page.
// FIXME: the engine pushes the addresses of the print, settings and page records; the texts
// of HF_TEXT are to be written into the page record (header at offset 6, footer at 134 of its
// data) once the language can take the pushed values. Until then the page gets no texts.
MACRO TRANSHF
{
    RM('KovProc^HF_TEXT /P=1/L=60/N=' + STR(LINES_IN_MEM));
}

// A right click in the text.
// FIXME: the context menu (Cut, Copy, Paste, Select All) comes with the menus; until then the
// message line names the keys.
MACRO MouseRClick
{
    MAKE_MESSAGE('Ctrl+X cut, Ctrl+C copy, Ctrl+V paste, Ctrl+A select all');
}

// True for a character of a word: letters, digits and "_".
INT WORD_CHAR(STR c)
{
    if (c == '') {
        return(0);
    }
    return(POS(CAPS(c), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_') > 0);
}

// A double click marks the word under the cursor as the selection.
MACRO MouseDblClick
{
    STR ln[2048];
    INT first, after, line;
    ln = GET_LINE;
    line = C_LINE;
    first = C_COL;
    after = C_COL;
    while ((first > 1) && WORD_CHAR(COPY(ln, first - 1, 1))) {
        first--;
    }
    while (WORD_CHAR(COPY(ln, after, 1))) {
        after++;
    }
    if (after == first) {
        return();
    }
    BLOCK_OFF;
    GOTO_COL(first);
    STR_BLOCK_BEGIN;
    GOTO_COL(after);
    BLOCK_END;
    SET_GLOBAL_INT('~SEL_ON', 1);
    SET_GLOBAL_INT('~SEL_LINE', line);
    SET_GLOBAL_INT('~SEL_COL', first);
}

// The macro debugger: /B=0/N=macro/FN=file when a debugged run starts, /B=1 at a breakpoint,
// /B=2 before each step, /B=3 when the run ends. ABORT_MACRO set stops the run.
// FIXME: the step / continue / abort box comes with the dialogs; until then every run goes on
// and the message line follows it.
MACRO KODEBUG
{
    INT b;
    b = PARSE_INT('/B=', MPARM_STR);
    ABORT_MACRO = 0;
    if (b == 0) {
        MAKE_MESSAGE('Debugging ' + PARSE_STR('/N=', MPARM_STR) + ' of ' +
                     PARSE_STR('/FN=', MPARM_STR));
    } else if (b == 1) {
        MAKE_MESSAGE('Breakpoint reached; the macro goes on.');
    } else if (b == 3) {
        MAKE_MESSAGE('The debugged macro ended.');
    }
}

// A recording has ended: it becomes the keystroke macro that Ctrl+Shift+P plays.
MACRO MakeKeyMac
{
    SET_GLOBAL_STR('@KEYMAC', GET_RECORD_BUFFER);
    GLOBAL_TO_KEY(1872, '@KEYMAC', 0);          // Ctrl+Shift+P
    MAKE_MESSAGE('Recorded; Ctrl+Shift+P plays it.');
}
