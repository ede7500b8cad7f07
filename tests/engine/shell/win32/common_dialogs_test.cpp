// The macro-hooked common dialogs and SUBCLASS_WITH_MACRO as macros use them: KOVLIB.DLL runs
// the editor with a compiled test macro set, a macro fills a dialog record and calls the export
// through an import declaration, its hook macro logs what it is given and answers some
// messages, and a driver thread works the dialog with posted messages as a user would.
#include <windows.h>

#include <dlgs.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "compiler/compile.h"
#include "compiler/source.h"
#include "tests/controls/win32/controls_fixture.h"

namespace {

namespace fs = std::filesystem;

// Keeps the text of each diagnostic, one per line, and drops progress notes. Compile streams the
// text into its assertion, so a test macro that does not compile shows the compiler's own messages
// in the test's output.
class QuietSink : public kov::compiler::MessageSink
{
public:
    void Progress(std::string_view) override {}
    void Report(const kov::compiler::Diagnostic& d) override { text += d.text + "\n"; }
    std::string text;
};

// The editor's start: the test macro named on the command line runs, the log it kept goes to
// LOG.TXT in the program folder, and the editor quits.
const char* const kStartMacros = R"(MACRO_FILE KOV;
MACRO KOV_BEGIN
{
    INT h, n, e;
    RM('DLG^' + PARAM_STR(1));
    e = S_CREATE_FILE(KO_PATH + 'LOG.TXT', h);
    e = S_WRITE_BYTES(GLOBAL_STR('LOG'), h, n);
    e = S_CLOSE_FILE(h);
    QUIT(0);
}
)";

// The records of the common dialogs as macros declare them (32-bit Windows layout), and the
// test macros with their hooks.
const char* const kDialogMacros = R"(MACRO_FILE DLG;
STRUCT OFN { INT size, owner, inst, filter, custFilter, maxCustFilter, filterIndex, file, maxFile,
    fileTitle, maxFileTitle, initialDir, title, flags; WORD fileOffset, fileExt;
    INT defExt, custData, hook, templ; }
STRUCT NAMES { ASCIIZ file[260]; ASCIIZ filter[64]; ASCIIZ templ[16]; }
STRUCT SMALL { INT size, owner, inst; }
STRUCT CC { INT size, owner, inst, rgb, custom, flags, custData, hook, templ; }
STRUCT COLORS { INT c[16]; }
STRUCT CF { INT size, owner, dc, logFont, pointSize, flags, rgb, custData, hook, templ, inst,
    style; WORD fontType, missing; INT sizeMin, sizeMax; }
STRUCT LOGFONT { INT height, width, escapement, orientation, weight; BYTE italic, underline,
    strike, charset, outPrecision, clipPrecision, quality, pitch; ASCIIZ face[32]; }
STRUCT PD { INT size, owner, devMode, devNames, dc, flags; WORD fromPage, toPage, minPage,
    maxPage, copies; INT inst, custData, printHook, setupHook, printTempl, setupTempl,
    hPrint, hSetup; }

IMPORT INT HOOKFILEPROMPTWITHMACRO(DWORD rec, ASCIIZ macro) KOVLIB;
IMPORT INT HOOKCOLORPROMPTWITHMACRO(DWORD rec, ASCIIZ macro) KOVLIB;
IMPORT INT HOOKPRINTPROMPTWITHMACRO(DWORD rec, ASCIIZ printMacro, ASCIIZ setupMacro) KOVLIB;
IMPORT INT HOOKFONTPROMPTWITHMACRO(DWORD rec, ASCIIZ macro) KOVLIB;
IMPORT DWORD KOV_GETHINSTANCE() KOVLIB;
IMPORT INT SetDlgItemTextA(DWORD dlg, DWORD id, ASCIIZ text) USER32 'SetDlgItemTextA';
IMPORT DWORD SendMessageA(DWORD window, DWORD message, DWORD wp, DWORD lp) USER32 'SendMessageA';
IMPORT DWORD CreateWindowExA(DWORD ex, ASCIIZ cls, ASCIIZ title, DWORD style, DWORD x, DWORD y,
    DWORD w, DWORD h, DWORD parent, DWORD menu, DWORD inst, DWORD param) USER32 'CreateWindowExA';
IMPORT INT DestroyWindow(DWORD window) USER32 'DestroyWindow';
IMPORT DWORD GetDlgItem(DWORD dlg, DWORD id) USER32 'GetDlgItem';
IMPORT DWORD CommDlgExtendedError() COMDLG32 'CommDlgExtendedError';

VOID LOG(STR s)
{
    SET_GLOBAL_STR('LOG', GLOBAL_STR('LOG') + s + '|');
}

// Counts every message; logs the start, OK and the end; puts a name into the file name field
// at the start and refuses the first OK, putting another name there.
INT FILE_HOOK(INT dlg, INT msg, INT wp, INT lp, STRUCT OFN rec)
{
    INT n;
    SET_GLOBAL_INT('SEEN', GLOBAL_INT('SEEN') + 1);
    if (GLOBAL_INT('ENDED') != 0) {
        LOG('after end ' + STR(msg));
    }
    if (msg == 272) {
        LOG('init size=' + STR(rec.size) + ' lp=' + STR(lp == &rec.size) + ' data=' +
            STR(rec.custData != 0) + ' hook=' + STR(rec.hook != 0) + ' macro=' +
            MEMSTR(rec.custData + 1, MEMB(rec.custData)));
        n = SetDlgItemTextA(dlg, 1152, 'TYPED.TXT');
        return(0);
    }
    if ((msg == 273) && (wp == 1)) {
        SET_GLOBAL_INT('OKS', GLOBAL_INT('OKS') + 1);
        if (GLOBAL_INT('OKS') == 1) {
            LOG('refuse');
            n = SetDlgItemTextA(dlg, 1152, 'CHOSEN.TXT');
            return(1);
        }
        LOG('accept');
    }
    if (msg == 2) {
        LOG('destroy');
        SET_GLOBAL_INT('ENDED', 1);
    }
    return(0);
}

MACRO FILE_TEST
{
    STRUCT OFN r;
    STRUCT NAMES t;
    INT ok;
    t.file = KO_PATH + 'START.TXT';
    t.filter = 'Text' + CHAR(0) + '*.TXT' + CHAR(0) + 'All' + CHAR(0) + '*.*' + CHAR(0);
    t.templ = 'FILEPROMPT';
    r.size = 9999;
    r.inst = KOV_GETHINSTANCE();
    r.filter = &t.filter;
    r.file = &t.file;
    r.maxFile = 5000;
    r.flags = $40;
    r.templ = &t.templ;
    ok = HOOKFILEPROMPTWITHMACRO(&r.size, 'DLG^FILE_HOOK');
    LOG('result=' + STR(ok) + ' error=' + STR(CommDlgExtendedError()) + ' size=' + STR(r.size) + ' file=' + t.file + ' name=' +
        COPY(t.file, r.fileOffset + 1, 20) + ' seen=' + STR(GLOBAL_INT('SEEN') > 10) +
        ' initialDir=' + STR(r.initialDir));
}

// The same dialog with an empty macro text while the record names a hook that does not exist:
// no hook may be called.
MACRO FILE_NO_MACRO
{
    STRUCT OFN r;
    STRUCT NAMES t;
    INT ok;
    t.file = 'START.TXT';
    r.file = &t.file;
    r.maxFile = 260;
    r.hook = 12345;
    r.flags = $20;
    ok = HOOKFILEPROMPTWITHMACRO(&r.size, '');
    LOG('result=' + STR(ok) + ' hook=' + STR(r.hook) + ' flags=' + STR(r.flags & $20) +
        ' data=' + STR(r.custData));
}

// A hook macro that is not there, then one that fails on every message.
MACRO FILE_MISSING
{
    STRUCT OFN r;
    STRUCT NAMES t;
    INT ok;
    r.file = &t.file;
    r.maxFile = 260;
    ok = HOOKFILEPROMPTWITHMACRO(&r.size, 'DLG^NO_SUCH_HOOK');
    LOG('missing=' + STR(ok) + ' name=' + COPY(t.file, r.fileOffset + 1, 20));
}
INT FAILING_HOOK(INT dlg, INT msg, INT wp, INT lp, STRUCT OFN rec)
{
    SET_GLOBAL_INT('CALLS', GLOBAL_INT('CALLS') + 1);
    return(msg / 0);
}
MACRO FILE_FAILING
{
    STRUCT OFN r;
    STRUCT NAMES t;
    INT ok;
    r.file = &t.file;
    r.maxFile = 260;
    ok = HOOKFILEPROMPTWITHMACRO(&r.size, 'DLG^FAILING_HOOK');
    LOG('failing=' + STR(ok) + ' calls=' + STR(GLOBAL_INT('CALLS')));
}

// Records too small for the dialog, and pointers outside the engine's memory.
MACRO BAD_RECORDS
{
    STRUCT SMALL s;
    STRUCT OFN r;
    STRUCT CF f;
    INT ok;
    ok = HOOKFILEPROMPTWITHMACRO(&s.size, 'DLG^FILE_HOOK');
    LOG('small=' + STR(ok) + ' size=' + STR(s.size));
    ok = HOOKCOLORPROMPTWITHMACRO(&s.size, 'DLG^FILE_HOOK');
    LOG('small color=' + STR(ok));
    r.file = 4096;
    r.maxFile = 260;
    ok = HOOKFILEPROMPTWITHMACRO(&r.size, 'DLG^FILE_HOOK');
    LOG('outside=' + STR(ok));
    ok = HOOKFONTPROMPTWITHMACRO(&f.size, 'DLG^FILE_HOOK');
    LOG('no font=' + STR(ok));
}

// The colour dialog: the hook puts a colour into the red, green and blue fields at the start;
// after OK it hears nothing more.
INT COLOR_HOOK(INT dlg, INT msg, INT wp, INT lp, STRUCT CC rec)
{
    INT n;
    if (GLOBAL_INT('ENDED') != 0) {
        LOG('after end ' + STR(msg));
    }
    if (msg == 272) {
        LOG('init size=' + STR(rec.size) + ' rgb=' + STR(rec.rgb));
        n = SetDlgItemTextA(dlg, 706, '10');
        n = SetDlgItemTextA(dlg, 707, '20');
        n = SetDlgItemTextA(dlg, 708, '30');
    }
    if ((msg == 273) && (wp == 1)) {
        LOG('ok');
        SET_GLOBAL_INT('ENDED', 1);
    }
    return(0);
}
MACRO COLOR_TEST
{
    STRUCT CC r;
    STRUCT COLORS c;
    INT ok;
    r.rgb = $102030;
    r.custom = &c.c;
    r.flags = 3;
    ok = HOOKCOLORPROMPTWITHMACRO(&r.size, 'DLG^COLOR_HOOK');
    LOG('result=' + STR(ok) + ' rgb=' + HEX_STR(r.rgb));
}

// The colour dialog on the library's template, named through the record; the hook ticks one of
// the template's own check boxes.
MACRO COLOR_TEMPLATE
{
    STRUCT CC r;
    STRUCT COLORS c;
    STRUCT NAMES t;
    INT ok;
    t.templ = 'COLORPROMPT';
    r.inst = KOV_GETHINSTANCE();
    r.templ = &t.templ;
    r.rgb = $0000FF;
    r.custom = &c.c;
    r.flags = $21;
    ok = HOOKCOLORPROMPTWITHMACRO(&r.size, 'DLG^TEMPLATE_HOOK');
    LOG('result=' + STR(ok) + ' rgb=' + HEX_STR(r.rgb));
}
INT TEMPLATE_HOOK(INT dlg, INT msg, INT wp, INT lp, STRUCT CC rec)
{
    INT n;
    if (msg == 272) {
        n = SendMessageA(GetDlgItem(dlg, 780), 241, 1, 0);
    }
    return(0);
}

// The font dialog started on a font that does not exist.
INT FONT_HOOK(INT dlg, INT msg, INT wp, INT lp, STRUCT CF rec)
{
    if (msg == 272) {
        LOG('init size=' + STR(rec.size));
    }
    if ((msg == 273) && (wp == 1)) {
        LOG('ok');
    }
    return(0);
}
MACRO FONT_TEST
{
    STRUCT CF r;
    STRUCT LOGFONT f;
    INT ok;
    f.height = -16;
    f.weight = 400;
    f.face = 'No Such Font At All';
    r.logFont = &f.height;
    r.flags = $41;
    ok = HOOKFONTPROMPTWITHMACRO(&r.size, 'DLG^FONT_HOOK');
    LOG('result=' + STR(ok) + ' face=' + f.face + ' error=' + STR(CommDlgExtendedError()));
}

// The print dialog with both hooks; without a printer Windows reports that instead.
INT PRINT_HOOK(INT dlg, INT msg, INT wp, INT lp, STRUCT PD rec)
{
    if (msg == 272) {
        LOG('print init size=' + STR(rec.size) + ' macros=' +
            MEMSTR(rec.custData + 1, MEMB(rec.custData)) + ',' +
            MEMSTR(rec.custData + 66, MEMB(rec.custData + 65)));
    }
    return(0);
}
MACRO PRINT_TEST
{
    STRUCT PD r;
    INT ok;
    r.copies = 1;
    ok = HOOKPRINTPROMPTWITHMACRO(&r.size, 'DLG^PRINT_HOOK', 'DLG^PRINT_HOOK');
    LOG('result=' + STR(ok) + ' size=' + STR(r.size) + ' flags=' + HEX_STR(r.flags & $3000) +
        ' error=' + HEX_STR(CommDlgExtendedError()));
}

// The print dialog on the library's template, with a setup macro as well.
MACRO PRINT_TEMPLATE
{
    STRUCT PD r;
    STRUCT NAMES t;
    INT ok;
    t.templ = 'PRINTPROMPT';
    r.copies = 1;
    r.inst = KOV_GETHINSTANCE();
    r.printTempl = &t.templ;
    r.flags = $4000;
    ok = HOOKPRINTPROMPTWITHMACRO(&r.size, 'DLG^PRINT_HOOK', 'DLG^SETUP_HOOK');
    LOG('result=' + STR(ok) + ' error=' + HEX_STR(CommDlgExtendedError()));
}

// A subclassed window: the macro answers message 1524 itself with twice its wParam, lets
// WM_SETTEXT through, and hears the window's end.
INT SUB_HOOK(INT answer, INT window, INT msg, INT wp, INT lp, STR data)
{
    if (msg == 1524) {
        LOG(data + ' ' + STR(wp));
        MEMP(answer, wp * 2);
        return(1);
    }
    if (msg == 2) {
        LOG(data + ' destroy');
    }
    return(0);
}
INT OTHER_HOOK(INT answer, INT window, INT msg, INT wp, INT lp, STR data)
{
    if (msg == 1524) {
        LOG('second macro');
    }
    return(0);
}
MACRO SUBCLASS_TEST
{
    INT w, r;
    w = CreateWindowExA(0, 'STATIC', 'before', 0, 0, 0, 10, 10, 0, 0, 0, 0);
    r = SUBCLASS_WITH_MACRO(w, 'DLG^SUB_HOOK', 'first');
    LOG('subclass=' + STR(r));
    r = SUBCLASS_WITH_MACRO(w, 'DLG^OTHER_HOOK', 'second');
    LOG('answer=' + STR(SendMessageA(w, 1524, 21, 0)));
    LOG('length=' + STR(SendMessageA(w, 14, 0, 0)));
    r = DestroyWindow(w);
    r = SUBCLASS_WITH_MACRO(w, 'DLG^SUB_HOOK', 'gone');
    LOG('end');
}
)";

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps the log's bytes as the macro wrote them. A log that was never written
    // gives an empty string here, which then fails the comparison in the test.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text of a dialog control, read from another thread.
std::string ControlText(HWND dialog, int id)
{
    // The zeroed buffer makes a control that does not exist read as an empty text; longer texts
    // are cut at 511 characters. The call sends a message to the dialog's thread, so it returns
    // only once that thread handles messages.
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Handles no message, so a dialog created with it shows just what its template holds, with the
// default behaviour of Windows.
INT_PTR CALLBACK NoDialogWork(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// Called by EnumFontFamiliesExA for each font that matches; found is the address of the caller's
// bool. Returning 0 ends the enumeration at the first match, and with no match the bool keeps its
// false.
int CALLBACK FontFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Each test starts the editor once in its own process (ctest runs every test alone).
class CommonDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A modal dialog that nobody answers would hold the editor's thread for good. After 60
        // seconds this thread ends the whole process with exit code 3; a test that finishes
        // earlier takes the sleeping thread down with the process.
        std::thread([] {
            Sleep(60000);
            ExitProcess(3);
        }).detach();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id in the name keeps tests that run side by side out of each other's
        // folders. Ids are used again by Windows, so a folder left by an earlier process is
        // removed first.
        dir = fs::path(temp) / ("kovcdlg" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir);
        fs::create_directories(dir / "MAC");
        // Run loads this copy, which makes the test's folder the program folder: the compiled
        // macros lie in MAC beside it, and LOG.TXT is read from there.
        fs::copy_file(fs::path(KOVLIB_DIR) / "KOVLIB.DLL", dir / "KOVLIB.DLL");
        Compile("KOV", kStartMacros);
        Compile("DLG", kDialogMacros);
        Compile("KOVLOGO", "MACRO_FILE KOVLOGO;\nMACRO KOVLOGO { }\n");
        Compile("KovProc", "MACRO_FILE KovProc;\nMACRO KovActivate { }\n"
                           "MACRO UpdateToolboxes { }\nMACRO EXIT { RETURN_INT = 1; }\n");
        // Run calls the editor on this same thread, so the dialogs the editor opens belong to it,
        // and WaitForDialog finds them by this id.
        mainThread = GetCurrentThreadId();
        // Taken before the editor runs, because a file dialog can change the current folder of the
        // whole process, and Screenshot must still find the folder the test began in.
        startDir = fs::current_path();
    }

    // A screenshot of a window under the test's own folder. The file dialog moves the current
    // folder to the one it shows, so the picture is written there and moved back.
    void Screenshot(HWND window, const char* name)
    {
        const fs::path written =
            kov::controls::test::WritePng(kov::controls::test::Capture(window), name);
        // The current folder is read again here because the picture's path is taken relative to
        // where the dialog has moved it. Joining an absolute path would give that path unchanged.
        const fs::path from = fs::current_path() / written;
        const fs::path to = startDir / "screenshots" / name;
        std::error_code ec;
        // When no dialog moved the current folder, both paths name the same file and there is
        // nothing to copy. Otherwise the picture is copied over an older one of that name. The
        // calls take an error code, so a failed copy costs the picture and does not throw on the
        // driver thread, where an exception would end the process.
        if (fs::absolute(from) != fs::absolute(to)) {
            fs::create_directories(to.parent_path(), ec);
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        }
    }

    void TearDown() override
    {
        // Run has joined the driver thread by now, so the list is complete. A window that had to
        // be closed for the driver fails the test even when the log is right, and its caption and
        // text say which one it was.
        std::string left;
        for (const std::string& w : leftOpen) {
            left += w + "\n";
        }
        EXPECT_TRUE(leftOpen.empty()) << left;
        // With the error code a folder that cannot be removed, say because a file in it is still
        // in use, does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Compiles a source held in memory under the name NAME.S and writes the image to MAC\NAME.MAC,
    // so the name given here decides the file name. It returns nothing because ASSERT_TRUE can
    // only leave a void function.
    void Compile(const std::string& name, const std::string& source)
    {
        kov::compiler::MemorySources sources;
        sources.Add(name + ".S", source);
        QuietSink messages;
        kov::compiler::ErrorReporter errors(messages);
        kov::compiler::MemoryMacroSink sink;
        ASSERT_TRUE(kov::compiler::CompileSource(sources, name + ".S", {}, errors, sink))
            << messages.text;
        const std::vector<std::uint8_t> image = sink.Image();
        std::ofstream out(dir / "MAC" / (name + ".MAC"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }

    // Runs the test macro in the editor while driver works the dialogs; the macro's log.
    std::string Run(const std::string& macro, const std::function<void()>& driver)
    {
        // Run returns a string, so it cannot use ASSERT_NE; it notes the failure and returns an
        // empty log instead.
        HMODULE library = LoadLibraryA((dir / "KOVLIB.DLL").string().c_str());
        EXPECT_NE(library, nullptr);
        if (library == nullptr) {
            return {};
        }
        using Go = LONG(WINAPI*)(LPCSTR, LONG);
        // The cast goes by way of void* because compilers may warn about a direct cast from one
        // function pointer type to another.
        const auto go =
            reinterpret_cast<Go>(reinterpret_cast<void*>(GetProcAddress(library, "KOV_GO")));
        // After the driver, any window left open is closed and noted, so that a test never waits
        // for a box nobody answers.
        std::atomic<bool> done{false};
        // The editor holds the calling thread until it quits, so the dialogs have to be worked
        // from a second one. An assertion that fails in the driver leaves only the driver; the
        // loop below still runs and closes what it left open, so that the editor can end.
        std::thread drive([&] {
            driver();
            while (!done) {
                // The empty caption is a prefix of every caption, so this finds whatever dialog is
                // visible. The wait of 300 ms also sets how soon the loop notices done.
                if (HWND left = WaitForDialog("", 300)) {
                    char caption[128] = {}, text[256] = {};
                    GetWindowTextA(left, caption, sizeof caption);
                    // 0xFFFF is the id that static text has in a message box, so the note holds
                    // the message as well as the caption.
                    GetDlgItemTextA(left, 0xFFFF, text, sizeof text);
                    leftOpen.push_back(std::string(caption) + ": " + text);
                    // A window may have only one of the two buttons, so both commands are posted;
                    // if the first one ends the window, the second finds nothing to close. The
                    // pause gives the window time to go before the next look, which would
                    // otherwise note it twice.
                    PostMessageA(left, WM_COMMAND, IDCANCEL, 0);
                    PostMessageA(left, WM_COMMAND, IDOK, 0);
                    Sleep(300);
                }
            }
        });
        // The macro's name is the command line. KOV_BEGIN puts DLG^ before it, so COLOR_TEST runs
        // DLG^COLOR_TEST, then writes the log and quits, which brings control back here.
        go(macro.c_str(), SW_SHOWNORMAL);
        // Set only after the editor has returned, so windows are watched for as long as one can
        // appear. The join has to come before the return: the tests read the variables their
        // drivers filled as soon as Run is back.
        done = true;
        drive.join();
        // Windows does not delete the file of a loaded DLL, so the library has to go before
        // TearDown removes the folder.
        FreeLibrary(library);
        return ReadFile(dir / "LOG.TXT");
    }

    // What WaitForDialog hands to MatchDialog through the LPARAM: the start of the caption looked
    // for, and the window found, null until one matches.
    struct Search
    {
        const char* caption;
        HWND found;
    };
    // Takes the first visible window of class #32770, the system's class for dialogs and message
    // boxes, whose caption starts with the text. A prefix is enough, so "MACRO ERROR" finds "MACRO
    // ERROR #3", but "Print" would find "Print Setup" too. FALSE ends the enumeration, TRUE goes
    // on to the next window.
    static BOOL CALLBACK MatchDialog(HWND w, LPARAM p)
    {
        auto* s = reinterpret_cast<Search*>(p);
        char text[128] = {}, cls[32] = {};
        GetWindowTextA(w, text, sizeof text);
        GetClassNameA(w, cls, sizeof cls);
        // A dialog exists before it is shown, while its hook is still handling the first messages;
        // asking for a visible one keeps the driver from working it too early.
        if (IsWindowVisible(w) && std::string_view(cls) == "#32770" &&
            std::string_view(text).starts_with(s->caption)) {
            s->found = w;
            return FALSE;
        }
        return TRUE;
    }

    // The visible dialog of the editor's thread with this caption, waited for.
    HWND WaitForDialog(const char* caption, DWORD milliseconds = 15000)
    {
        Search search{caption, nullptr};
        const DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32. The time is checked between looks only, and a look reads captions by
        // sending messages to the editor's thread, so a busy editor can stretch the wait.
        while (GetTickCount() - start < milliseconds) {
            // Lists the top-level windows of the editor's thread alone, so windows of other
            // programs with the same caption are not taken.
            EnumThreadWindows(mainThread, &MatchDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                Sleep(200); // the dialog paints
                return search.found;
            }
            Sleep(50);
        }
        return nullptr;
    }

    // Presses a button the way a click does: the dialog gets WM_COMMAND from the button.
    static void Press(HWND dialog, int id)
    {
        // Posted and not sent, so the driver is not held while the dialog handles the command,
        // which may open another window. BN_CLICKED is 0, so wParam is the bare id; the hook
        // macros rely on that when they compare wp with 1 for OK.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        // Time for the dialog to act on the command, since a posted message gives no sign that it
        // was handled. Callers look at the dialog right after this.
        Sleep(300);
    }

    // Waits for the dialog, takes its picture when named, presses the button and waits for the
    // dialog to go; false when it did not come.
    bool Answer(const char* caption, int button, const char* screenshot = nullptr)
    {
        // Waits up to the default 15 seconds, well within the 60 seconds that SetUp gives the
        // process. The picture has to be taken before the press, which may close the dialog.
        HWND dialog = WaitForDialog(caption);
        if (dialog == nullptr) {
            return false;
        }
        if (screenshot != nullptr) {
            Screenshot(dialog, screenshot);
        }
        Press(dialog, button);
        return WaitGone(dialog);
    }

    // Looks every 50 ms, at most 100 times, so a window gets about 5 seconds to go. The last look
    // decides the result.
    static bool WaitGone(HWND window)
    {
        for (int i = 0; i < 100 && IsWindow(window); ++i) {
            Sleep(50);
        }
        return !IsWindow(window);
    }

    // The program folder of this test's editor: the library, the MAC folder and LOG.TXT. SetUp
    // makes it and TearDown removes it.
    fs::path dir;
    DWORD mainThread = 0;
    fs::path startDir;
    // "caption: text" of each window the driver left open.
    std::vector<std::string> leftOpen;
};

TEST_F(CommonDialogTest, TheFileHookSeesEveryMessageAndItsAnswersTakeEffect)
{
    // Filled on the driver thread and checked after Run has joined it. If the driver gives up
    // early they keep these values, and the checks below fail.
    std::string fieldAtStart, fieldAfterRefusal, typeText;
    bool stillOpen = false, gone = false;
    const std::string log = Run("FILE_TEST", [&] {
        HWND dialog = WaitForDialog("Open");
        ASSERT_NE(dialog, nullptr);
        fieldAtStart = ControlText(dialog, edt1);
        // Control 5001 comes from the library's FILEPROMPT template, so its text shows that the
        // template named in the record was used.
        typeText = ControlText(dialog, 5001);
        Screenshot(dialog, "file_prompt.png");
        // FILE_HOOK answers the first OK with 1, which stops the dialog from acting on it, and
        // writes CHOSEN.TXT into the field. It answers the second with 0, so the same press then
        // closes the dialog.
        Press(dialog, IDOK);
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        fieldAfterRefusal = ControlText(dialog, edt1);
        Press(dialog, IDOK);
        gone = WaitGone(dialog);
    });
    // The macro's name went in at the start, the first OK was refused and the name replaced.
    EXPECT_EQ(fieldAtStart, "TYPED.TXT");
    EXPECT_EQ(typeText, "Defau&lt");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(fieldAfterRefusal, "CHOSEN.TXT");
    EXPECT_TRUE(gone);
    // The hook got the record as a structure with the Windows size, its own custom data and the
    // macro text there; it heard the end and nothing after it; the record holds the choice in
    // the folder that the preset file name named, and the initial folder is the caller's again.
    const std::string folder = dir.string() + "\\";
    // The macro sets size to 9999 and the log shows 76: 18 INTs of 4 bytes and two WORDs. seen=1
    // stands for more than 10 calls. A call after the destroy message would add an "after end"
    // entry, so the exact text also proves the silence after it.
    EXPECT_EQ(log, "init size=76 lp=1 data=1 hook=1 macro=DLG^FILE_HOOK|refuse|accept|destroy|"
                   "result=1 error=0 size=76 file=" +
                       folder + "CHOSEN.TXT name=CHOSEN.TXT seen=1 initialDir=0|");
}

TEST_F(CommonDialogTest, AFileDialogWithoutAMacroHasNoHook)
{
    bool answered = false;
    const std::string log = Run("FILE_NO_MACRO", [&] { answered = Answer("Open", IDCANCEL); });
    EXPECT_TRUE(answered);
    // The record went in with hook 12345 and flag $20, which is OFN_ENABLEHOOK, and comes back
    // with both cleared. Windows would have called that address had they stayed. result=0 is the
    // Cancel.
    EXPECT_EQ(log, "result=0 hook=0 flags=0 data=0|");
}

TEST_F(CommonDialogTest, AMissingOrFailingHookMacroLeavesTheDialogWorking)
{
    // Here the hook macro does not exist; the macro that fails on each message has a test of its
    // own below.
    const std::string log = Run("FILE_MISSING", [&] {
        HWND dialog = WaitForDialog("Open");
        ASSERT_NE(dialog, nullptr);
        // The name typed into the file name field and Enter, as the keyboard gives them.
        HWND field = GetDlgItem(dialog, edt1);
        // Selects the whole field so that the typed name replaces what is there. It is sent and
        // not posted, so the selection is in place before the first character arrives.
        SendMessageA(field, EM_SETSEL, 0, -1);
        for (char c : std::string("PICKED.TXT")) {
            PostMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
        }
        // Enter reaches the dialog's default button through the dialog's message loop, which sees
        // only messages taken from the queue, so the key has to be posted. In the key-up message
        // the two top bits say that the key was down and is now released.
        PostMessageA(field, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageA(field, WM_KEYUP, VK_RETURN, 1 | (LPARAM(3) << 30));
        WaitGone(dialog);
    });
    EXPECT_EQ(log, "missing=1 name=PICKED.TXT|");
}

TEST_F(CommonDialogTest, AHookMacroFailingOnEveryMessageShowsItsErrorOnce)
{
    std::string box;
    bool secondBox = false;
    const std::string log = Run("FILE_FAILING", [&] {
        // The hook fails on the first message it gets, which comes before the dialog is shown, so
        // the error box has to be answered first; until then the Open dialog does not appear.
        HWND error = WaitForDialog("MACRO ERROR");
        ASSERT_NE(error, nullptr);
        char text[64] = {};
        GetWindowTextA(error, text, sizeof text);
        box = text;
        PostMessageA(error, WM_COMMAND, IDOK, 0);
        HWND dialog = WaitForDialog("Open");
        ASSERT_NE(dialog, nullptr);
        // A short wait, because when all is well the full time passes with nothing found.
        secondBox = WaitForDialog("MACRO ERROR", 500) != nullptr;
        Press(dialog, IDCANCEL);
        WaitGone(dialog);
    });
    EXPECT_EQ(box, "MACRO ERROR #3");
    EXPECT_FALSE(secondBox);
    // calls=1 shows that the hook is not called again after its first failure, and failing=0 is
    // the Cancel pressed above.
    EXPECT_EQ(log, "failing=0 calls=1|");
}

TEST_F(CommonDialogTest, RecordsThatDoNotHoldTheDialogsRecordAreRefused)
{
    // No dialog should open, so the driver does nothing; one that did would be closed by Run and
    // reported by TearDown.
    const std::string log = Run("BAD_RECORDS", [] {});
    // SMALL has three INTs, 12 bytes, too few for either dialog, and its size field is still 0
    // afterwards. The other two records are large enough but hold a file pointer of 4096 and a
    // null font pointer. FILE_HOOK would log its start, so its silence shows that it was not
    // called.
    EXPECT_EQ(log, "small=0 size=0|small color=0|outside=0|no font=0|");
}

TEST_F(CommonDialogTest, TheColourHookIsHeardUntilOkAndItsColourComesBack)
{
    bool answered = false;
    const std::string log =
        Run("COLOR_TEST", [&] { answered = Answer("Color", IDOK, "color_prompt.png"); });
    EXPECT_TRUE(answered);
    // 1056816 is the preset $102030 in decimal. A Windows colour keeps red in the lowest byte, so
    // red 10, green 20 and blue 30 come back as 1E140A. An "after end" entry would show a message
    // that reached the hook after OK.
    EXPECT_EQ(log, "init size=36 rgb=1056816|ok|result=1 rgb=1E140A|");
}

TEST_F(CommonDialogTest, TheColourDialogRunsOnTheLibrarysTemplate)
{
    bool ticked = false, answered = false;
    const std::string log = Run("COLOR_TEMPLATE", [&] {
        HWND dialog = WaitForDialog("Define Colors");
        ASSERT_NE(dialog, nullptr);
        // TEMPLATE_HOOK ticks box 780 with message 241, BM_SETCHECK, at the start. The box and the
        // caption "Define Colors" belong to the library's template, so both show that it replaced
        // the dialog of Windows.
        ticked = IsDlgButtonChecked(dialog, 780) == BST_CHECKED;
        Screenshot(dialog, "color_template.png");
        Press(dialog, IDOK);
        answered = WaitGone(dialog);
    });
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(answered);
    // The colour $0000FF, plain red, comes back unchanged; HEX_STR writes it without leading
    // zeros.
    EXPECT_EQ(log, "result=1 rgb=FF|");
}

// Each template of the library as a dialog: its caption and the extra controls with their
// texts, inside the visible area, outside it, or hidden.
TEST(CommonDialogTemplates, HoldTheirControlsWhereTheyBelong)
{
    // Inside means wholly within the dialog's client area; a control that is cut off even in part
    // counts as Outside. Hidden means not visible and disabled as well, wherever it lies.
    enum Where
    {
        Inside,
        Outside,
        Hidden
    };
    // The text is compared exactly, with the & that marks the access key.
    struct Control
    {
        int id;
        const char* text;
        Where where;
    };
    struct Template
    {
        const char* name;
        const char* caption;
        std::vector<Control> controls;
    };
    // A control that is not listed here is not checked, so one added to a template passes
    // unnoticed until it gets a row. Names such as chx1 and edt1 are the standard ids from dlgs.h,
    // which the common dialogs look for in a template.
    const Template templates[] = {
        {"FILEPROMPT",
         "Open",
         {{5000, "Type", Inside},
          {5001, "Defau&lt", Inside},
          {5002, "D&OS", Inside},
          {5003, "&Unix", Inside},
          {5004, "&Binary", Inside},
          {5352, "&File...", Inside},
          {5350, "&Change", Inside},
          {5351, "Vie&w", Inside},
          {5301, "Text", Inside},
          {5302, "Working directory:", Inside},
          {5100, "", Inside},
          {5103, "", Inside},
          {chx1, "&Read Only", Inside}}},
        {"FILEPROMPT_TAG",
         "Open",
         {{5020, "&All", Inside}, {5021, "Non&e", Inside}, {5001, "Defau&lt", Inside}}},
        {"SDIR_FPROMPT",
         "Select Directory",
         {{lst2, "", Inside},
          {stc1, "", Inside},
          {cmb2, "", Inside},
          {edt1, "", Outside},
          {lst1, "", Outside},
          {cmb1, "", Outside},
          {chx1, "&Read Only", Outside}}},
        {"COLORPROMPT",
         "Define Colors",
         {{751, "", Inside},
          {752, "&Save", Inside},
          {753, "&Remove", Inside},
          {767, "Use &Color", Inside},
          {766, "Use &Font", Inside},
          {765, "&Off", Inside},
          {762, "&Normal", Inside},
          {760, "&Bold", Inside},
          {761, "&Italic", Inside},
          {780, "Syn&tax Highlighting", Inside},
          {781, "S&yntax Highlighting Overides CL", Inside},
          {720, "", Inside},
          {721, "", Inside}}},
        {"COLORCUSTOM",
         "Custom Color",
         {{712, "&Add to Custom Colors", Inside},
          {IDOK, "Close", Inside},
          {706, "", Inside},
          {IDCANCEL, "Cancel", Outside},
          {713, "&o", Outside},
          {720, "", Hidden},
          {721, "", Hidden},
          {719, "&Define Custom Colors...", Hidden}}},
        {"PRINTPROMPT",
         "Print",
         {{rad1, "&All", Inside},
          {rad2, "&Marked Block", Inside},
          {rad3, "&Pages", Inside},
          {psh1, "&Setup...", Inside},
          {3010, "&Options...", Inside},
          {2020, "Fo&nts...", Inside},
          {2021, "Pa&ge Setup...", Inside},
          {pshHelp, "&Help", Inside},
          {chx1, "Print to Fi&le", Inside},
          {chx2, "Collate Cop&ies", Inside}}},
        {"PRINTSETUPPROMPT",
         "Print Setup",
         {{psh1, "&Options...", Inside},
          {2020, "Fo&nts...", Inside},
          {2021, "Pa&ge Setup...", Inside},
          {pshHelp, "&Help", Inside},
          {rad1, "Po&rtrait", Inside},
          {cmb1, "", Inside}}},
    };
    HMODULE library = LoadLibraryA((fs::path(KOVLIB_DIR) / "KOVLIB.DLL").string().c_str());
    ASSERT_NE(library, nullptr);
    for (const Template& t : templates) {
        // Made without a parent and without the common dialog's own code, so positions and texts
        // are those of the template, before any hook or Windows changes them.
        HWND dialog = CreateDialogParamA(library, t.name, nullptr, &NoDialogWork, 0);
        ASSERT_NE(dialog, nullptr) << t.name;
        char caption[64] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, t.caption) << t.name;
        RECT client{};
        GetClientRect(dialog, &client);
        for (const Control& c : t.controls) {
            HWND control = GetDlgItem(dialog, c.id);
            ASSERT_NE(control, nullptr) << t.name << " " << c.id;
            EXPECT_EQ(ControlText(dialog, c.id), c.text) << t.name << " " << c.id;
            RECT r{};
            GetWindowRect(control, &r);
            // Turns the rectangle from screen coordinates into the dialog's client coordinates.
            // The count of 2 takes the RECT as two points, its top left and bottom right corners.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            // The client area starts at 0,0, so right and bottom are its width and height; a
            // control that ends exactly on the edge is still inside.
            const bool inside =
                r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom;
            // The control's own style is read because IsWindowVisible also depends on the parent:
            // while the dialog is not shown it would call each control invisible.
            const LONG style = GetWindowLongA(control, GWL_STYLE);
            if (c.where == Hidden) {
                EXPECT_TRUE(!(style & WS_VISIBLE) && (style & WS_DISABLED)) << t.name << c.id;
            } else {
                EXPECT_EQ(inside, c.where == Inside) << t.name << " " << c.id;
            }
        }
        // The dialog goes before the next one is made, and the last goes before the library is
        // freed.
        DestroyWindow(dialog);
    }
    FreeLibrary(library);
}

TEST_F(CommonDialogTest, AFontThatDoesNotExistGivesAFontThatDoes)
{
    bool answered = false;
    const std::string log = Run("FONT_TEST", [&] { answered = Answer("Font", IDOK); });
    EXPECT_TRUE(answered);
    // The dialog started on a face it does not have; OK gives one it has.
    const std::string start = "init size=60|ok|result=1 face=";
    // size=60 was filled in for the hook, as the macro leaves the field at 0. The face depends on
    // the fonts installed, so the log is compared up to it here and from " error=" on at the end.
    ASSERT_TRUE(log.starts_with(start)) << log;
    // The name runs to " error=" and not to the first space, since face names may contain spaces.
    const std::string face = log.substr(start.size(), log.find(" error=") - start.size());
    EXPECT_NE(face, "");
    EXPECT_NE(face, "No Such Font At All");
    HDC screen = GetDC(nullptr);
    LOGFONTA wanted{};
    lstrcpynA(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    // DEFAULT_CHARSET lists the face in whatever character set it has; a fixed one could miss a
    // font that is installed.
    wanted.lfCharSet = DEFAULT_CHARSET;
    bool exists = false;
    EnumFontFamiliesExA(screen, &wanted, &FontFound, reinterpret_cast<LPARAM>(&exists), 0);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(exists) << face;
    EXPECT_TRUE(log.ends_with(" error=0|")) << log;
}

TEST_F(CommonDialogTest, ThePrintDialogGetsBothHooksAndTheirMacroTexts)
{
    std::string seen;
    // Cancel is pressed on whichever window comes, so result=0 is expected in both cases below. If
    // none comes within 3 seconds, seen stays empty and the log must show the dialog's start.
    const std::string log = Run("PRINT_TEST", [&] {
        // Without a printer Windows may say so in a box of its own.
        if (HWND box = WaitForDialog("Print", 3000)) {
            char caption[64] = {}, text[256] = {};
            GetWindowTextA(box, caption, sizeof caption);
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            seen = std::string(caption) + ": " + text;
            Screenshot(box, "print_prompt.png");
            Press(box, IDCANCEL);
            WaitGone(box);
        }
    });
    // Both hooks were put in the record with their flags. Without a printer in the prefix Wine
    // says so before any dialog opens; with one, the print dialog's hook hears its start and
    // finds both macro texts through the record.
    if (seen.starts_with("Print: Before you can perform printer-related tasks")) {
        // 66 bytes is the record without padding: 14 INTs and five WORDs. $3000 joins
        // PD_ENABLEPRINTHOOK, $1000, and PD_ENABLESETUPHOOK, $2000.
        EXPECT_EQ(log, "result=0 size=66 flags=3000 error=0|");
    } else {
        // The hook reads both names through custData: a length byte with the text after it, and
        // the second pair 65 bytes further on.
        EXPECT_EQ(log, "print init size=66 macros=DLG^PRINT_HOOK,DLG^PRINT_HOOK|"
                       "result=0 size=66 flags=3000 error=0|");
    }
}

TEST_F(CommonDialogTest, ThePrintDialogRunsOnTheLibrarysTemplate)
{
    bool answered = false;
    const std::string log = Run("PRINT_TEMPLATE", [&] {
        // Without a printer in the prefix Wine's box is answered instead.
        answered = Answer("Print", IDCANCEL, "print_template.png");
    });
    EXPECT_TRUE(answered);
    // A log that begins with the result has no entry from the hook, which is the case of the
    // printer box. Otherwise the hook ran and the whole log must match. The two macros have
    // different names here, so names stored the wrong way round would show.
    if (!log.starts_with("result=0 error=0|")) {
        EXPECT_EQ(log, "print init size=66 macros=DLG^PRINT_HOOK,DLG^SETUP_HOOK|"
                       "result=0 error=0|");
    }
}

TEST_F(CommonDialogTest, ASubclassedWindowsMessagesGoToItsMacroFirst)
{
    const std::string log = Run("SUBCLASS_TEST", [] {});
    // Message 1524 with 21 is answered by the macro itself with 42. The text length 6, of
    // "before", comes from the window, as the hook returned 0. "second macro" does not appear, so
    // the first macro keeps the window when another is named for it. The call on the destroyed
    // window adds no entry, and "end" shows that the macro went on after it.
    EXPECT_EQ(log, "subclass=0|first 21|answer=42|length=6|first destroy|end|");
}

} // namespace
