// The Macro and Help menus: keystroke macros, loading and running macros, the key summary and
// the About box.
MACRO_FILE TOOLS;

// The frame window and its MDI client (0 without a window system), found at start-up.
GLOBAL
{
    INT FRAME '~FRAME', CLIENT '~CLIENT';
}

IMPORT INT MessageBoxA(DWORD owner, ASCIIZ message, ASCIIZ caption, DWORD style)
    USER32 'MessageBoxA';

// The parameter text of a value ("/" doubled), from SEARCH.
PROTOTYPE SEARCH
{
    STR QUOTED(STR s);
}

// Macro > Play Keystrokes: the recording, as Ctrl+Shift+P plays it.
MACRO TL_PLAY_KEYS
{
    if (GLOBAL_STR('@KEYMAC') == '') {
        MAKE_MESSAGE('Nothing is recorded yet: Ctrl+Shift+R starts and ends a recording.');
        return();
    }
    PLAY_KEY_MACRO(80, 7, 0);               // Ctrl+Shift+P
}

// Macro > Load Macro File: a compiled macro file (.MAC) or library (.MCL) by name.
// FIXME: asked on the message line until the file dialog is hooked up.
MACRO TL_LOAD_ASK
{
    RM('SEARCH^ASK /P=Load macro file: ');
    if (RETURN_INT == 0) {
        return();
    }
    LOAD_MACRO_FILE(RETURN_STR);
    if (ERROR_LEVEL != 0) {
        MAKE_MESSAGE(RETURN_STR + ' was not loaded (error ' + STR(ERROR_LEVEL) + ').');
        ERROR_LEVEL = 0;
    } else {
        MAKE_MESSAGE('Loaded ' + RETURN_STR);
    }
}

// Macro > Run Macro: a macro command line ("FILE^MACRO /K=value"), in a dialog in the Windows
// editor.
MACRO TL_RUN_ASK
{
    STR line[255];
    if (GLOBAL_INT('~FRAME') != 0) {
        RM('DIALOGS^DLG_RUN');
        return();
    }
    RM('SEARCH^ASK /P=Run macro: /D=' + GLOBAL_STR('~LAST_RUN'));
    if (RETURN_INT == 0) {
        return();
    }
    line = RETURN_STR;
    SET_GLOBAL_STR('~LAST_RUN', line);
    RM(line);
    if ((ERROR_LEVEL >= 5000) && (ERROR_LEVEL < 6000)) {
        MAKE_MESSAGE('No macro ' + line + ' (error ' + STR(ERROR_LEVEL) + ').');
        ERROR_LEVEL = 0;
    }
}

// One line of the key summary.
VOID KEY_LINE(STR keys, STR does)
{
    STR ln[255];
    ln = keys;
    while (LENGTH(ln) < 26) {
        ln = ln + ' ';
    }
    TEXT(ln + does);
    CR;
}

// A menu text without its "&" marks.
STR NO_AMPERSAND(STR s)
{
    STR r[255];
    r = s;
    while (POS('&', r) > 0) {
        r = STR_DEL(r, POS('&', r), 1);
    }
    return(r);
}

// Help > Keys (F1): the keys in a window of their own, read-only. The keys of the menu items
// come from the menus' own description, so the two cannot disagree.
MACRO TL_SHOW_KEYS
{
    INT menus, titles, i, count, tab;
    STR label[255], title[40];
    if (SWITCH_FILE('?Keys')) {
        MAKE_WINDOW_VISIBLE(CUR_WINDOW);
        return();
    }
    CREATE_WINDOW;
    FILE_NAME = '?Keys';
    KEY_LINE('Arrows, Home, End', 'move; Page Up / Page Down a page, Ctrl+Home / Ctrl+End');
    KEY_LINE('', 'to the start / end of the text, Ctrl+Left / Ctrl+Right by words');
    KEY_LINE('Shift + a movement', 'marks (a stream block); typing replaces the marking');
    KEY_LINE('Mouse', 'a click places the cursor, dragging marks, a double click');
    KEY_LINE('', 'marks the word, the right button opens Cut / Copy / Paste');
    KEY_LINE('Backspace, Ctrl+Backspace', 'delete the character / the word before the cursor');
    KEY_LINE('Ins', 'insert and overtype take turns');
    KEY_LINE('Ctrl+Tab, Ctrl+Shift+Tab', 'the next / the previous window');
    KEY_LINE('F8, F9, F10', 'copy, move, delete a block marked with F6 / F7');
    CR;
    menus = GLOBAL_INT('~MN_ITEMS');
    titles = GLOBAL_INT('~MN_TITLES');
    count = 0;
    if (menus != 0) {
        count = MENU_COUNT(menus);
    }
    for (i = 1; i <= count; i++) {
        label = MENU_ITEM_STR(menus, i, 1);
        tab = POS(CHAR(9), label);
        if ((tab > 0) && (MENU_ITEM_INT(menus, i, 3) <= 9)) {
            title = MENU_ITEM_STR(titles, MENU_ITEM_INT(menus, i, 3), 1);
            KEY_LINE(COPY(label, tab + 1, 40),
                     NO_AMPERSAND(title) + ' > ' + NO_AMPERSAND(COPY(label, 1, tab - 1)));
        }
    }
    TOF;
    FILE_CHANGED = 0;
    READ_ONLY = 1;
    MAKE_WINDOW_VISIBLE(CUR_WINDOW);
}

// Help > About Kovara.
MACRO TL_ABOUT
{
    INT answer;
    STR about[255];
    about = VERSION + CHAR(13) + CHAR(10) + 'A programmer' + "'" + 's editor whose commands, ' +
            'menus and keys are compiled macros.' + CHAR(13) + CHAR(10) +
            'F1 lists the keys.';
    if (FRAME == 0) {
        MAKE_MESSAGE(about);
        return();
    }
    answer = MessageBoxA(FRAME, about, 'About Kovara', 64);
}

// The text of a file, at most 2048 characters; '' when it cannot be read.
STR FILE_TEXT(STR name)
{
    INT handle, error;
    STR data[2048];
    data = '';
    if (S_OPEN_FILE(name, 0, handle) != 0) {
        ERROR_LEVEL = 0;
        return('');
    }
    error = S_READ_BYTES(data, handle, 2048);
    error = S_CLOSE_FILE(handle);
    return(data);
}

// The line of text that starts at position at, without its line end.
STR LINE_AT(STR data, INT at)
{
    STR rest[2048];
    rest = COPY(data, at, 2048);
    if (POS(CHAR(13), rest) > 0) {
        rest = COPY(rest, 1, POS(CHAR(13), rest) - 1);
    }
    if (POS(CHAR(10), rest) > 0) {
        rest = COPY(rest, 1, POS(CHAR(10), rest) - 1);
    }
    return(rest);
}

// Macro > Compile Current Macro Source: the window's macro source (saved first when changed)
// goes through the macro compiler next to the editor (KOVC.EXE, or kovc headless). Its log
// tells the outcome: a compiled file is loaded at once; an error puts the cursor on its line
// and column and its text on the message line.
MACRO TL_COMPILE
{
    STR source[255], compiler[255], logName[255], data[2048], report[255], where[255];
    STR command[255];
    INT start, at, line, col, onWindows, answer;
    source = FILE_NAME;
    if (CAPS(GET_EXTENSION(source)) != 'S') {
        MAKE_MESSAGE('Only a macro source (.S) can be compiled.');
        return();
    }
    if (FILE_CHANGED || (COPY(source, 1, 1) == '?')) {
        RM('KEYS^SAVE');
        if (FILE_CHANGED) {
            return();
        }
        source = FILE_NAME;
    }
    onWindows = POS(CHAR(92), KO_PATH) > 0;
    compiler = KO_PATH + 'kovc';
    if (onWindows) {
        compiler = KO_PATH + 'KOVC.EXE';
    }
    if (!FILE_EXISTS(compiler)) {
        MAKE_MESSAGE('The macro compiler ' + compiler + ' is not there.');
        return();
    }
    logName = USER_PATH;
    if (logName == '') {
        logName = KO_PATH;
    }
    logName = logName + 'KOVC.LOG';
    DEL_FILE(logName);
    command = compiler + ' -W -O' + logName;
    // The compiled file goes beside its source where the compiler takes that folder.
    if (onWindows && (LENGTH(GET_PATH(source)) <= 40)) {
        command = command + ' -P' + GET_PATH(source);
    }
    ERROR_LEVEL = 0;
    SHELL_TO_DOS(command + ' ' + source, 7);                    // SW_SHOWMINNOACTIVE
    if (ERROR_LEVEL != 0) {
        MAKE_MESSAGE('The macro compiler did not start (error ' + STR(ERROR_LEVEL) + ').');
        ERROR_LEVEL = 0;
        return();
    }
    MAKE_MESSAGE('Compiling ' + source + '...');
    // The compiler ends within moments; its logName has its last word when it does (20 s at most).
    start = SYSTEM_TIMER;
    data = '';
    while ((SYSTEM_TIMER - start < 364) && (POS('Output-file', data) == 0) &&
           (POS(': ERROR ', data) == 0)) {
        data = FILE_TEXT(logName);
    }
    at = POS(': ERROR ', data);
    if (at > 0) {
        // "FILE(line, col): ERROR n: text"
        where = COPY(data, 1, at - 1);
        while (POS(CHAR(10), where) > 0) {
            where = COPY(where, POS(CHAR(10), where) + 1, 255);
        }
        report = LINE_AT(data, at + 2);
        answer = VAL(line, COPY(where, POS('(', where) + 1, POS(',', where) - POS('(', where) - 1));
        answer = VAL(col, REMOVE_SPACE(COPY(where, POS(',', where) + 1,
                                            POS(')', where) - POS(',', where) - 1)));
        if (SWITCH_FILE(source)) {
            MAKE_WINDOW_VISIBLE(CUR_WINDOW);
        }
        BLOCK_OFF;
        if (line > 0) {
            GOTO_LINE(line);
            GOTO_COL(col);
        }
        MAKE_MESSAGE(report);
        ERROR_LEVEL = 0;
        return();
    }
    at = POS('Output-file = ', data);
    if (at == 0) {
        MAKE_MESSAGE('The macro compiler did not finish; see ' + logName);
        return();
    }
    report = LINE_AT(data, at + 14);
    report = FEXPAND(report);
    LOAD_MACRO_FILE(report);
    if (ERROR_LEVEL != 0) {
        MAKE_MESSAGE('Compiled into ' + report + ' (not loaded: error ' + STR(ERROR_LEVEL) + ')');
        ERROR_LEVEL = 0;
    } else {
        MAKE_MESSAGE('Compiled and loaded ' + report);
    }
}

// A directory without its closing separator (a drive's or the file system's root keeps it).
STR NO_SLASH(STR dir)
{
    if ((LENGTH(dir) > 3) && (POS(COPY(dir, LENGTH(dir), 1), '/' + CHAR(92)) > 0)) {
        return(COPY(dir, 1, LENGTH(dir) - 1));
    }
    return(dir);
}

// Writes the runner's command file: the command, its output and error files (one file for
// both) and its working directory. 1 when it was written.
INT WRITE_CMD_FILE(STR name, STR command, STR output, STR dir)
{
    INT handle, written, error;
    if (S_CREATE_FILE(name, handle) != 0) {
        ERROR_LEVEL = 0;
        return(0);
    }
    error = S_WRITE_BYTES('/C=' + command + CHAR(13) + CHAR(10) + '/O=' + output + CHAR(13) +
                          CHAR(10) + '/E=' + output + CHAR(13) + CHAR(10) + '/W=' + dir +
                          CHAR(13) + CHAR(10), handle, written);
    error = S_CLOSE_FILE(handle);
    return(1);
}

// Tools > Run Command: TL_COMMAND /C=command runs the command through the command runner
// beside the editor (SHUTTLE.EXE, or shuttle headless) in the directory of the current file,
// waits for its return code (Ctrl+Break gives up waiting) and shows what it wrote, its output
// and errors and then its exit code, in the window "?Output". A command without a directory
// in its program name runs through the command interpreter on Windows. F4 on a line of the
// output that names "file(line)" or "file:line:" opens that file at that line.
MACRO TL_COMMAND
{
    STR command[255], dir[255], base[255], runner[255], data[2048], code;
    INT onWindows, start, at;
    command = PARSE_STR('/C=', MPARM_STR);
    if (command == '') {
        return();
    }
    onWindows = POS(CHAR(92), KO_PATH) > 0;
    runner = KO_PATH + 'shuttle';
    if (onWindows) {
        runner = KO_PATH + 'SHUTTLE.EXE';
        at = POS(' ', command + ' ');
        if (POS(CHAR(92), COPY(command, 1, at)) + POS('/', COPY(command, 1, at)) == 0) {
            command = COMSPEC + ' /C ' + command;
        }
    }
    if (!FILE_EXISTS(runner)) {
        MAKE_MESSAGE('The command runner ' + runner + ' is not there.');
        return();
    }
    dir = KO_PATH;
    if ((COPY(FILE_NAME, 1, 1) != '?') && (WINDOW_COUNT > 0)) {
        dir = GET_PATH(FILE_NAME);
    }
    base = USER_PATH;
    if (base == '') {
        base = KO_PATH;
    }
    DEL_FILE(base + 'RUN.RES');
    DEL_FILE(base + 'RUN.OUT');
    ERROR_LEVEL = 0;
    if (!WRITE_CMD_FILE(base + 'RUN.CMD', command, base + 'RUN.OUT', NO_SLASH(dir))) {
        MAKE_MESSAGE('The command file ' + base + 'RUN.CMD could not be written.');
        return();
    }
    SHELL_TO_DOS(runner + ' ' + base + 'RUN.CMD ' + base + 'RUN.RES', 7);
    if (ERROR_LEVEL != 0) {
        MAKE_MESSAGE('The command runner did not start (error ' + STR(ERROR_LEVEL) + ').');
        ERROR_LEVEL = 0;
        return();
    }
    MAKE_MESSAGE('Running ' + command + ' (Ctrl+Break stops waiting)');
    start = SYSTEM_TIMER;
    data = '';
    while ((POS('/RETURN_CODE=', data) == 0) && (POS('ERROR:', data) == 0) &&
           (SYSTEM_TIMER - start < 2184)) {
        data = FILE_TEXT(base + 'RUN.RES');
    }
    if (POS('/RETURN_CODE=', data) > 0) {
        code = 'exit code ' + LINE_AT(data, POS('/RETURN_CODE=', data) + 13);
    } else if (data != '') {
        code = LINE_AT(data, 1);
    } else {
        code = 'no result: the command is still running';
    }
    ERROR_LEVEL = 0;
    SET_GLOBAL_STR('~RUN_DIR', dir);
    if (SWITCH_FILE('?Output')) {
        READ_ONLY = 0;
        BLOCK_OFF;
        ERASE_WINDOW;
    } else {
        CREATE_WINDOW;
    }
    if (FILE_EXISTS(base + 'RUN.OUT')) {
        FILETYPE_OVERRIDE = 255;
        LOAD_FILE(base + 'RUN.OUT');
    }
    FILE_NAME = '?Output';
    EOF;
    if (GET_LINE != '') {
        EOL;
        CR;
    }
    TEXT('[' + command + ': ' + code + ']');
    TOF;
    FILE_CHANGED = 0;
    ERROR_LEVEL = 0;
    MAKE_WINDOW_VISIBLE(CUR_WINDOW);
    MAKE_MESSAGE(command + ': ' + code + '; F4 goes to a file:line of the output');
}

// Tools > Run Command asks for the command: in a dialog in the Windows editor, on the message
// line headless.
MACRO TL_COMMAND_ASK
{
    if (GLOBAL_INT('~FRAME') != 0) {
        RM('DIALOGS^DLG_COMMAND');
        return();
    }
    RM('SEARCH^ASK /P=Run command: /D=' + GLOBAL_STR('~LAST_COMMAND'));
    if (RETURN_INT) {
        SET_GLOBAL_STR('~LAST_COMMAND', RETURN_STR);
        RM('TOOLS^TL_COMMAND /C=' + QUOTED(RETURN_STR));
    }
}

// 1 for the characters 0 to 9.
INT DIGIT(STR c)
{
    return((c != '') && (POS(c, '0123456789') > 0));
}

// Tools > Go to File at Line (F4): the cursor line names "file(line" or "file:line:" (as
// compilers write their messages); the file opens (relative names from the directory the
// last command ran in) with the cursor on that line.
MACRO TL_JUMP
{
    STR ln[2048], name[255];
    INT i, j, line, answer;
    ln = GET_LINE;
    name = '';
    line = 0;
    // "file:line:", past a drive's colon.
    for (i = 3; (i <= LENGTH(ln)) && (name == ''); i++) {
        if ((COPY(ln, i, 1) == ':') && DIGIT(COPY(ln, i + 1, 1))) {
            j = i + 1;
            while (DIGIT(COPY(ln, j, 1))) {
                j++;
            }
            if ((COPY(ln, j, 1) == ':') || (j > LENGTH(ln))) {
                name = COPY(ln, 1, i - 1);
                answer = VAL(line, COPY(ln, i + 1, j - i - 1));
            }
        }
    }
    // "file(line".
    i = POS('(', ln);
    if ((name == '') && (i > 1) && DIGIT(COPY(ln, i + 1, 1))) {
        j = i + 1;
        while (DIGIT(COPY(ln, j, 1))) {
            j++;
        }
        name = COPY(ln, 1, i - 1);
        answer = VAL(line, COPY(ln, i + 1, j - i - 1));
    }
    name = REMOVE_SPACE(name);
    if ((name == '') || (line < 1)) {
        MAKE_MESSAGE('This line names no file and line.');
        return();
    }
    if ((COPY(name, 1, 1) != '/') && (COPY(name, 1, 1) != CHAR(92)) &&
        (COPY(name, 2, 1) != ':')) {
        name = GLOBAL_STR('~RUN_DIR') + name;
    }
    RM('KOV^OPEN /F=' + QUOTED(name));
    BLOCK_OFF;
    GOTO_LINE(line);
    HOME;
    ERROR_LEVEL = 0;
}
