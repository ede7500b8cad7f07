// Key bindings for a scripted editing session. Key codes are flags * 256 + virtual key:
// flags 129 for the grey cursor keys, 1 for other keys, 5 with Ctrl.
MACRO_FILE KEYMAP;

MACRO BIND
{
    CMD_TO_KEY(33062, UP, 0);           // Up
    CMD_TO_KEY(33064, DOWN, 0);         // Down
    CMD_TO_KEY(33061, LEFT, 0);         // Left
    CMD_TO_KEY(33063, RIGHT, 0);        // Right
    CMD_TO_KEY(33060, HOME, 0);         // Home
    CMD_TO_KEY(33059, EOL, 0);          // End
    CMD_TO_KEY(33070, DEL_CHAR, 0);     // Delete
    CMD_TO_KEY(269, CR, 0);             // Enter
    CMD_TO_KEY(264, BACK_SPACE, 0);     // Backspace
    CMD_TO_KEY(1370, UNDO, 0);          // Ctrl+Z
    CMD_TO_KEY(1369, REDO, 0);          // Ctrl+Y
    CMD_TO_KEY(373, BLOCK_BEGIN, 0);    // F6
    CMD_TO_KEY(374, BLOCK_END, 0);      // F7
    CMD_TO_KEY(375, COPY_BLOCK, 0);     // F8
    MACRO_TO_KEY(369, 'KEYMAP^SAVE', 0); // F2
}

MACRO SAVE
{
    SAVE_FILE;
    MAKE_MESSAGE('saved');
}
