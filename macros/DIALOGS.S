// The dialogs of the Windows editor: Find, Replace (one or all, with the count), Go to Line and
// Run Macro, built with the engine's dialog services (an engine dialog window of the frame,
// controls measured in the dialog font) and run here until a button ends them: the dialog
// posts its commands to the frame as WM_USER messages, which this loop takes out of the queue
// while it hands every other message on. The commands they start are those of SEARCH.S, so a
// dialog does exactly what the same command line does. Without a window system the callers
// ask on the message line instead.
MACRO_FILE DIALOGS;

GLOBAL
{
    INT FRAME '~FRAME', CLIENT '~CLIENT';
    STR LAST_FIND '~FIND_TEXT', LAST_NEW '~REPLACE_TEXT';
    INT LAST_OPTS '~FIND_OPTIONS';
}

// The parameter text of a value ("/" doubled), from SEARCH.
PROTOTYPE SEARCH
{
    STR QUOTED(STR s);
}

// A window message as GetMessage fills it.
STRUCTURE KMSG
{
    INT hwnd, message, wparam, lparam, time, x, y;
}

// The file dialog's record (the 32-bit OPENFILENAME) and the texts it points at.
STRUCT OFN { INT size, owner, inst, filter, custFilter, maxCustFilter, filterIndex, file, maxFile,
    fileTitle, maxFileTitle, initialDir, title, flags; WORD fileOffset, fileExt;
    INT defExt, custData, hook, templ; }
STRUCT FILENAMES { ASCIIZ file[260]; ASCIIZ filter[200]; ASCIIZ title[40]; ASCIIZ dir[260]; }

IMPORT INT HOOKFILEPROMPTWITHMACRO(DWORD record, ASCIIZ macro) KOVLIB 'HOOKFILEPROMPTWITHMACRO';

// The print dialog's record (the 32-bit PRINTDLG) and the engine's print settings.
STRUCT PD { INT size, owner, devMode, devNames, dc, flags; WORD fromPage, toPage, minPage,
    maxPage, copies; INT inst, custData, printHook, setupHook, printTempl, setupTempl,
    hPrint, hSetup; }
STRUCT PRINTSET { INT flags, headerRow, footerRow, left, right, top, bottom, numbering;
    ASCIIZ face[36]; INT points, charset; }
IMPORT INT HOOKPRINTPROMPTWITHMACRO(DWORD record, ASCIIZ printMacro, ASCIIZ setupMacro)
    KOVLIB 'HOOKPRINTPROMPTWITHMACRO';
IMPORT INT PRINTFROMWINDOW(DWORD owner, DWORD window, DWORD dialog, DWORD settings)
    KOVLIB 'PRINTFROMWINDOW';
IMPORT INT DeleteDC(DWORD dc) GDI32 'DeleteDC';
IMPORT INT MessageBoxA(DWORD owner, ASCIIZ message, ASCIIZ caption, DWORD style)
    USER32 'MessageBoxA';
IMPORT DWORD CREATE_KOV_DLGEX(ASCIIZ caption, DWORD style, DWORD x, DWORD y, DWORD owner,
                              DWORD flags) KOVLIB 'CREATE_KOV_DLGEX';
IMPORT DWORD CREATE_KOV_CTRL(ASCIIZ className, ASCIIZ caption, DWORD style, DWORD x, DWORD y,
                             DWORD width, DWORD height, DWORD parent, DWORD id, DWORD instance,
                             BYTE units) KOVLIB 'CREATE_KOV_CTRL';
IMPORT VOID DESTROY_KOV_DLG(DWORD dialog) KOVLIB 'DESTROY_KOV_DLG';
IMPORT INT GetMessageA(POINTER msg, DWORD window, DWORD first, DWORD last) USER32 'GetMessageA';
IMPORT INT IsDialogMessageA(DWORD dialog, POINTER msg) USER32 'IsDialogMessageA';
IMPORT INT TranslateMessage(POINTER msg) USER32 'TranslateMessage';
IMPORT DWORD DispatchMessageA(POINTER msg) USER32 'DispatchMessageA';
IMPORT VOID PostQuitMessage(DWORD code) USER32 'PostQuitMessage';
IMPORT INT ShowWindow(DWORD window, DWORD command) USER32 'ShowWindow';
IMPORT DWORD SetFocus(DWORD window) USER32 'SetFocus';
IMPORT DWORD GetDlgItem(DWORD dialog, DWORD id) USER32 'GetDlgItem';
IMPORT INT GetDlgItemTextA(DWORD dialog, DWORD id, &ASCIIZ text, DWORD size)
    USER32 'GetDlgItemTextA';
IMPORT INT IsDlgButtonChecked(DWORD dialog, DWORD id) USER32 'IsDlgButtonChecked';
IMPORT INT CheckDlgButton(DWORD dialog, DWORD id, DWORD state) USER32 'CheckDlgButton';
IMPORT DWORD SendMessageA(DWORD window, DWORD message, DWORD wparam, DWORD lparam)
    USER32 'SendMessageA';
IMPORT DWORD SendTextA(DWORD window, DWORD message, DWORD wparam, ASCIIZ text)
    USER32 'SendMessageA';

// Window styles: a popup with caption and system menu; the controls' styles.
INT DIALOG_STYLE
{
    return(-2134376448);                // WS_POPUP + WS_CAPTION + WS_SYSMENU
}

INT TABSTOP
{
    return(65536);                      // WS_TABSTOP
}

// An empty dialog of the frame, titled caption (sized to its controls when it is shown).
INT NEW_DIALOG(STR caption)
{
    return(CREATE_KOV_DLGEX(caption, DIALOG_STYLE, 0, 0, FRAME, 0));
}

// Controls, placed in dialog-font units: columns of characters, rows of the dialog's rows.
VOID LABEL(INT dialog, STR caption, INT x, INT y, INT width)
{
    INT w;
    w = CREATE_KOV_CTRL('STATIC', caption, 0, x, y, width, 1, dialog, 0, 0, 1);
}

VOID FIELD(INT dialog, INT id, STR value, INT x, INT y, INT width)
{
    INT w;
    // WS_BORDER + ES_AUTOHSCROLL + WS_TABSTOP + WS_GROUP
    w = CREATE_KOV_CTRL('EDIT', value, 8388608 + 128 + TABSTOP + 131072, x, y, width, 1, dialog,
                        id, 0, 1);
}

VOID CHECK(INT dialog, INT id, STR caption, INT x, INT y, INT width, INT on)
{
    INT w;
    w = CREATE_KOV_CTRL('BUTTON', caption, 3 + TABSTOP, x, y, width, 1, dialog, id, 0, 1);
    w = CheckDlgButton(dialog, id, on);                             // BS_AUTOCHECKBOX
}

// A push button; the default one (kind 1) is pressed by Enter.
VOID PUSH(INT dialog, INT id, STR caption, INT x, INT y, INT kind)
{
    INT w;
    w = CREATE_KOV_CTRL('BUTTON', caption, kind + TABSTOP, x, y, 12, 1, dialog, id, 0, 1);
}

// The text of a field.
STR FIELD_TEXT(INT dialog, INT id)
{
    STR what[255];
    INT n;
    what = '';
    PAD_STR(what, 255, ' ');
    n = GetDlgItemTextA(dialog, id, what, 255);
    return(COPY(what, 1, n));
}

// Shows the dialog with the focus in control focusId (its text selected) and runs it until a
// push button is pressed: the button's id, or 0 for Cancel, Esc and the close box.
INT RUN_DIALOG(INT dialog, INT focusId)
{
    STRUCT KMSG m;
    INT address, got, id, answer;
    address = &m + 2;
    answer = ShowWindow(dialog, 5);                                 // SW_SHOW
    answer = SetFocus(GetDlgItem(dialog, focusId));
    answer = SendMessageA(GetDlgItem(dialog, focusId), 177, 0, -1); // EM_SETSEL: all
    while (1) {
        got = GetMessageA(address, 0, 0, 0);
        if (got <= 0) {
            PostQuitMessage(m.wparam);  // the program is ending: the loop above sees it too
            return(0);
        }
        if ((m.message == 1024) && (m.hwnd == FRAME)) {             // WM_USER: a command
            id = m.wparam & 65535;
            if ((id == 2) || (id == 999)) {
                return(0);
            }
            // A push button's click (notification 0) ends the dialog; fields and check boxes
            // only report their changes.
            if ((((m.wparam >> 16) & 65535) == 0) && (id < 100)) {
                return(id);
            }
            // A double click in a list (ids from 300, LBN_DBLCLK) chooses as OK does.
            if ((((m.wparam >> 16) & 65535) == 2) && (id >= 300)) {
                return(1);
            }
        } else if (IsDialogMessageA(dialog, address) == 0) {
            answer = TranslateMessage(address);
            answer = DispatchMessageA(address);
        }
    }
    return(0);
}

// The search options the check boxes 101 (match case), 102 (regular expression) and 103
// (backward) give, as SEARCH^FIND takes them.
INT OPTIONS_OF(INT dialog)
{
    INT options;
    options = 0;
    if (IsDlgButtonChecked(dialog, 101)) {
        options = options + 4;
    }
    if (IsDlgButtonChecked(dialog, 102)) {
        options = options + 1;
    }
    if (GetDlgItem(dialog, 103) != 0) {
        if (IsDlgButtonChecked(dialog, 103)) {
            options = options + 8;
        }
    }
    return(options);
}

// Search > Find: the text, match case, regular expression, backward; Find Next searches.
MACRO DLG_FIND
{
    INT dialog, pressed, options;
    STR what[255];
    dialog = NEW_DIALOG('Find');
    LABEL(dialog, 'Fi&nd what:', 1, 0, 11);
    FIELD(dialog, 200, LAST_FIND, 13, 0, 30);
    CHECK(dialog, 101, 'Match &case', 1, 1, 28, (LAST_OPTS & 4) != 0);
    CHECK(dialog, 102, '&Regular expression', 1, 2, 28, (LAST_OPTS & 1) != 0);
    CHECK(dialog, 103, '&Backward', 1, 3, 28, (LAST_OPTS & 8) != 0);
    PUSH(dialog, 1, '&Find Next', 31, 1, 1);
    PUSH(dialog, 2, 'Cancel', 31, 2, 0);
    pressed = RUN_DIALOG(dialog, 200);
    what = FIELD_TEXT(dialog, 200);
    options = OPTIONS_OF(dialog);
    DESTROY_KOV_DLG(dialog);
    if ((pressed == 1) && (what != '')) {
        RM('SEARCH^FIND /O=' + STR(options) + '/T=' + QUOTED(what));
    }
}

// Search > Replace: what and with what, match case, regular expression; Replace changes the
// next occurrence, Replace All every one from the cursor on (the count is on the message line).
MACRO DLG_REPLACE
{
    INT dialog, pressed, options;
    STR what[255], newText[255];
    dialog = NEW_DIALOG('Replace');
    LABEL(dialog, 'Fi&nd what:', 1, 0, 16);
    FIELD(dialog, 200, LAST_FIND, 17, 0, 30);
    LABEL(dialog, 'Re&place with:', 1, 1, 16);
    FIELD(dialog, 201, LAST_NEW, 17, 1, 30);
    CHECK(dialog, 101, 'Match &case', 1, 2, 28, (LAST_OPTS & 4) != 0);
    CHECK(dialog, 102, '&Regular expression', 1, 3, 28, (LAST_OPTS & 1) != 0);
    PUSH(dialog, 10, '&Replace', 1, 4, 1);
    PUSH(dialog, 11, 'Replace &All', 18, 4, 0);
    PUSH(dialog, 2, 'Cancel', 35, 4, 0);
    pressed = RUN_DIALOG(dialog, 200);
    what = FIELD_TEXT(dialog, 200);
    newText = FIELD_TEXT(dialog, 201);
    options = OPTIONS_OF(dialog);
    DESTROY_KOV_DLG(dialog);
    if ((pressed == 0) || (what == '')) {
        return();
    }
    LAST_NEW = newText;
    if (pressed == 11) {
        RM('SEARCH^CHANGE /A=1/O=' + STR(options) + '/T=' + QUOTED(what) + '/R=' +
           QUOTED(newText));
    } else {
        RM('SEARCH^CHANGE /O=' + STR(options) + '/T=' + QUOTED(what) + '/R=' + QUOTED(newText));
    }
}

// A dialog asking for one line of text: the text, or '' when it was cancelled.
STR ASK_LINE(STR caption, STR prompt, STR value)
{
    INT dialog, pressed;
    STR what[255];
    dialog = NEW_DIALOG(caption);
    LABEL(dialog, prompt, 1, 0, 16);
    FIELD(dialog, 200, value, 17, 0, 30);
    PUSH(dialog, 1, 'OK', 22, 1, 1);
    PUSH(dialog, 2, 'Cancel', 35, 1, 0);
    pressed = RUN_DIALOG(dialog, 200);
    what = FIELD_TEXT(dialog, 200);
    DESTROY_KOV_DLG(dialog);
    if (pressed != 1) {
        return('');
    }
    return(what);
}

// Search > Go to Line.
MACRO DLG_GOTO
{
    STR line;
    line = ASK_LINE('Go to Line', '&Line number:', STR(C_LINE));
    if (line != '') {
        RM('SEARCH^GOTO_LN /L=' + line);
    }
}

// Macro > Run Macro: a macro command line ("FILE^MACRO /K=value").
MACRO DLG_RUN
{
    STR line[255];
    line = ASK_LINE('Run a Macro', '&Command line:', GLOBAL_STR('~LAST_RUN'));
    if (line == '') {
        return();
    }
    SET_GLOBAL_STR('~LAST_RUN', line);
    RM(line);
    if ((ERROR_LEVEL >= 5000) && (ERROR_LEVEL < 6000)) {
        MAKE_MESSAGE('No macro ' + line + ' (error ' + STR(ERROR_LEVEL) + ').');
        ERROR_LEVEL = 0;
    }
}

// Tools > Run Command: the command line for the command runner.
MACRO DLG_COMMAND
{
    STR line[255];
    line = ASK_LINE('Run a Command', '&Command:', GLOBAL_STR('~LAST_COMMAND'));
    if (line != '') {
        SET_GLOBAL_STR('~LAST_COMMAND', line);
        RM('TOOLS^TL_COMMAND /C=' + QUOTED(line));
    }
}

// Options > Settings: backups, syntax colouring, the line ends of new files and the right
// margin in one dialog; OK stores them in OPTIONS.KOV (OPTIONS^OPT_SET does the work).
MACRO DLG_OPTIONS
{
    INT dialog, pressed, margin, answer;
    STR value;
    if (FRAME == 0) {
        MAKE_MESSAGE('Without windows: OPTIONS^OPT_SET /BAK=1/SYN=1/EOL=LF/RM=78 sets them.');
        return();
    }
    dialog = NEW_DIALOG('Settings');
    CHECK(dialog, 101, 'Keep a &backup (NAME.BAK) when saving', 1, 0, 56,
          GLOBAL_INT('~OPT_BAK') != 0);
    CHECK(dialog, 102, '&Syntax colouring', 1, 1, 56, GLOBAL_INT('~OPT_SYN') != 0);
    CHECK(dialog, 103, '&Unix line ends (LF) in new files', 1, 2, 56,
          GLOBAL_STR('~OPT_EOL') == 'LF');
    LABEL(dialog, 'Word wrap at &column:', 1, 3, 28);
    FIELD(dialog, 200, STR(GLOBAL_INT('~OPT_RM')), 30, 3, 8);
    PUSH(dialog, 1, 'OK', 30, 4, 1);
    PUSH(dialog, 2, 'Cancel', 44, 4, 0);
    pressed = RUN_DIALOG(dialog, 200);
    value = '/BAK=' + STR(IsDlgButtonChecked(dialog, 101)) + '/SYN=' +
            STR(IsDlgButtonChecked(dialog, 102)) + '/EOL=';
    if (IsDlgButtonChecked(dialog, 103)) {
        value = value + 'LF';
    } else {
        value = value + 'CRLF';
    }
    answer = VAL(margin, FIELD_TEXT(dialog, 200));
    value = value + '/RM=' + STR(margin);
    DESTROY_KOV_DLG(dialog);
    if (pressed == 1) {
        RM('OPTIONS^OPT_SET ' + value);
    }
}

// The file dialog titled caption, starting in the current file's folder: the chosen file's
// full name, or '' when it was cancelled. mustExist: only a file that is there can be taken.
STR ASK_FILE(STR caption, INT mustExist)
{
    STRUCT OFN r;
    STRUCT FILENAMES t;
    INT ok;
    t.file = '';
    t.filter = 'All files (*.*)' + CHAR(0) + '*.*' + CHAR(0) + 'C and C++' + CHAR(0) +
               '*.c;*.h;*.cpp;*.hpp;*.cc' + CHAR(0) + 'Macro sources (*.s)' + CHAR(0) + '*.s' +
               CHAR(0) + 'Text files (*.txt)' + CHAR(0) + '*.txt' + CHAR(0);
    t.title = caption;
    t.dir = '';
    if ((WINDOW_COUNT > 0) && (COPY(FILE_NAME, 1, 1) != '?')) {
        t.dir = GET_PATH(FILE_NAME);
    }
    r.owner = FRAME;
    r.filter = &t.filter;
    r.filterIndex = 1;
    r.file = &t.file;
    r.maxFile = 260;
    r.initialDir = &t.dir;
    r.title = &t.title;
    // OFN_HIDEREADONLY, OFN_PATHMUSTEXIST and, to open, OFN_FILEMUSTEXIST.
    r.flags = $4 + $800;
    if (mustExist) {
        r.flags = r.flags + $1000;
    }
    ok = HOOKFILEPROMPTWITHMACRO(&r.size, '');
    if (ok == 0) {
        return('');
    }
    return(t.file);
}

// File > Open in the Windows editor: the file dialog.
MACRO DLG_OPEN
{
    STR name[255];
    name = ASK_FILE('Open', 1);
    if (name != '') {
        RM('KOV^OPEN /F=' + QUOTED(name));
    }
}

// File > Save As in the Windows editor: the file dialog; a file that is there already is only
// written over when the user says so.
MACRO DLG_SAVE_AS
{
    STR name[255];
    INT answer;
    name = ASK_FILE('Save As', 0);
    if (name == '') {
        return();
    }
    if (FILE_EXISTS(name) && (CAPS(name) != CAPS(FILE_NAME))) {
        answer = MessageBoxA(FRAME, name + ' is there already. Write over it?', 'Save As',
                             4 + 48 + 8192);
        if (answer != 6) {
            return();
        }
    }
    RM('KOV^SAVE_AS /F=' + QUOTED(name));
}

// File > Print (Ctrl+P) in the Windows editor: the print dialog (the marked block can be
// chosen), then the current window printed in 10-point Courier New with the file name and date
// at the top of each page and "Page n of m" at the bottom (KovProc^TRANSHF writes them).
MACRO DLG_PRINT
{
    STRUCT PD r;
    STRUCT PRINTSET p;
    INT ok, window, answer;
    window = CUR_WINDOW;
    r.owner = FRAME;
    // PD_RETURNDC, PD_NOPAGENUMS, and the selection offered only with a marked block.
    r.flags = $100 + $8;
    if (BLOCK_STAT == 0) {
        r.flags = r.flags + $4;                                     // PD_NOSELECTION
    }
    r.copies = 1;
    ok = HOOKPRINTPROMPTWITHMACRO(&r.size, '', '');
    if ((ok == 0) || (r.dc == 0)) {
        return();
    }
    p.flags = $10 + $20;                                            // header and footer
    p.headerRow = 1;
    p.footerRow = 1;
    p.left = 6;
    p.right = 0;
    p.top = 3;
    p.bottom = 3;
    p.numbering = 0;
    p.face = 'Courier New';
    p.points = 100;
    p.charset = 0;
    ok = PRINTFROMWINDOW(FRAME, window, &r.size, &p.flags);
    answer = DeleteDC(r.dc);
    if (ok) {
        MAKE_MESSAGE('Printed ' + FILE_NAME);
    } else {
        MAKE_MESSAGE('Not printed (cancelled, or the printer failed).');
    }
}

// Window > More Windows (the frame's item after the ninth window): every window in a list;
// the one chosen (OK or a double click) comes to the front.
MACRO DLG_WINDOWS
{
    INT dialog, list, i, here, pressed, chosen, answer;
    here = CUR_WINDOW;
    dialog = NEW_DIALOG('Windows');
    // LBS_NOTIFY + WS_VSCROLL + WS_BORDER + WS_TABSTOP
    list = CREATE_KOV_CTRL('LISTBOX', '', 1 + 2097152 + 8388608 + TABSTOP, 1, 0, 60, 10,
                           dialog, 300, 0, 1);
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        answer = SendTextA(list, 384, 0, STR(i) + '  ' + FILE_NAME);        // LB_ADDSTRING
    }
    SWITCH_WINDOW(here);
    answer = SendMessageA(list, 390, here - 1, 0);                          // LB_SETCURSEL
    PUSH(dialog, 1, 'OK', 35, 2, 1);
    PUSH(dialog, 2, 'Cancel', 48, 2, 0);
    pressed = RUN_DIALOG(dialog, 300);
    chosen = SendMessageA(list, 392, 0, 0) + 1;                             // LB_GETCURSEL
    DESTROY_KOV_DLG(dialog);
    if ((pressed == 1) && (chosen >= 1) && (chosen <= WINDOW_COUNT)) {
        RM('KovProc^SHOW_WINDOW /N=' + STR(chosen));
    }
}
