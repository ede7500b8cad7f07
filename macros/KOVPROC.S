// The macros the engine runs on its own events: window operations, clicks on the status
// window and the window strips, the mouse, printing headers, the macro debugger and the
// storing of a recorded keystroke macro. Loaded at every start, next to the macro library.
MACRO_FILE KovProc;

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

// Window management of the Windows editor.
IMPORT INT SendMessageA(DWORD window, DWORD message, DWORD wparam, DWORD lparam)
    USER32 'SendMessageA';
IMPORT INT ShowWindow(DWORD window, DWORD command) USER32 'ShowWindow';

IMPORT INT MessageBoxA(DWORD owner, ASCIIZ message, ASCIIZ caption, DWORD style)
    USER32 'MessageBoxA';
IMPORT DWORD DragQueryFileA(DWORD drop, DWORD index, &ASCIIZ name, DWORD size)
    SHELL32 'DragQueryFileA';
IMPORT VOID DragFinish(DWORD drop) SHELL32 'DragFinish';

// The toolbox shows what can be done now.
MACRO UpdateToolboxes
{
    UPDATE_STATUS_LINE;
    RM('TOOLBOX^TB_UPDATE');
}

// How a file stands on disk: its time and size, '' when it is not there.
STR DISK_STAMP(STR name)
{
    if (FIRST_FILE(name) != 0) {
        return('');
    }
    return(STR(LAST_FILE_TIME) + '/' + STR(LAST_FILE_SIZE));
}

// The current window's file as it stands on disk now is the one its text came from or went
// to; KOV^OPEN and KEYS^SAVE run it after a load and a save (~DISK<window id>).
MACRO NOTE_DISK
{
    SET_GLOBAL_STR('~DISK' + STR(WINDOW_ID), DISK_STAMP(FILE_NAME));
    ERROR_LEVEL = 0;                    // a file not on disk (yet) has no stamp
}

// Every window whose file's stamp is not known yet gets it (the files opened before the
// library ran); the current window stays current.
MACRO NOTE_ALL_DISKS
{
    INT i, here;
    here = CUR_WINDOW;
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        if (GLOBAL_STR('~DISK' + STR(WINDOW_ID)) == '') {
            RM('KovProc^NOTE_DISK');
        }
    }
    if ((here >= 1) && (here <= WINDOW_COUNT)) {
        SWITCH_WINDOW(here);
    }
}

// The current window's text read again from its file.
VOID RELOAD
{
    STR name[255];
    name = FILE_NAME;
    BLOCK_OFF;
    ERASE_WINDOW;
    FILETYPE_OVERRIDE = 255;
    LOAD_FILE(name);
    FILE_CHANGED = 0;
    RM('KovProc^NOTE_DISK');
}

// The editor became the active program again: each file that another program changed on disk
// since it was loaded (or saved) is offered for reloading. A window with unsaved changes says
// that they would be lost.
MACRO KovActivate
{
    INT i, here, answer, line;
    STR question[255], known, now;
    UPDATE_STATUS_LINE;
    here = CUR_WINDOW;
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        if (COPY(FILE_NAME, 1, 1) != '?') {
            known = GLOBAL_STR('~DISK' + STR(WINDOW_ID));
            now = DISK_STAMP(FILE_NAME);
            if ((known == '') || (now == '')) {
                SET_GLOBAL_STR('~DISK' + STR(WINDOW_ID), now);
            } else if (now != known) {
                SET_GLOBAL_STR('~DISK' + STR(WINDOW_ID), now);
                question = FILE_NAME + ' was changed by another program. Load it again?';
                if (FILE_CHANGED) {
                    question = question + ' Your changes to it would be lost.';
                }
                answer = 6;
                if (WINDOW_HANDLE != 0) {
                    answer = MessageBoxA(FRAME, question, 'Kovara', 4 + 32 + 8192);
                }
                if (answer == 6) {
                    line = C_LINE;
                    RELOAD;
                    GOTO_LINE(line);
                    MAKE_MESSAGE('Loaded again: ' + FILE_NAME);
                }
            }
        }
    }
    if ((here >= 1) && (here <= WINDOW_COUNT)) {
        SWITCH_WINDOW(here);
    }
    ERROR_LEVEL = 0;                    // files no longer on disk have no stamp
}

// Files dropped on the frame: the engine pushes the drop handle; each file opens in a window
// of its own (or the one that has it comes to the front).
MACRO ProcDragDrop(INT drop)
{
    INT count, i, got;
    STR name[255];
    if (drop == 0) {
        return();
    }
    count = DragQueryFileA(drop, -1, name, 0);
    for (i = 0; i < count; i++) {
        name = '';
        PAD_STR(name, 255, ' ');
        got = DragQueryFileA(drop, i, name, 255);
        if (got > 0) {
            RM('KOV^OPEN /F=' + QUOTED(COPY(name, 1, got)));
        }
    }
    DragFinish(drop);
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

// A recent file from the File menu: /F=1 is the most recent, the frame's item "&1" (the frame
// sends the item's number). The files are the globals FILE_HISTORY1.. (the highest number the
// most recent), their count "/#=" in FILE_HISTORY.
MACRO QUICKLOAD
{
    INT n, count;
    STR name;
    n = PARSE_INT('/F=', MPARM_STR);
    count = PARSE_INT('/#=', GLOBAL_STR('FILE_HISTORY'));
    if ((n < 1) || (n > count)) {
        MAKE_MESSAGE('No such recent file.');
        return();
    }
    name = GLOBAL_STR('FILE_HISTORY' + STR(count - n + 1));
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
    if ((handle == 0) || (CLIENT == 0)) {
        return();                       // no window system: nothing to show differently
    }
    // ~WIN_MAX: 0 once the user restored a window, 1 (the start) while windows are maximised.
    if (t == 8) {
        SET_GLOBAL_INT('~WIN_MAX', 0);
        answer = SendMessageA(CLIENT, 547, handle, 0);       // WM_MDIRESTORE
    } else if (t == 10) {
        answer = ShowWindow(handle, 6);                              // SW_MINIMIZE
    } else if (t == 11) {
        SET_GLOBAL_INT('~WIN_MAX', 1);
        answer = SendMessageA(CLIENT, 549, handle, 0);       // WM_MDIMAXIMIZE
    } else if (t == 15) {
        // A new window follows the others: maximised while they are (and the first one).
        if (GLOBAL_INT('~WIN_MAX') != 0) {
            answer = SendMessageA(CLIENT, 549, handle, 0);   // WM_MDIMAXIMIZE
        }
    }
}

// SHOW_WINDOW /N=n: window n becomes current and comes to the front.
MACRO SHOW_WINDOW
{
    INT n, answer;
    n = PARSE_INT('/N=', MPARM_STR);
    if ((n < 1) || (n > WINDOW_COUNT)) {
        return();
    }
    SWITCH_WINDOW(n);
    MAKE_WINDOW_VISIBLE(n);
    if ((WINDOW_HANDLE != 0) && (CLIENT != 0)) {
        answer = SendMessageA(CLIENT, 546, WINDOW_HANDLE, 0);       // WM_MDIACTIVATE
    }
}

// Ctrl+F6 / Ctrl+Tab (/D=1) and with Shift (/D=-1): the next or the previous window in window
// order, round the end.
MACRO NEXT_WINDOW
{
    INT n, step;
    if (WINDOW_COUNT < 2) {
        return();
    }
    step = PARSE_INT('/D=', MPARM_STR);
    if (step >= 0) {
        step = 1;
    } else {
        step = -1;
    }
    n = CUR_WINDOW + step;
    if (n > WINDOW_COUNT) {
        n = 1;
    }
    if (n < 1) {
        n = WINDOW_COUNT;
    }
    SWITCH_WINDOW(n);
    MAKE_WINDOW_VISIBLE(n);
    if ((WINDOW_HANDLE != 0) && (CLIENT != 0)) {
        n = SendMessageA(CLIENT, 546, WINDOW_HANDLE, 0);     // WM_MDIACTIVATE
    }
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

// A text into the memory at address, cut to 127 characters and ended by a NUL.
VOID POKE_TEXT(INT address, STR value)
{
    INT i, count;
    count = LENGTH(value);
    if (count > 127) {
        count = 127;
    }
    for (i = 1; i <= count; i++) {
        MEMB(address + i - 1, ASCII(COPY(value, i, 1)));
    }
    MEMB(address + count, 0);
}

// Once per printed page: the engine pushes the addresses of the print dialog record, the print
// settings and the page record (its size word, then: window number 0, header 6, footer 134,
// page number 266, printable rows 276). The header is the file name and the date, the footer
// "Page n of m". Run from a command line (nothing pushed) it does nothing.
MACRO TRANSHF(INT dialog, INT settings, INT page)
{
    INT data, here, window;
    STR texts[255];
    if (page == 0) {
        return();
    }
    data = page + 2;
    window = MEMP(data);
    here = CUR_WINDOW;
    if ((window != here) && (window >= 1) && (window <= WINDOW_COUNT)) {
        SWITCH_WINDOW(window);
    }
    RM('KovProc^HF_TEXT /P=' + STR(MEMP(data + 266)) + '/L=' + STR(MEMW(data + 276)) +
       '/N=' + STR(LINES_IN_MEM));
    texts = RETURN_STR;
    POKE_TEXT(data + 6, COPY(texts, 1, POS(CHAR(9), texts) - 1));
    POKE_TEXT(data + 134, COPY(texts, POS(CHAR(9), texts) + 1, 255));
    if (CUR_WINDOW != here) {
        SWITCH_WINDOW(here);
    }
}

// A right click in the text: Cut, Copy, Paste and Select All at the mouse pointer.
MACRO MouseRClick
{
    RM('MENUS^MN_CONTEXT');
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

// The debugger's question: 1 step, 2 continue, 0 abort. Headless nobody can answer, and the
// run goes on.
INT DEBUG_ASK(STR where)
{
    INT answer;
    if (FRAME == 0) {
        return(2);
    }
    // Abort / Retry / Ignore with a question mark: Retry steps, Ignore continues.
    answer = MessageBoxA(FRAME, where + CHAR(13) + CHAR(10) + CHAR(13) + CHAR(10) +
                         'Retry: one step.   Ignore: continue.   Abort: stop the macro.',
                         'Kovara macro debugger', 2 + 32 + 8192);
    if (answer == 4) {
        return(1);
    }
    if (answer == 5) {
        return(2);
    }
    return(0);
}

// The macro debugger: /B=0/N=macro/FN=file when a debugged run starts, /B=1 at a breakpoint,
// /B=2 before each step while stepping, /B=3 when the run ends. Each asks whether to step,
// continue or stop; ABORT_MACRO set stops the run, SINGLE_STEP set keeps it stepping.
MACRO KODEBUG
{
    INT b, answer;
    STR where[255];
    b = PARSE_INT('/B=', MPARM_STR);
    ABORT_MACRO = 0;
    if (b == 3) {
        MAKE_MESSAGE('The debugged macro ended.');
        return();
    }
    if (b == 0) {
        SET_GLOBAL_STR('~DBG_MACRO', PARSE_STR('/N=', MPARM_STR));
        where = 'Debugging ' + PARSE_STR('/N=', MPARM_STR) + ' of ' +
                PARSE_STR('/FN=', MPARM_STR);
        MAKE_MESSAGE(where);
    } else if (b == 1) {
        // A breakpoint this debugger did not set: its replaced byte is not known, so the run
        // cannot go on past it.
        MAKE_MESSAGE('Breakpoint reached in ' + GLOBAL_STR('~DBG_MACRO') + ' at ' +
                     STR(CURRENT_ADDR) + '; the macro stops.');
        ABORT_MACRO = 1;
        return();
    } else {
        where = GLOBAL_STR('~DBG_MACRO') + ': the next instruction is at ' + STR(CURRENT_ADDR);
    }
    answer = DEBUG_ASK(where);
    if (answer == 0) {
        ABORT_MACRO = 1;
        SINGLE_STEP = 1;
    } else if (answer == 1) {
        SINGLE_STEP = 1;
    } else {
        SINGLE_STEP = 0;
    }
}

// A recording has ended: it becomes the keystroke macro that Ctrl+Shift+P plays.
MACRO MakeKeyMac
{
    SET_GLOBAL_STR('@KEYMAC', GET_RECORD_BUFFER);
    GLOBAL_TO_KEY(1872, '@KEYMAC', 0);          // Ctrl+Shift+P
    MAKE_MESSAGE('Recorded; Ctrl+Shift+P plays it.');
}
