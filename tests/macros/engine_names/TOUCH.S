// Test helper: another program changes a file while the editor has it open.
// TOUCH /F=name/T=text writes text and a line end as the file's whole content.
MACRO_FILE TOUCH;

MACRO TOUCH
{
    INT handle, written, error;
    if (S_CREATE_FILE(PARSE_STR('/F=', MPARM_STR), handle) != 0) {
        MAKE_MESSAGE('TOUCH: not written');
        return();
    }
    error = S_WRITE_BYTES(PARSE_STR('/T=', MPARM_STR) + CHAR(10), handle, written);
    error = S_CLOSE_FILE(handle);
}
