// The start-up greeting, run before the macro library is loaded (/M=0) and after the start-up
// macros (/M=1), so it is a file of its own: a short line on the message line; nothing waits.
MACRO_FILE KOVLOGO;

MACRO KOVLOGO
{
    if (PARSE_INT('/M=', MPARM_STR) == 1) {
        MAKE_MESSAGE(VERSION + ' - F1 help, Ctrl+O open, Ctrl+S save');
    }
}
