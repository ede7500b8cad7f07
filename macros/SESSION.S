// Session restore: closing the editor keeps the list of its open windows (each window's file,
// cursor and place on the screen) in SESSION.KOV of the configuration directory, and the next
// start without files on its command line opens them again, the window that was in front last.
//
// Options, in the options line of OPTIONS.KOV (see KOV):
//   /SESSION=0   no session restore: nothing is kept, nothing reopened
//   /KEEP=1      "keep unsaved": closing with unsaved buffers does not ask about them; their
//                recovery files are kept, and the next start offers them back as they were
MACRO_FILE SESSION;

GLOBAL
{
    INT SESSION_ON '~SESSION_ON';
    INT KEEP_UNSAVED '~KEEP_UNSAVED';
}

PROTOTYPE KOV
{
    STR OPTIONS_LINE();
}

// Keeps the recovery files of changed buffers past the clean end (the engine's export).
IMPORT INT KOV_KEEPUNSAVED() KOVLIB;

STR SESSION_FILE
{
    STR dir;
    dir = USER_PATH;
    if (dir == '') {
        dir = KO_PATH;
    }
    return(dir + 'SESSION.KOV');
}

MACRO SESSION_OPTIONS
{
    STR line;
    line = CAPS(OPTIONS_LINE());
    SESSION_ON = 1;
    if (POS('/SESSION=0', line) > 0) {
        SESSION_ON = 0;
    }
    KEEP_UNSAVED = 0;
    if (POS('/KEEP=1', line) > 0) {
        KEEP_UNSAVED = 1;
    }
}

// A file name as a value of a /F= parameter: each "/" written "//".
STR SESSION_VALUE(STR name)
{
    STR out;
    INT at;
    out = '';
    at = POS('/', name);
    while (at > 0) {
        out = out + COPY(name, 1, at) + '/';
        name = COPY(name, at + 1, 255);
        at = POS('/', name);
    }
    return(out + name);
}

// One line of the session: the cursor, the window's cells and, last, the file name.
STR SESSION_LINE
{
    return('/L=' + STR(C_LINE) + '/C=' + STR(C_COL) + '/X1=' + STR(WIN_X1) + '/Y1=' +
           STR(WIN_Y1) + '/X2=' + STR(WIN_X2) + '/Y2=' + STR(WIN_Y2) + '/F=' + FILE_NAME +
           CHAR(13) + CHAR(10));
}

// The current window's line, when it shows a file on disk. With "keep unsaved", a window with
// unsaved changes comes back through its recovery file instead.
VOID SESSION_PUT(INT handle)
{
    INT written, error;
    if (FILE_EXISTS(FILE_NAME) && !(KEEP_UNSAVED && FILE_CHANGED)) {
        error = S_WRITE_BYTES(SESSION_LINE, handle, written);
    }
}

// SESSION_KEEP: the list of the windows that show a file on disk, the current window last.
MACRO SESSION_KEEP
{
    INT i, count, current, handle, error;
    current = CUR_WINDOW;
    if (!SESSION_ON) {
        return();
    }
    if (S_CREATE_FILE(SESSION_FILE, handle) != 0) {
        return();
    }
    count = WINDOW_COUNT;
    for (i = 1; i <= count; i++) {
        if (i != current) {
            SWITCH_WINDOW(i);
            SESSION_PUT(handle);
        }
    }
    if (current > 0) {
        SWITCH_WINDOW(current);
        SESSION_PUT(handle);
    }
    error = S_CLOSE_FILE(handle);
}

// Opens the window of one session line and puts its cursor and cells back.
VOID SESSION_OPEN(STR line)
{
    STR name;
    INT x1, y1, x2, y2;
    if (POS('/F=', line) == 0) {
        return();
    }
    name = COPY(line, POS('/F=', line) + 3, 255);
    if (!FILE_EXISTS(name)) {
        return();
    }
    RM('KOV^OPEN /F=' + SESSION_VALUE(name));
    if (FILE_NAME != FEXPAND(name)) {
        return();
    }
    GOTO_LINE(PARSE_INT('/L=', line));
    GOTO_COL(PARSE_INT('/C=', line));
    x1 = PARSE_INT('/X1=', line);
    y1 = PARSE_INT('/Y1=', line);
    x2 = PARSE_INT('/X2=', line);
    y2 = PARSE_INT('/Y2=', line);
    if ((x2 > x1) && (y2 > y1)) {
        SIZE_WINDOW(x1, y1, x2, y2);
    }
}

// SESSION_REOPEN: the windows of the last session, in the order they were listed.
MACRO SESSION_REOPEN
{
    STR pending[600], chunk[200], line;
    INT handle, error, at;
    if (!SESSION_ON) {
        return();
    }
    if (S_OPEN_FILE(SESSION_FILE, 0, handle) != 0) {
        return();
    }
    pending = '';
    do {
        chunk = '';
        error = S_READ_BYTES(chunk, handle, 200);
        pending = pending + chunk;
        at = POS(CHAR(10), pending);
        while (at > 0) {
            line = COPY(pending, 1, at - 1);
            pending = COPY(pending, at + 1, 2048);
            if (POS(CHAR(13), line) > 0) {
                line = COPY(line, 1, POS(CHAR(13), line) - 1);
            }
            SESSION_OPEN(line);
            at = POS(CHAR(10), pending);
        }
    } while ((error == 0) && (LENGTH(chunk) > 0));
    error = S_CLOSE_FILE(handle);
    SESSION_OPEN(pending);
}

// SESSION_CLOSING: with "keep unsaved", the editor closes at once (RETURN_INT 1) keeping the recovery
// files of its changed buffers; otherwise RETURN_INT 0 and KOV^EXIT asks about them.
MACRO SESSION_CLOSING
{
    RETURN_INT = 0;
    // Both operands of && are always evaluated: the export is called only when asked for.
    if (KEEP_UNSAVED) {
        if (KOV_KEEPUNSAVED() != 0) {
            RETURN_INT = 1;
        }
    }
}
