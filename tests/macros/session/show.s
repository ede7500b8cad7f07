MACRO SHOW
{
    INT i, current;
    current = CUR_WINDOW;
    for (i = 1; i <= WINDOW_COUNT; i++) {
        SWITCH_WINDOW(i);
        MAKE_MESSAGE('window ' + TRUNCATE_PATH(FILE_NAME) + ' ' + STR(C_LINE) + ' ' +
                     STR(C_COL) + ' ' + STR(FILE_CHANGED) + ' ' + GET_LINE);
    }
    SWITCH_WINDOW(current);
    MAKE_MESSAGE('current ' + TRUNCATE_PATH(FILE_NAME));
}
