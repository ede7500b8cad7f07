// A first look at the macro language: run with `make run`.
MACRO_FILE DEMO;

INT FIB(INT n)
{
    if (n < 2) {
        return(n);
    }
    return(FIB(n - 1) + FIB(n - 2));
}

STR REVERSED(STR s)
{
    STR r;
    INT i;
    r = '';
    i = LENGTH(s);
    while (i > 0) {
        r = r + COPY(s, i, 1);
        i--;
    }
    return(r);
}

MACRO DEMO
{
    INT i;
    STR line;
    MAKE_MESSAGE('Kovara macro engine, running compiled macros headless.');
    line = '';
    for (i = 1; i <= 10; i++) {
        line = line + STR(FIB(i)) + ' ';
    }
    MAKE_MESSAGE('Fibonacci: ' + line);
    MAKE_MESSAGE('Reversed: ' + REVERSED('Kovara'));
    MAKE_MESSAGE('Hex of 48879: ' + HEX_STR(48879));
    MAKE_MESSAGE('Parameters: ' + MPARM_STR);

    // Editing the current window: type two lines, find a typo, replace it, read the lines back.
    TEXT('Kovara edits text with compiled macros.');
    CR;
    TEXT('Macros can serch and replace.');
    TOF;
    if (SEARCH_FWD('serch', 0)) {
        REPLACE('search');
    }
    for (i = 1; i <= 2; i++) {
        GOTO_LINE(i);
        MAKE_MESSAGE('Line ' + STR(i) + ': ' + GET_LINE);
    }
}
