MACRO_FILE edit
GLOBAL { INT count 'KOV_COUNT'; STR title; }
STRUCTURE PT { INT x, y; STR name[10]; BYTE flags[4]; }
PROTOTYPE LIB { INT FAR_MACRO(STR s); }
IMPORT INT GetTickCount() KERNEL32;
#DEFINE LIMIT 10
MACRO START TO <F2> FROM ALL TRANS {
  INT i; STR s[80]; REAL r; CHAR c; STRUCT PT p;
  FOR (i = 0; i < LIMIT; i++) { count += i; IF (i == 3) CONTINUE; }
  WHILE (i > 0) { i--; IF (i & 1) BREAK; ELSE IF (i == 2) i = 0; ELSE i -= 1; }
  DO { s += 'x'; } WHILE (LENGTH(s) < 5)
  SWITCH (i) { CASE 1: i = 2; CASE -3: BREAK; DEFAULT: i = 9; }
  SWITCH (s) { CASE 'a': s = "b\x41\n"; DEFAULT: }
  r = 1.5 * -2.0; p.y = 3; p.flags[2] = p.y; c = 'q';
  KEY_IN(<F1><a>); MACRO_TO_KEY(<CTRLA>, 'M', 0); CMD_TO_KEY(<UP>, UP, EDIT);
  i = FAR_MACRO('a') + GETTICKCOUNT(); MAKE_MESSAGE('done' + STR(i));
  GOTO DONE; DONE: RETURN();
}
INT SQUARE(INT n, STR &t, ...) { RETURN(n * n); }
MACRO USER { INT k; k = SQUARE(2, s2, 1, 'x'); }
