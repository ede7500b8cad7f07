// The storing macro of the editor session: the recording is kept in the global @KEYMAC and
// played by F5.
MACRO_FILE KEYMAC;

MACRO MakeKeyMac
{
    SET_GLOBAL_STR('@KEYMAC', GET_RECORD_BUFFER);
    GLOBAL_TO_KEY(372, '@KEYMAC', 0);   // F5
}
