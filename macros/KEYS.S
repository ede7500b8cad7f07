// The editor's key map: the keys a Windows or Linux user already knows (Ctrl+S saves, Ctrl+Z
// undoes, Shift with a movement key marks, Ctrl+C/X/V copy, cut and paste), together with the
// older block keys F6..F10. The same map serves the Windows editor and typing sessions in the
// headless engine:
//   scripts/run-headless --run 'KEYS^EDIT FILE' --keys 'text<Enter>more<Ctrl+S>'
// EDIT binds the keys and loads FILE with its line ends detected (DOS, Unix or binary); a
// saved file keeps the line ends it came with, its last line included.
// Key codes are flags * 256 + virtual key: flags 129 for the grey cursor keys, 131 with Shift,
// 133 with Ctrl, 135 with Ctrl and Shift; 1 for other keys, 3 with Shift, 5 with Ctrl.
MACRO_FILE KEYS;

// A block marked with Shift and a movement key is "the selection": a stream block from the
// place where the marking began (its anchor, kept in these globals) to the cursor. A plain
// movement switches it off again; blocks marked with F6/F7 are left alone.
GLOBAL
{
    INT SEL_ON '~SEL_ON', SEL_LINE '~SEL_LINE', SEL_COL '~SEL_COL';
}

// The characters of a word (compared in upper case).
STR WORD_LETTERS
{
    return('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_');
}

// True when the current block is the selection.
INT HAS_SEL
{
    return((SEL_ON != 0) && (BLOCK_STAT == 3));
}

// Before a plain movement: the selection goes.
VOID UNSELECT
{
    if (HAS_SEL) {
        BLOCK_OFF;
    }
    SEL_ON = 0;
}

// Before a movement with Shift: a new selection is anchored at the cursor unless one is on.
VOID SEL_START
{
    if (!HAS_SEL) {
        BLOCK_OFF;
        SEL_LINE = C_LINE;
        SEL_COL = C_COL;
        SEL_ON = 1;
    }
}

// After a movement with Shift: the selection runs from the anchor to the cursor.
VOID SEL_END
{
    INT line = C_LINE, col = C_COL;
    BLOCK_OFF;
    if ((line == SEL_LINE) && (col == SEL_COL)) {
        return();
    }
    GOTO_LINE(SEL_LINE);
    GOTO_COL(SEL_COL);
    STR_BLOCK_BEGIN;
    GOTO_LINE(line);
    GOTO_COL(col);
    BLOCK_END;
    SEL_ON = 1;
}

// Plain movements.
MACRO MV_UP { UNSELECT; UP; }
MACRO MV_DOWN { UNSELECT; DOWN; }
MACRO MV_LEFT { UNSELECT; LEFT; }
MACRO MV_RIGHT { UNSELECT; RIGHT; }
MACRO MV_HOME { UNSELECT; HOME; }
MACRO MV_END { UNSELECT; EOL; }
MACRO MV_PGUP { UNSELECT; PAGE_UP; }
MACRO MV_PGDN { UNSELECT; PAGE_DOWN; }
MACRO MV_TOF { UNSELECT; TOF; }
MACRO MV_EOF { UNSELECT; EOF; }
MACRO MV_WLEFT { UNSELECT; WORD_LEFT; }
MACRO MV_WRIGHT { UNSELECT; WORD_RIGHT; }

// The same movements with Shift, marking as they go.
MACRO SH_UP { SEL_START; UP; SEL_END; }
MACRO SH_DOWN { SEL_START; DOWN; SEL_END; }
MACRO SH_LEFT { SEL_START; LEFT; SEL_END; }
MACRO SH_RIGHT { SEL_START; RIGHT; SEL_END; }
MACRO SH_HOME { SEL_START; HOME; SEL_END; }
MACRO SH_END { SEL_START; EOL; SEL_END; }
MACRO SH_PGUP { SEL_START; PAGE_UP; SEL_END; }
MACRO SH_PGDN { SEL_START; PAGE_DOWN; SEL_END; }
MACRO SH_TOF { SEL_START; TOF; SEL_END; }
MACRO SH_EOF { SEL_START; EOF; SEL_END; }
MACRO SH_WLEFT { SEL_START; WORD_LEFT; SEL_END; }
MACRO SH_WRIGHT { SEL_START; WORD_RIGHT; SEL_END; }

// Ctrl+A: the whole text becomes the selection.
MACRO SEL_ALL
{
    UNSELECT;
    TOF;
    SEL_START;
    EOF;
    EOL;
    SEL_END;
}

// Delete and Backspace take the selection when there is one: 1 when it was taken.
INT TAKE_SEL
{
    if (!HAS_SEL) {
        return(0);
    }
    DELETE_BLOCK;
    SEL_ON = 0;
    return(1);
}

MACRO DEL_KEY
{
    if (!TAKE_SEL) {
        DEL_CHAR;
    }
}

MACRO BS_KEY
{
    if (!TAKE_SEL) {
        BACK_SPACE;
    }
}

// Ctrl+Backspace: the word left of the cursor (at the start of a line, the line break).
MACRO BS_WORD
{
    INT line = C_LINE, col = C_COL;
    UNSELECT;
    WORD_LEFT;
    if ((C_LINE == line) && (C_COL < col)) {
        DEL_CHARS(col - C_COL);
    } else {
        GOTO_LINE(line);
        GOTO_COL(col);
        BACK_SPACE;
    }
}

// Ctrl+C / Ctrl+Ins: the marked block onto the clipboard; Ctrl+X / Shift+Del also removes it.
// 1 when the clipboard took it.
INT TO_CLIP
{
    if (BLOCK_STAT == 0) {
        MAKE_MESSAGE('Nothing is marked.');
        return(0);
    }
    if (WIN3_COPY != 0) {
        MAKE_MESSAGE('The clipboard could not take the block.');
        return(0);
    }
    return(1);
}

MACRO COPY_CLIP
{
    TO_CLIP;
}

MACRO CUT_CLIP
{
    if (TO_CLIP) {
        DELETE_BLOCK;
        SEL_ON = 0;
    }
}

// Ctrl+V / Shift+Ins: the clipboard's text replaces the selection, or goes in at the cursor;
// the cursor ends after it.
MACRO PASTE_CLIP
{
    INT result;
    if (WIN3_CLIPBOARD == 0) {
        MAKE_MESSAGE('The clipboard holds no text.');
        return();
    }
    PUSH_UNDO;
    TAKE_SEL;
    SEL_ON = 0;
    result = WIN3_PASTE;
    BLOCK_OFF;
    POP_UNDO;
    if (result != 0) {
        MAKE_MESSAGE('The clipboard text could not be pasted.');
    }
}

// Tab and Shift+Tab: a marked block's lines are indented by four blanks or lose up to four
// leading blanks (or one tab); without a block Tab types a tab and Shift+Tab moves back one
// tab stop.
VOID SHIFT_LINES(INT inward)
{
    INT line, first, last, col, n;
    STR ln[2048];
    first = BLOCK_LINE1;
    last = BLOCK_LINE2;
    // A stream block that ends before the first column of its last line leaves that line out.
    if ((BLOCK_STAT == 3) && (BLOCK_COL2 < 1) && (last > first)) {
        last--;
    }
    line = C_LINE;
    col = C_COL;
    PUSH_UNDO;
    for (n = first; n <= last; n++) {
        GOTO_LINE(n);
        ln = GET_LINE;
        if (inward) {
            if (ln != '') {
                PUT_LINE('    ' + ln);
            }
        } else if (COPY(ln, 1, 1) == CHAR(9)) {
            PUT_LINE(STR_DEL(ln, 1, 1));
        } else {
            col = 0;
            while ((col < 4) && (COPY(ln, col + 1, 1) == ' ')) {
                col++;
            }
            if (col > 0) {
                PUT_LINE(STR_DEL(ln, 1, col));
            }
        }
    }
    POP_UNDO;
    GOTO_LINE(line);
    HOME;
}

MACRO TAB_KEY
{
    if (BLOCK_STAT != 0) {
        SHIFT_LINES(1);
    } else {
        TEXT(CHAR(9));
    }
}

MACRO BTAB_KEY
{
    if (BLOCK_STAT != 0) {
        SHIFT_LINES(0);
    } else {
        TAB_LEFT;
    }
}

// Edit > Indent and Unindent (/I=1 or /I=0): the marked block's lines, or the cursor line.
MACRO INDENT_LINES
{
    INT marked;
    marked = BLOCK_STAT != 0;
    if (!marked) {
        BLOCK_BEGIN;
        BLOCK_END;
    }
    SHIFT_LINES(PARSE_INT('/I=', MPARM_STR));
    if (!marked) {
        BLOCK_OFF;
    }
}

// Edit > Unmark Block.
MACRO UNMARK
{
    BLOCK_OFF;
    SEL_ON = 0;
}

// The text of ln from column first to column last (both included) in upper (1) or lower case.
STR CASED(STR ln, INT first, INT last, INT upper)
{
    STR part[2048];
    if (last > LENGTH(ln)) {
        last = LENGTH(ln);
    }
    if ((first < 1) || (first > last)) {
        return(ln);
    }
    part = COPY(ln, first, last - first + 1);
    if (upper) {
        part = CAPS(part);
    } else {
        part = LOWER(part);
    }
    return(COPY(ln, 1, first - 1) + part + COPY(ln, last + 1, 2048));
}

// Edit > Upper Case (/U=1) and Lower Case (/U=0): the marked block's text, or the word at the
// cursor when nothing is marked. The cursor stays where it is.
MACRO CHANGE_CASE
{
    INT upper, line = C_LINE, col = C_COL, n, first, last, kind;
    STR ln[2048];
    upper = PARSE_INT('/U=', MPARM_STR);
    kind = BLOCK_STAT;
    PUSH_UNDO;
    if (kind == 0) {
        ln = GET_LINE;
        first = col;
        last = col;
        while ((first > 1) && (POS(CAPS(COPY(ln, first - 1, 1)), WORD_LETTERS) > 0)) {
            first--;
        }
        while ((last <= LENGTH(ln)) && (POS(CAPS(COPY(ln, last, 1)), WORD_LETTERS) > 0)) {
            last++;
        }
        if (last > first) {
            PUT_LINE(CASED(ln, first, last - 1, upper));
        }
    } else {
        for (n = BLOCK_LINE1; n <= BLOCK_LINE2; n++) {
            GOTO_LINE(n);
            ln = GET_LINE;
            first = 1;
            last = 2048;
            if (kind == 2) {
                first = BLOCK_COL1;
                last = BLOCK_COL2;
            } else if (kind == 3) {
                if (n == BLOCK_LINE1) {
                    first = BLOCK_COL1;
                }
                if (n == BLOCK_LINE2) {
                    last = BLOCK_COL2;
                }
            }
            PUT_LINE(CASED(ln, first, last, upper));
        }
    }
    POP_UNDO;
    GOTO_LINE(line);
    GOTO_COL(col);
}

// Ins: insert and overtype take turns.
MACRO INS_KEY
{
    if (INSERT_MODE) {
        INSERT_MODE = 0;
        MAKE_MESSAGE('Overtype');
    } else {
        INSERT_MODE = 1;
        MAKE_MESSAGE('Insert');
    }
}

MACRO BIND
{
    // Movement; with Shift it marks.
    MACRO_TO_KEY(33062, 'KEYS^MV_UP', 0);          // Up
    MACRO_TO_KEY(33064, 'KEYS^MV_DOWN', 0);        // Down
    MACRO_TO_KEY(33061, 'KEYS^MV_LEFT', 0);        // Left
    MACRO_TO_KEY(33063, 'KEYS^MV_RIGHT', 0);       // Right
    MACRO_TO_KEY(33060, 'KEYS^MV_HOME', 0);        // Home
    MACRO_TO_KEY(33059, 'KEYS^MV_END', 0);         // End
    MACRO_TO_KEY(33057, 'KEYS^MV_PGUP', 0);        // Page Up
    MACRO_TO_KEY(33058, 'KEYS^MV_PGDN', 0);        // Page Down
    MACRO_TO_KEY(34084, 'KEYS^MV_TOF', 0);         // Ctrl+Home
    MACRO_TO_KEY(34083, 'KEYS^MV_EOF', 0);         // Ctrl+End
    MACRO_TO_KEY(34085, 'KEYS^MV_WLEFT', 0);       // Ctrl+Left
    MACRO_TO_KEY(34087, 'KEYS^MV_WRIGHT', 0);      // Ctrl+Right
    MACRO_TO_KEY(33574, 'KEYS^SH_UP', 0);          // Shift+Up
    MACRO_TO_KEY(33576, 'KEYS^SH_DOWN', 0);        // Shift+Down
    MACRO_TO_KEY(33573, 'KEYS^SH_LEFT', 0);        // Shift+Left
    MACRO_TO_KEY(33575, 'KEYS^SH_RIGHT', 0);       // Shift+Right
    MACRO_TO_KEY(33572, 'KEYS^SH_HOME', 0);        // Shift+Home
    MACRO_TO_KEY(33571, 'KEYS^SH_END', 0);         // Shift+End
    MACRO_TO_KEY(33569, 'KEYS^SH_PGUP', 0);        // Shift+Page Up
    MACRO_TO_KEY(33570, 'KEYS^SH_PGDN', 0);        // Shift+Page Down
    MACRO_TO_KEY(34596, 'KEYS^SH_TOF', 0);         // Ctrl+Shift+Home
    MACRO_TO_KEY(34595, 'KEYS^SH_EOF', 0);         // Ctrl+Shift+End
    MACRO_TO_KEY(34597, 'KEYS^SH_WLEFT', 0);       // Ctrl+Shift+Left
    MACRO_TO_KEY(34599, 'KEYS^SH_WRIGHT', 0);      // Ctrl+Shift+Right
    MACRO_TO_KEY(1345, 'KEYS^SEL_ALL', 0);         // Ctrl+A

    // Typing and deleting.
    CMD_TO_KEY(269, CR, 0);                        // Enter
    MACRO_TO_KEY(33070, 'KEYS^DEL_KEY', 0);        // Delete
    MACRO_TO_KEY(264, 'KEYS^BS_KEY', 0);           // Backspace
    MACRO_TO_KEY(1288, 'KEYS^BS_WORD', 0);         // Ctrl+Backspace
    MACRO_TO_KEY(33069, 'KEYS^INS_KEY', 0);        // Insert
    MACRO_TO_KEY(265, 'KEYS^TAB_KEY', 0);          // Tab
    MACRO_TO_KEY(777, 'KEYS^BTAB_KEY', 0);         // Shift+Tab
    CMD_TO_KEY(1370, UNDO, 0);                     // Ctrl+Z
    CMD_TO_KEY(1369, REDO, 0);                     // Ctrl+Y
    CMD_TO_KEY(1362, REDO, 0);                     // Ctrl+R

    // The clipboard.
    MACRO_TO_KEY(1347, 'KEYS^COPY_CLIP', 0);       // Ctrl+C
    MACRO_TO_KEY(34093, 'KEYS^COPY_CLIP', 0);      // Ctrl+Insert
    MACRO_TO_KEY(1368, 'KEYS^CUT_CLIP', 0);        // Ctrl+X
    MACRO_TO_KEY(33582, 'KEYS^CUT_CLIP', 0);       // Shift+Delete
    MACRO_TO_KEY(1366, 'KEYS^PASTE_CLIP', 0);      // Ctrl+V
    MACRO_TO_KEY(33581, 'KEYS^PASTE_CLIP', 0);     // Shift+Insert

    // Line blocks the older way.
    CMD_TO_KEY(373, BLOCK_BEGIN, 0);               // F6
    CMD_TO_KEY(374, BLOCK_END, 0);                 // F7
    CMD_TO_KEY(375, COPY_BLOCK, 0);                // F8
    CMD_TO_KEY(376, MOVE_BLOCK, 0);                // F9
    CMD_TO_KEY(377, DELETE_BLOCK, 0);              // F10

    // Files.
    MACRO_TO_KEY(369, 'KEYS^SAVE', 0);             // F2
    MACRO_TO_KEY(1363, 'KEYS^SAVE', 0);            // Ctrl+S
    MACRO_TO_KEY(1358, 'KOV^NEW_FILE', 0);         // Ctrl+N
    MACRO_TO_KEY(1359, 'KOV^OPEN_ASK', 0);         // Ctrl+O

    // Searching.
    MACRO_TO_KEY(1350, 'SEARCH^FIND_ASK', 0);      // Ctrl+F
    MACRO_TO_KEY(1352, 'SEARCH^CHANGE_ASK', 0);    // Ctrl+H
    MACRO_TO_KEY(1351, 'SEARCH^GOTO_ASK', 0);      // Ctrl+G
    MACRO_TO_KEY(370, 'SEARCH^FIND_NEXT', 0);      // F3
    MACRO_TO_KEY(882, 'SEARCH^FIND_PREV', 0);      // Shift+F3

    // Keystroke macros: Ctrl+Shift+R starts and ends a recording, Ctrl+Shift+P plays it.
    CMD_TO_KEY(1874, KEY_RECORD, 0);               // Ctrl+Shift+R

    // Case, brackets, printing, help.
    MACRO_TO_KEY(1877, 'KEYS^CHANGE_CASE /U=1', 0); // Ctrl+Shift+U
    MACRO_TO_KEY(1365, 'KEYS^CHANGE_CASE /U=0', 0); // Ctrl+U
    MACRO_TO_KEY(1501, 'SEARCH^MATCH_BRACKET', 0); // Ctrl+]
    MACRO_TO_KEY(1360, 'KOV^PRINT_FILE', 0);       // Ctrl+P
    MACRO_TO_KEY(368, 'TOOLS^TL_SHOW_KEYS', 0);    // F1
    MACRO_TO_KEY(1400, 'TOOLS^TL_COMPILE', 0);     // Ctrl+F9
    MACRO_TO_KEY(371, 'TOOLS^TL_JUMP', 0);         // F4

    // Windows: Ctrl+F6 / Ctrl+Tab the next one, with Shift the one before, Ctrl+F4 closes.
    MACRO_TO_KEY(1397, 'KovProc^NEXT_WINDOW /D=1', 0);  // Ctrl+F6
    MACRO_TO_KEY(1289, 'KovProc^NEXT_WINDOW /D=1', 0);  // Ctrl+Tab
    MACRO_TO_KEY(1909, 'KovProc^NEXT_WINDOW /D=-1', 0); // Ctrl+Shift+F6
    MACRO_TO_KEY(1801, 'KovProc^NEXT_WINDOW /D=-1', 0); // Ctrl+Shift+Tab
    MACRO_TO_KEY(1395, 'Window^WinOp /T=1', 0);    // Ctrl+F4
}

MACRO EDIT
{
    RM('KEYS^BIND');
    EOF_CR = 1;
    IF (MPARM_STR != '') {
        FILETYPE_OVERRIDE = 255;
        LOAD_FILE(MPARM_STR);
    }
}

// The event macro of document windows: a typed character replaces the selection. The answer
// 1 lets the key be typed as usual.
INT TYPED
{
    if ((KEY2 == 0) && (KEY1 >= 32)) {
        TAKE_SEL;
    }
    return(1);
}

// 1 when the file's last line has no line end; 0 as well for a file that does not exist yet.
INT NO_END_AT_END(STR name)
{
    STR last;
    INT handle, error;
    last = '';
    if (S_OPEN_FILE(name, 0, handle) != 0) {
        ERROR_LEVEL = 0;
        return(0);
    }
    if (S_MOVE_FILE_PTR(handle, 2, -1) == 0) {
        error = S_READ_BYTES(last, handle, 1);
    }
    error = S_CLOSE_FILE(handle);
    return((last != '') && (last != CHAR(10)) && (last != CHAR(13)));
}

// F2 / Ctrl+S: saves the current file; a read-only file is not touched. The last line keeps a
// line end only when the file had one there (a new file gets one). SAVE /F=name saves under a
// new name, which the window keeps when the save succeeds; a window that never had a file name
// asks for one.
MACRO SAVE
{
    STR name[255], old[255];
    name = PARSE_STR('/F=', MPARM_STR);
    if ((name == '') && (COPY(FILE_NAME, 1, 1) == '?')) {
        RM('KOV^SAVE_AS_ASK');
        return();
    }
    if ((name == '') && READ_ONLY) {
        MAKE_MESSAGE(FILE_NAME + ' is read-only; not saved.');
        return();
    }
    EOF_CR = 1;
    if (COPY(FILE_NAME, 1, 1) != '?') {
        EOF_CR = !NO_END_AT_END(FILE_NAME);
    }
    old = FILE_NAME;
    if (name != '') {
        FILE_NAME = FEXPAND(name);
        READ_ONLY = 0;
    }
    SAVE_FILE;
    if (ERROR_LEVEL != 0) {
        MAKE_MESSAGE('Not saved: ' + FILE_NAME + ' (error ' + STR(ERROR_LEVEL) + ')');
        FILE_NAME = old;
        ERROR_LEVEL = 0;                // said on the message line
    } else {
        RM('KovProc^NOTE_DISK');
        MAKE_MESSAGE('Saved ' + FILE_NAME);
    }
}
