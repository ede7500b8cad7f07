// The storing macro of the recording session: the recording is kept in the global @KEYMAC and
// played by F5. SETUP adds the record key, F11, to the basic key map.
MACRO_FILE KEYMAC;

MACRO MakeKeyMac
{
    SET_GLOBAL_STR('@KEYMAC', GET_RECORD_BUFFER);
    GLOBAL_TO_KEY(372, '@KEYMAC', 0);   // F5
}

MACRO SETUP
{
    RM('KEYS^BIND');
    CMD_TO_KEY(378, KEY_RECORD, 0);     // F11
}
