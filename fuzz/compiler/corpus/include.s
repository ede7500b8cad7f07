#!#DEFINE X 1
#INCLUDE INC
#IFDEF FUZZ
MACRO A { INT y; y = X; /* c /* n */ */ }
#ELSE
MACRO B { }
#ENDIF
