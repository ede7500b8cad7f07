// A basic key map for typing sessions in the headless engine:
//   scripts/run-headless --run 'KEYS^EDIT FILE' --keys 'text<Enter>more<F2>'
// EDIT binds the keys and loads FILE with its line ends detected (DOS, Unix or binary); a
// saved file keeps the line ends it came with, its last line included.
// Key codes are flags * 256 + virtual key: flags 129 for the grey cursor keys, 1 for other
// keys, 5 with Ctrl held, 133 for Ctrl with a grey key.
MACRO_FILE KEYS;

MACRO BIND
{
    CMD_TO_KEY(33062, UP, 0);           // Up
    CMD_TO_KEY(33064, DOWN, 0);         // Down
    CMD_TO_KEY(33061, LEFT, 0);         // Left
    CMD_TO_KEY(33063, RIGHT, 0);        // Right
    CMD_TO_KEY(33060, HOME, 0);         // Home
    CMD_TO_KEY(33059, EOL, 0);          // End
    CMD_TO_KEY(33057, PAGE_UP, 0);      // Page Up
    CMD_TO_KEY(33058, PAGE_DOWN, 0);    // Page Down
    CMD_TO_KEY(34084, TOF, 0);          // Ctrl+Home
    CMD_TO_KEY(34083, EOF, 0);          // Ctrl+End
    CMD_TO_KEY(34085, WORD_LEFT, 0);    // Ctrl+Left
    CMD_TO_KEY(34087, WORD_RIGHT, 0);   // Ctrl+Right
    CMD_TO_KEY(33070, DEL_CHAR, 0);     // Delete
    CMD_TO_KEY(269, CR, 0);             // Enter
    CMD_TO_KEY(264, BACK_SPACE, 0);     // Backspace
    CMD_TO_KEY(1369, DEL_LINE, 0);      // Ctrl+Y
    CMD_TO_KEY(1370, UNDO, 0);          // Ctrl+Z
    CMD_TO_KEY(1362, REDO, 0);          // Ctrl+R
    CMD_TO_KEY(373, BLOCK_BEGIN, 0);    // F6
    CMD_TO_KEY(374, BLOCK_END, 0);      // F7
    CMD_TO_KEY(375, COPY_BLOCK, 0);     // F8
    CMD_TO_KEY(376, MOVE_BLOCK, 0);     // F9
    CMD_TO_KEY(377, DELETE_BLOCK, 0);   // F10
    MACRO_TO_KEY(369, 'KEYS^SAVE', 0);  // F2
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

MACRO SAVE
{
    SAVE_FILE;
    MAKE_MESSAGE('Saved ' + FILE_NAME);
}
