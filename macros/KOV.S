// The editor's start-up macros until the full macro library exists: the files named on the
// command line open in document windows with the key map of KEYS (F2 saves), and closing the
// editor keeps any window with unsaved changes open.
MACRO_FILE KOV;

// Opens each file of the command line in a window of its own; no file gives one empty window.
MACRO PARMLOAD
{
    INT i;
    INT count;
    count = PARAM_COUNT;
    if (count == 0) {
        if (WINDOW_COUNT == 0) {
            CREATE_WINDOW;
            MAKE_WINDOW_VISIBLE(CUR_WINDOW);
        }
        return();
    }
    for (i = 1; i <= count; i++) {
        CREATE_WINDOW;
        FILETYPE_OVERRIDE = 255;
        LOAD_FILE(PARAM_STR(i));
        MAKE_WINDOW_VISIBLE(CUR_WINDOW);
    }
}

MACRO KOV_BEGIN
{
    RM('KEYS^BIND');
    EOF_CR = 1;
    RM('PARMLOAD');
}

// The exit query: the editor closes (RETURN_INT 1) only when no buffer has unsaved changes.
MACRO EXIT
{
    INT i;
    RETURN_INT = 0;
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        if (FILE_CHANGED) {
            MAKE_MESSAGE('Not closed: ' + FILE_NAME + ' has unsaved changes (F2 saves).');
            return();
        }
    }
    RETURN_INT = 1;
    QUIT(0);
}
