MACRO T { INT x; x = $FF + 0X10 - 5 ; }
MACRO U(INT a, REAL b) DUMP NO_BREAK { b += REAL_I(a); }
