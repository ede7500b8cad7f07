// Find, replace and go to line as command macros that take their text as parameters, so that
// menus, dialogs, keys and scripts all reach them the same way:
//   SEARCH^FIND /T=text/O=options        finds the next occurrence (options: sum of 1 regular
//                                        expression, 4 match case, 8 backward)
//   SEARCH^FIND_NEXT, SEARCH^FIND_PREV   the last search again, forward or backward
//   SEARCH^CHANGE /T=text/R=new/O=options/A=1
//                                        replaces the next occurrence, or with /A=1 all of
//                                        them from the cursor on; RETURN_INT is the count
//   SEARCH^GOTO_LN /L=line               moves to the start of a line
// The _ASK forms (Ctrl+F, Ctrl+H, Ctrl+G) ask for the text first: in a dialog (DIALOGS.S) in
// the Windows editor, on the message line in the headless engine.
// A doubled "/" in a parameter stands for one "/".
MACRO_FILE SEARCH;

GLOBAL
{
    STR LAST_FIND '~FIND_TEXT';
    INT LAST_OPTS '~FIND_OPTIONS';
}

// Selects the text just found as a stream block (the cursor at its start), so that it shows.
VOID SHOW_FOUND
{
    INT line = C_LINE, col = C_COL;
    INT endLine = SEARCH_END_LINE, endCol = SEARCH_END_COL;
    BLOCK_OFF;
    STR_BLOCK_BEGIN;
    GOTO_LINE(endLine);
    GOTO_COL(endCol + 1);
    BLOCK_END;
    GOTO_LINE(line);
    GOTO_COL(col);
}

// One search with the remembered text, from the cursor or (again) from the place after it:
// 1 found (the cursor on it), 0 not.
INT SEARCH_ONCE(INT backward, INT again)
{
    INT found, line = C_LINE, col = C_COL;
    if (LAST_FIND == '') {
        MAKE_MESSAGE('Nothing to find.');
        return(0);
    }
    // Step off the current place so that the same occurrence is not found again.
    if (backward) {
        if (again) {
            LEFT;
        }
        found = SEARCH_BWD(LAST_FIND, LAST_OPTS & 7);
    } else {
        if (again) {
            RIGHT;
        }
        found = SEARCH_FWD(LAST_FIND, LAST_OPTS & 7);
    }
    if (ERROR_LEVEL == 1010) {
        GOTO_LINE(line);
        GOTO_COL(col);
        MAKE_MESSAGE('The search pattern is not valid: ' + LAST_FIND);
        ERROR_LEVEL = 0;                // said on the message line
        return(0);
    }
    if (found == 0) {
        GOTO_LINE(line);
        GOTO_COL(col);
        MAKE_MESSAGE('Not found: ' + LAST_FIND);
        return(0);
    }
    SHOW_FOUND;
    return(1);
}

MACRO FIND
{
    LAST_FIND = PARSE_STR('/T=', MPARM_STR);
    LAST_OPTS = PARSE_INT('/O=', MPARM_STR);
    RETURN_INT = SEARCH_ONCE(LAST_OPTS & 8, 0);
}

MACRO FIND_NEXT
{
    RETURN_INT = SEARCH_ONCE(0, 1);
}

MACRO FIND_PREV
{
    RETURN_INT = SEARCH_ONCE(1, 1);
}

// Replaces from the cursor on. The count of newTexts is RETURN_INT and is shown.
MACRO CHANGE
{
    STR pattern, newText;
    INT options, every, count, found;
    pattern = PARSE_STR('/T=', MPARM_STR);
    newText = PARSE_STR('/R=', MPARM_STR);
    options = PARSE_INT('/O=', MPARM_STR) & 7;
    every = PARSE_INT('/A=', MPARM_STR);
    LAST_FIND = pattern;
    LAST_OPTS = options;
    count = 0;
    RETURN_INT = 0;
    if (pattern == '') {
        MAKE_MESSAGE('Nothing to replace.');
        return();
    }
    BLOCK_OFF;
    PUSH_UNDO;
    found = SEARCH_FWD(pattern, options);
    while (found) {
        REPLACE(newText);
        count++;
        if (every == 0) {
            break;
        }
        found = SEARCH_FWD(pattern, options);
    }
    POP_UNDO;
    if (ERROR_LEVEL == 1010) {
        MAKE_MESSAGE('The search pattern is not valid: ' + pattern);
        ERROR_LEVEL = 0;
    } else if (count == 1) {
        MAKE_MESSAGE('1 replacement');
    } else {
        MAKE_MESSAGE(STR(count) + ' replacements');
    }
    RETURN_INT = count;
}

MACRO GOTO_LN
{
    INT n;
    n = PARSE_INT('/L=', MPARM_STR);
    if (n < 1) {
        MAKE_MESSAGE('Line numbers start at 1.');
        return();
    }
    BLOCK_OFF;
    GOTO_LINE(n);
    HOME;
    if (C_LINE != n) {
        MAKE_MESSAGE('The text has ' + STR(C_LINE) + ' lines.');
    }
}

// The character a key stands for: a typed character as it is, and on Windows, where a
// waiting macro reads a character key as its key-down, the character of that key (a US
// keyboard's, Shift taken into account); '' for any other key.
STR KEY_CHAR
{
    INT vk = KEY1, flags = KEY2, shift;
    STR plain, shifted;
    if (flags == 0) {
        return(CHAR(vk));
    }
    if ((flags != 1) && (flags != 3)) {
        return('');
    }
    shift = flags == 3;
    if ((vk >= 65) && (vk <= 90)) {
        if (shift) {
            return(CHAR(vk));
        }
        return(CHAR(vk + 32));
    }
    if ((vk >= 48) && (vk <= 57)) {
        if (shift) {
            return(COPY(')!@#$%^&*(', vk - 47, 1));
        }
        return(CHAR(vk));
    }
    if ((vk >= 96) && (vk <= 105)) {
        return(CHAR(vk - 48));                  // the keypad's digits
    }
    if (vk == 32) {
        return(' ');
    }
    plain = '';
    shifted = '';
    if (vk == 186) { plain = ';'; shifted = ':'; }
    if (vk == 187) { plain = '='; shifted = '+'; }
    if (vk == 188) { plain = ','; shifted = '<'; }
    if (vk == 189) { plain = '-'; shifted = '_'; }
    if (vk == 190) { plain = '.'; shifted = '>'; }
    if (vk == 191) { plain = '/'; shifted = '?'; }
    if (vk == 192) { plain = '`'; shifted = '~'; }
    if (vk == 219) { plain = '['; shifted = '{'; }
    if (vk == 220) { plain = CHAR(92); shifted = '|'; }
    if (vk == 221) { plain = ']'; shifted = '}'; }
    if (vk == 222) { plain = "'"; shifted = '"'; }
    if (vk == 106) { plain = '*'; shifted = '*'; }
    if (vk == 107) { plain = '+'; shifted = '+'; }
    if (vk == 109) { plain = '-'; shifted = '-'; }
    if (vk == 110) { plain = '.'; shifted = '.'; }
    if (vk == 111) { plain = '/'; shifted = '/'; }
    if (shift) {
        return(shifted);
    }
    return(plain);
}

// Asks for a text on the message line: typed characters, Backspace, Enter to take it, Esc to
// give up (RETURN_INT 0). The answer is RETURN_STR; /P= is the prompt, /D= the first value,
// which the first typed character replaces.
// FIXME: the Windows editor asks in the search dialogs once they exist; this prompt stays for
// the headless engine and keystroke macros.
MACRO ASK
{
    STR prompt, answer[2048], typed;
    INT fresh = 1;
    prompt = PARSE_STR('/P=', MPARM_STR);
    answer = PARSE_STR('/D=', MPARM_STR);
    RETURN_INT = 0;
    RETURN_STR = '';
    while (1) {
        MAKE_MESSAGE(prompt + answer);
        READ_KEY;
        if ((KEY1 == 0) && (KEY2 == 0)) {
            return();                   // the input ended (or Ctrl-Break)
        }
        typed = KEY_CHAR;
        if (typed != '') {
            if (fresh) {
                answer = '';
            }
            answer = answer + typed;
        } else if ((KEY2 & 1) && (KEY1 == 13)) {
            break;
        } else if ((KEY2 & 1) && (KEY1 == 27)) {
            MAKE_MESSAGE('');
            return();
        } else if ((KEY2 & 1) && (KEY1 == 8)) {
            answer = STR_DEL(answer, LENGTH(answer), 1);
        }
        fresh = 0;
    }
    MAKE_MESSAGE('');
    RETURN_STR = answer;
    RETURN_INT = 1;
}

// The parameter text of a value: "/" doubled.
STR QUOTED(STR s)
{
    STR r[2048];
    INT i;
    r = '';
    for (i = 1; i <= LENGTH(s); i++) {
        r = r + COPY(s, i, 1);
        if (COPY(s, i, 1) == '/') {
            r = r + '/';
        }
    }
    return(r);
}

MACRO FIND_ASK
{
    if (GLOBAL_INT('~FRAME') != 0) {
        RM('DIALOGS^DLG_FIND');
        return();
    }
    RM('SEARCH^ASK /P=Find: /D=' + QUOTED(LAST_FIND));
    if (RETURN_INT) {
        RM('SEARCH^FIND /O=' + STR(LAST_OPTS) + '/T=' + QUOTED(RETURN_STR));
    }
}

MACRO CHANGE_ASK
{
    if (GLOBAL_INT('~FRAME') != 0) {
        RM('DIALOGS^DLG_REPLACE');
        return();
    }
    STR pattern[2048];
    RM('SEARCH^ASK /P=Replace: /D=' + QUOTED(LAST_FIND));
    if (RETURN_INT == 0) {
        return();
    }
    pattern = RETURN_STR;
    RM('SEARCH^ASK /P=Replace with: ');
    if (RETURN_INT == 0) {
        return();
    }
    RM('SEARCH^CHANGE /A=1/O=' + STR(LAST_OPTS) + '/T=' + QUOTED(pattern) + '/R=' +
       QUOTED(RETURN_STR));
}

MACRO GOTO_ASK
{
    if (GLOBAL_INT('~FRAME') != 0) {
        RM('DIALOGS^DLG_GOTO');
        return();
    }
    RM('SEARCH^ASK /P=Go to line: ');
    if (RETURN_INT) {
        RM('SEARCH^GOTO_LN /L=' + RETURN_STR);
    }
}

// Search > Match Bracket (Ctrl+]): from a bracket at the cursor, or just before it, to the one
// that pairs with it, counting the brackets of the same kind between them (brackets inside
// strings and comments count as well). The message line says so when there is none.
MACRO MATCH_BRACKET
{
    STR ln[2048], open, close, c;
    INT line = C_LINE, start = C_COL, col = C_COL, depth, step, n, last, k;
    ln = GET_LINE;
    c = COPY(ln, col, 1);
    if ((POS(c, '()[]{}') == 0) || (c == '')) {
        c = COPY(ln, col - 1, 1);
        col--;
    }
    k = POS(c, '()[]{}');
    if ((c == '') || (k == 0)) {
        MAKE_MESSAGE('No bracket at the cursor.');
        return();
    }
    if ((k & 1) == 1) {
        open = c;
        close = COPY('()[]{}', k + 1, 1);
        step = 1;
    } else {
        close = c;
        open = COPY('()[]{}', k - 1, 1);
        step = -1;
    }
    depth = 0;
    n = line;
    last = LINES_IN_MEM;
    while ((n >= 1) && ((n <= last) || !EOF_IN_MEM)) {
        if (n != line) {
            GOTO_LINE(n);
            if (C_LINE != n) {
                break;
            }
            ln = GET_LINE;
            if (step == 1) {
                col = 1;
            } else {
                col = LENGTH(ln);
            }
        }
        while ((col >= 1) && (col <= LENGTH(ln))) {
            c = COPY(ln, col, 1);
            if (c == open) {
                depth = depth + step;
            } else if (c == close) {
                depth = depth - step;
            }
            if (depth == 0) {
                GOTO_LINE(n);
                GOTO_COL(col);
                return();
            }
            col = col + step;
        }
        n = n + step;
    }
    GOTO_LINE(line);
    GOTO_COL(start);
    if (step == 1) {
        MAKE_MESSAGE('No matching ' + close + '.');
    } else {
        MAKE_MESSAGE('No matching ' + open + '.');
    }
}
