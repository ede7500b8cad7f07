// The Options menu and syntax colouring. The options are one line of parameters in
// OPTIONS.KOV of the configuration directory, read at start-up by KOV^READ_OPTIONS and written
// here whenever the menu changes one:
//   /EOL=LF or /EOL=CRLF   line ends of new files
//   /BAK=0 or /BAK=1       backups (NAME.BAK) when a file is saved
//   /SYN=0 or /SYN=1       syntax colouring
//   /RM=n                  the right margin that word wrap breaks lines at
// Syntax colouring: each language is a definition of its own (OPT_LANGUAGES), chosen for a
// window by the extension of its file (OPT_COLOUR_WIN).
MACRO_FILE OPTIONS;

GLOBAL
{
    STR OPT_EOL '~OPT_EOL';
    INT OPT_BAK '~OPT_BAK', OPT_SYN '~OPT_SYN', OPT_RM '~OPT_RM';
}

STR OPT_DIR
{
    if (USER_PATH != '') {
        return(USER_PATH);
    }
    return(KO_PATH);
}

// Writes the options line.
MACRO OPT_SAVE
{
    INT handle, written, error;
    STR line[255];
    line = '/EOL=' + OPT_EOL + '/BAK=' + STR(OPT_BAK) + '/SYN=' + STR(OPT_SYN) + '/RM=' +
           STR(OPT_RM);
    if (S_CREATE_FILE(OPT_DIR + 'OPTIONS.KOV', handle) != 0) {
        MAKE_MESSAGE('The options could not be written to ' + OPT_DIR + 'OPTIONS.KOV');
        ERROR_LEVEL = 0;
        return();
    }
    error = S_WRITE_BYTES(line + CHAR(10), handle, written);
    error = S_CLOSE_FILE(handle);
}

// Syntax colouring on or off in every window, as OPT_SYN says.
VOID OPT_SYNTAX_ALL
{
    KEYWORD_HIGHLIGHTING = OPT_SYN;
    NEW_SCREEN;
}

// Options > Backups, Syntax Colouring, New Files: Unix / DOS Line Ends (/O=BAK, SYN, LF, CRLF).
MACRO OPT_TOGGLE
{
    STR which;
    which = PARSE_STR('/O=', MPARM_STR);
    if (which == 'BAK') {
        OPT_BAK = !OPT_BAK;
        BACKUPS = OPT_BAK;
    } else if (which == 'SYN') {
        OPT_SYN = !OPT_SYN;
        OPT_SYNTAX_ALL;
    } else if (which == 'LF') {
        OPT_EOL = 'LF';
    } else if (which == 'CRLF') {
        OPT_EOL = 'CRLF';
    }
    RM('OPTIONS^OPT_SAVE');
}

// Options > Right Margin: the column word wrap breaks lines at.
// FIXME: asked on the message line until the options dialog exists.
MACRO OPT_MARGIN_ASK
{
    INT n;
    RM('SEARCH^ASK /P=Right margin: /D=' + STR(OPT_RM));
    if (RETURN_INT == 0) {
        return();
    }
    if ((VAL(n, RETURN_STR) != 0) || (n < 10) || (n > 2000)) {
        MAKE_MESSAGE('The right margin is a column from 10 to 2000.');
        return();
    }
    OPT_RM = n;
    if (WRAP_STAT) {
        RIGHT_MARGIN = n;
    }
    RM('OPTIONS^OPT_SAVE');
}

// View > Word Wrap: typing past the right margin breaks the line, in the current window.
MACRO OPT_WRAP_TOGGLE
{
    if (WRAP_STAT) {
        WRAP_STAT = 0;
        RIGHT_MARGIN = 2048;
        MAKE_MESSAGE('Word wrap off');
    } else {
        WRAP_STAT = 1;
        RIGHT_MARGIN = OPT_RM;
        MAKE_MESSAGE('Word wrap at column ' + STR(OPT_RM));
    }
}

// The definition name of a file's language, by its extension (or its name for makefiles);
// '' for text without one.
STR OPT_LANGUAGE(STR name)
{
    STR ext, base;
    ext = ' ' + CAPS(GET_EXTENSION(name)) + ' ';
    base = CAPS(TRUNCATE_PATH(name));
    if ((base == 'MAKEFILE') || (base == 'GNUMAKEFILE') || (ext == ' MAK ') || (ext == ' MK ')) {
        return('MAKE');
    }
    if (ext == '  ') {
        return('');
    }
    if (POS(ext, ' C H CC CPP CXX HPP HH HXX INL ') > 0) {
        return('C');
    }
    if (ext == ' S ') {
        return('KOVMAC');
    }
    if (POS(ext, ' PAS PP DPR INC ') > 0) {
        return('PASCAL');
    }
    if (POS(ext, ' PY PYW ') > 0) {
        return('PYTHON');
    }
    if (POS(ext, ' SH BASH KSH ') > 0) {
        return('SHELL');
    }
    if (POS(ext, ' INI CFG CONF KOV ') > 0) {
        return('INI');
    }
    if (POS(ext, ' MD MARKDOWN ') > 0) {
        return('MARKDOWN');
    }
    return('');
}

// The current window is coloured as its file's language.
MACRO OPT_COLOUR_WIN
{
    KEYWORDS_STR = OPT_LANGUAGE(FILE_NAME);
}

// Colour words: the slot is the element's own; 256 applies it, 512 applies the font style in
// bits 5..7 (32 bold, 64 italic).
INT OPT_KEYWORD_LOOK
{
    return(256 + 512 + 32);
}

INT OPT_COMMENT_LOOK
{
    return(256 + 512 + 64);
}

// Defines the languages, at start-up.
MACRO OPT_LANGUAGES
{
    INT key = OPT_KEYWORD_LOOK, note = OPT_COMMENT_LOOK;
    STR cSymbols;
    cSymbols = '{}()[];,<>=+-*&|!~^%?:';

    SET_KEYWORDS('C', 1, '#', '/"' + "'" + '#' + cSymbols,
                 ' auto break case char const continue default do double else enum extern ' +
                     'float for goto if inline int long register return short signed sizeof ' +
                     'static struct switch typedef union unsigned void volatile while ',
                 ' bool catch class constexpr const_cast delete explicit false final friend ' +
                     'mutable namespace new noexcept nullptr operator override private ' +
                     'protected public static_cast template this throw true try typename ' +
                     'using virtual ',
                 ' #include #define #undef #if #ifdef #ifndef #elif #else #endif #pragma ' +
                     '#error #line ',
                 ' size_t int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t ' +
                     'uint64_t std string vector ',
                 '', key, cSymbols, 256, '"' + "'", 256, '\', '//', note, 0, '', note, 0,
                 '/*', '*/', note, '', '', note, '.', 256);

    SET_KEYWORDS('KOVMAC', 0, '', '/' + "'" + cSymbols,
                 ' MACRO MACRO_FILE IF ELSE WHILE FOR DO RETURN BREAK CONTINUE SWITCH CASE ' +
                     'DEFAULT GLOBAL IMPORT PROTOTYPE ',
                 ' INT STR CHAR REAL VOID STRUCT DWORD WORD BYTE ASCIIZ POINTER ',
                 ' RM MAKE_MESSAGE RETURN_INT RETURN_STR MPARM_STR PARSE_STR PARSE_INT ',
                 '', '', key, cSymbols, 256, "'", 256, '', '//', note, 0, '', note, 0,
                 '/*', '*/', note, '', '', note, '', 256);

    SET_KEYWORDS('PASCAL', 0, '', '{(/' + "'" + ';:=+-*<>[].,^@',
                 ' AND ARRAY BEGIN CASE CONST DIV DO DOWNTO ELSE END FILE FOR FUNCTION ' +
                     'GOTO IF IN LABEL MOD NIL NOT OF OR PACKED PROCEDURE PROGRAM RECORD ' +
                     'REPEAT SET THEN TO TYPE UNTIL VAR WHILE WITH ',
                 ' UNIT USES INTERFACE IMPLEMENTATION INITIALIZATION FINALIZATION OBJECT ' +
                     'CLASS CONSTRUCTOR DESTRUCTOR PRIVATE PUBLIC INHERITED SHL SHR XOR ',
                 ' INTEGER LONGINT WORD BYTE BOOLEAN CHAR REAL STRING TRUE FALSE ',
                 '', '', key, ';:=+-*<>[].,^@()', 256, "'", 256, '', '//', note, 0, '',
                 note, 0, '{', '}', note, '(*', '*)', note, '.$', 256);

    SET_KEYWORDS('PYTHON', 1, '@', '#"' + "'" + '@()[]{}:,.=+-*/%<>!',
                 ' and as assert async await break class continue def del elif else except ' +
                     'finally for from global if import in is lambda nonlocal not or pass ' +
                     'raise return try while with yield ',
                 ' False None True self cls ', ' print len range open str int list dict ',
                 '', '', key, '()[]{}:,.=+-*/%<>!', 256, '"' + "'", 256, '\', '#', note, 0,
                 '', note, 0, '', '', note, '', '', note, '.', 256);

    SET_KEYWORDS('SHELL', 1, '', '#"' + "'" + '|&;<>()[]{}=',
                 ' if then else elif fi case esac for while until do done in function ' +
                     'select time ',
                 ' return exit local export readonly set unset shift break continue ' +
                     'declare ',
                 ' echo printf read cd test source trap eval exec wait ', '', '-', key,
                 '|&;<>()[]{}=', 256, '"' + "'", 256, '\', '#', note, -1, ' #', note, 0,
                 '', '', note, '', '', note, '', 256);

    SET_KEYWORDS('MAKE', 1, '.$', '#"' + "'" + ':=$()',
                 ' ifeq ifneq ifdef ifndef else endif include define endef export ' +
                     'unexport override vpath ',
                 ' .PHONY .SUFFIXES .DEFAULT .PRECIOUS .INTERMEDIATE .SECONDARY ', '', '',
                 '-.', key, ':=$()', 256, '"' + "'", 256, '\', '#', note, 0, '', note, 0,
                 '', '', note, '', '', note, '', 256);

    SET_KEYWORDS('INI', 0, '', ';#[]=', ' TRUE FALSE YES NO ON OFF ', '', '', '', '', key,
                 '[]=', 256, '"', 256, '', ';', note, -1, '#', note, -1, '', '', note, '', '',
                 note, '.', 256);

    SET_KEYWORDS('MARKDOWN', 1, '', '#>`*_', '', '', '', '', '', key, '*_', 256, '`', 256, '',
                 '#', key, -1, '>', note, -1, '', '', note, '', '', note, '', 0);
}

// OPT_SET /BAK=0|1/SYN=0|1/EOL=LF|CRLF/RM=n: the options as the Settings dialog gives them,
// applied at once and written to OPTIONS.KOV; a margin outside 10..2000 keeps the old one.
MACRO OPT_SET
{
    INT margin;
    OPT_BAK = PARSE_INT('/BAK=', MPARM_STR) != 0;
    BACKUPS = OPT_BAK;
    OPT_SYN = PARSE_INT('/SYN=', MPARM_STR) != 0;
    OPT_SYNTAX_ALL;
    if (PARSE_STR('/EOL=', MPARM_STR) == 'LF') {
        OPT_EOL = 'LF';
    } else {
        OPT_EOL = 'CRLF';
    }
    margin = PARSE_INT('/RM=', MPARM_STR);
    if ((margin >= 10) && (margin <= 2000)) {
        OPT_RM = margin;
        if (WRAP_STAT) {
            RIGHT_MARGIN = margin;
        }
    } else {
        MAKE_MESSAGE('The right margin is a column from 10 to 2000; it stays ' + STR(OPT_RM) +
                     '.');
    }
    RM('OPTIONS^OPT_SAVE');
}
