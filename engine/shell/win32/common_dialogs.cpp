// The macro-hooked common dialogs of KOVLIB.DLL: HOOKFILEPROMPTWITHMACRO,
// HOOKCOLORPROMPTWITHMACRO, HOOKPRINTPROMPTWITHMACRO and HOOKFONTPROMPTWITHMACRO fill in the
// record a macro prepared, put the library's hook procedure in it and show the dialog; the
// hook runs the named macro for every message the dialog passes to it.
#include "engine/shell/win32/common_dialogs.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "engine/shell/builtins/macro_hooks.h"
#include "engine/shell/win32/shell_win32.h"

namespace kov::shell::win32 {

// The record sizes of the Windows common-dialog library (packed records of 32-bit Windows).
// The open-file record without the fields that came after the old-style dialogs.
constexpr DWORD kOpenFileSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR);
constexpr DWORD kChooseColorSize = sizeof(CHOOSECOLORA);
constexpr DWORD kPrintDlgSize = sizeof(PRINTDLGA);
constexpr DWORD kChooseFontSize = sizeof(CHOOSEFONTA);
static_assert(kOpenFileSize == 76 && kChooseColorSize == 36 && kPrintDlgSize == 66 &&
              kChooseFontSize == 60);

namespace {

runtime::Runtime* Rt()
{
    return Shell().rt;
}

// A length-prefixed macro command line as the record's custom-data field shows it to macros.
struct MacroText
{
    std::uint8_t length = 0;
    char text[kDialogMacroMax] = {};

    void Set(const char* line, std::size_t most)
    {
        const std::size_t n = line ? strnlen(line, most) : 0;
        std::memcpy(text, line ? line : "", n);
        length = static_cast<std::uint8_t>(n);
    }
    std::string_view View() const { return {text, length}; }
};

struct PrintMacroText
{
    std::uint8_t length = 0;
    char text[kPrintMacroMax] = {};

    void Set(const char* line)
    {
        const std::size_t n = line ? strnlen(line, kPrintMacroMax) : 0;
        std::memcpy(text, line ? line : "", n);
        length = static_cast<std::uint8_t>(n);
    }
    std::string_view View() const { return {text, length}; }
};

enum class Kind : std::uint8_t
{
    File,
    Color,
    Print,
    PrintSetup,
    Font
};

// The heap block of one export call: the macro texts first (what the custom-data field points
// at), then the macro's record. The block is registered with the engine's addresses while the
// dialog runs, so that macros may read the texts through the field.
struct DialogCall
{
    union
    {
        MacroText single;
        struct
        {
            PrintMacroText print;
            PrintMacroText setup;
        } pair;
    };
    void* record = nullptr;
    Kind kind = Kind::File;
    runtime::FarAddress address = 0;

    DialogCall() : single() {}
};

// The calls in progress, innermost last.
std::vector<DialogCall*>& Calls()
{
    static std::vector<DialogCall*> calls;
    return calls;
}

// Registers the call for the length of the dialog and removes everything it left behind.
class CallScope
{
public:
    explicit CallScope(DialogCall& call) : call_(call)
    {
        Calls().push_back(&call);
        if (runtime::Runtime* rt = Rt()) {
            call.address =
                rt->addresses.Register(&call.single, sizeof(call.single), runtime::RegionKind::Raw);
        }
    }
    ~CallScope()
    {
        auto& calls = Calls();
        calls.erase(std::remove(calls.begin(), calls.end(), &call_), calls.end());
        if (runtime::Runtime* rt = Rt(); rt && call_.address) {
            rt->addresses.Unregister(call_.address);
        }
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    DialogCall& call_;
};

// The call whose block the custom-data field of a record points at, else the innermost call
// of that kind (a common dialog may hand its hook a copy of the record).
DialogCall* CallOf(LPARAM custom, Kind kind)
{
    const auto& calls = Calls();
    for (DialogCall* c : calls) {
        if (reinterpret_cast<LPARAM>(c) == custom) {
            return c;
        }
    }
    const Kind family = kind == Kind::PrintSetup ? Kind::Print : kind;
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if ((*it)->kind == family) {
            return *it;
        }
    }
    return nullptr;
}

// The custom-data field of the record a dialog passes with WM_INITDIALOG.
LPARAM CustomDataOf(Kind kind, LPARAM record)
{
    if (record == 0) {
        return 0;
    }
    switch (kind) {
    case Kind::File:
        return reinterpret_cast<const OPENFILENAMEA*>(record)->lCustData;
    case Kind::Color:
        return reinterpret_cast<const CHOOSECOLORA*>(record)->lCustData;
    case Kind::Print:
    case Kind::PrintSetup:
        return reinterpret_cast<const PRINTDLGA*>(record)->lCustData;
    case Kind::Font:
        return reinterpret_cast<const CHOOSEFONTA*>(record)->lCustData;
    }
    return 0;
}

std::string_view MacroOf(const DialogCall& call, Kind kind)
{
    switch (kind) {
    case Kind::Print:
        return call.pair.print.View();
    case Kind::PrintSetup:
        return call.pair.setup.View();
    default:
        return call.single.View();
    }
}

std::int32_t Int(const void* p)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Runs the window's macro for one message: window, message, wParam, lParam and the structure
// reference of the record (two bytes before it, where a macro's structure keeps its size).
UINT_PTR RunForMessage(HookNode& node, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    runtime::Runtime* rt = Rt();
    if (rt == nullptr || node.macro.empty()) {
        return 0;
    }
    const std::string macro = node.macro;
    const std::int32_t record = static_cast<std::int32_t>(node.target - 2);
    return static_cast<UINT_PTR>(RunHookMacro(*rt, node, macro,
                                              {Int(dialog), static_cast<std::int32_t>(message),
                                               static_cast<std::int32_t>(wParam),
                                               static_cast<std::int32_t>(lParam), record}));
}

// The hook procedure of every dialog kind.
UINT_PTR DialogHook(Kind kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(dialog));
    if (message == WM_INITDIALOG) {
        if (DialogCall* call = CallOf(CustomDataOf(kind, lParam), kind)) {
            HookNode node;
            node.window = window;
            node.target =
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(call->record));
            node.macro = std::string(MacroOf(*call, kind));
            node.dialog = true;
            RunForMessage(Hooks().Add(std::move(node)), dialog, message, wParam, lParam);
        }
        return TRUE;
    }
    HookNode* node = Hooks().Find(window);
    if (node == nullptr) {
        return 0;
    }
    const UINT_PTR answer = RunForMessage(*node, dialog, message, wParam, lParam);
    const bool ends = kind == Kind::Color || kind == Kind::Font
                          ? message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)
                          : message == WM_DESTROY;
    if (ends) {
        Hooks().Remove(window);
        return 0;
    }
    return answer;
}

UINT_PTR CALLBACK FileHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DialogHook(Kind::File, dialog, message, wParam, lParam);
}
UINT_PTR CALLBACK ColorHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DialogHook(Kind::Color, dialog, message, wParam, lParam);
}
UINT_PTR CALLBACK PrintHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DialogHook(Kind::Print, dialog, message, wParam, lParam);
}
UINT_PTR CALLBACK SetupHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DialogHook(Kind::PrintSetup, dialog, message, wParam, lParam);
}
UINT_PTR CALLBACK FontHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DialogHook(Kind::Font, dialog, message, wParam, lParam);
}

} // namespace

RecordCheck::RecordCheck(const char* exportName, const void* record, std::uint32_t size)
    : export_(exportName)
{
    runtime::Runtime* rt = Rt();
    if (record == nullptr) {
        ok_ = false;
        return;
    }
    if (rt == nullptr) {
        return;
    }
    const auto at = static_cast<runtime::FarAddress>(reinterpret_cast<std::uintptr_t>(record));
    if (rt->addresses.Find(at) == nullptr) {
        return;
    }
    macroMemory_ = true;
    if (rt->addresses.Resolve(at, size) == nullptr) {
        Refuse("the record is smaller than the dialog's record of " + std::to_string(size) +
                   " bytes",
               nullptr);
    }
}

void RecordCheck::Refuse(std::string_view why, const char* field)
{
    if (!ok_) {
        return;
    }
    ok_ = false;
    std::string text = std::string(export_) + ": ";
    if (field != nullptr) {
        text += field;
        text += ": ";
    }
    text += why;
    if (runtime::Runtime* rt = Rt()) {
        rt->Host().MessageLine(text);
    }
}

namespace {

// The bytes from p to the end of the engine block holding it; 0 when p is in none.
std::uint32_t RoomAt(const void* p)
{
    runtime::Runtime* rt = Rt();
    const auto at = static_cast<runtime::FarAddress>(reinterpret_cast<std::uintptr_t>(p));
    const runtime::Region* r = rt ? rt->addresses.Find(at) : nullptr;
    return r ? r->start + r->size - at : 0;
}

} // namespace

void RecordCheck::Text(const char* text, const char* field, bool doubleNul)
{
    if (!macroMemory_ || !ok_ || text == nullptr) {
        return;
    }
    const std::uint32_t room = RoomAt(text);
    if (room == 0) {
        Refuse("points outside the engine's memory", field);
        return;
    }
    for (std::uint32_t i = 0; i < room; ++i) {
        // A list ends at two NULs in a row, or at a NUL at its very start (an empty list).
        if (text[i] == 0 && (!doubleNul || i == 0 || text[i - 1] == 0)) {
            return;
        }
    }
    Refuse(doubleNul ? "the list has no end (two NUL characters) inside its block"
                     : "the text has no end (a NUL character) inside its block",
           field);
}

void RecordCheck::Name(const char* name, const char* field)
{
    if (!IS_INTRESOURCE(name)) {
        Text(name, field);
    }
}

void RecordCheck::Buffer(void* buffer, DWORD& size, const char* field, bool required)
{
    if (!macroMemory_ || !ok_) {
        return;
    }
    if (buffer == nullptr) {
        if (required) {
            Refuse("is missing", field);
        }
        return;
    }
    const std::uint32_t room = RoomAt(buffer);
    if (room == 0) {
        Refuse("points outside the engine's memory", field);
        return;
    }
    size = std::min<DWORD>(size, room);
}

void RecordCheck::Fixed(const void* block, std::uint32_t size, const char* field, bool required)
{
    if (!macroMemory_ || !ok_) {
        return;
    }
    if (block == nullptr) {
        if (required) {
            Refuse("is missing", field);
        }
        return;
    }
    if (RoomAt(block) < size) {
        Refuse("needs " + std::to_string(size) + " bytes inside the engine's memory", field);
    }
}

} // namespace kov::shell::win32

namespace {

using kov::shell::win32::CallScope;
using kov::shell::win32::DialogCall;
using kov::shell::win32::Kind;
using kov::shell::win32::RecordCheck;

std::uint32_t Address(const void* p)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Old-style file dialogs open the folder of lpstrInitialDir only, not one named in the preset
// file name: a folder there is moved into the initial directory for the dialog's run.
class InitialFolder
{
public:
    explicit InitialFolder(OPENFILENAMEA& record) : record_(record)
    {
        if (record.lpstrInitialDir != nullptr || record.lpstrFile == nullptr) {
            return;
        }
        const std::string file(record.lpstrFile, strnlen(record.lpstrFile, record.nMaxFile));
        const std::size_t cut = file.find_last_of("\\/:");
        if (cut == std::string::npos || cut + 1 >= file.size() + 1) {
            return;
        }
        // "C:" and "C:\" keep their last character; "C:\DIR\" loses its separator.
        const bool keep = file[cut] == ':' || cut == 0 || file[cut - 1] == ':';
        folder_ = file.substr(0, keep ? cut + 1 : cut);
        const std::string name = file.substr(cut + 1);
        std::memcpy(record.lpstrFile, name.c_str(), name.size() + 1);
        record.lpstrInitialDir = folder_.c_str();
        moved_ = true;
    }
    ~InitialFolder()
    {
        if (moved_) {
            record_.lpstrInitialDir = nullptr;
        }
    }
    InitialFolder(const InitialFolder&) = delete;
    InitialFolder& operator=(const InitialFolder&) = delete;

private:
    OPENFILENAMEA& record_;
    std::string folder_;
    bool moved_ = false;
};

// Shows a dialog of one macro: the record's size, the macro's text in the custom-data field and
// the library's hook in the record (when the macro text is empty the file dialog runs without a
// hook, the others as the caller set them), the dialog, then the nodes it left are dropped.
template <typename Record, typename Hook, typename Show>
LONG ShowWithMacro(Record* record, LPCSTR macro, Kind kind, DWORD size, DWORD hookFlag, Hook hook,
                   Show show)
{
    record->lStructSize = size;
    DialogCall call;
    call.kind = kind;
    call.record = record;
    call.single.Set(macro, kov::shell::kDialogMacroMax);
    if (call.single.length != 0) {
        record->lCustData = reinterpret_cast<LPARAM>(&call);
        record->lpfnHook = hook;
        record->Flags |= hookFlag;
    } else if (kind == Kind::File) {
        record->lCustData = 0;
        record->lpfnHook = nullptr;
        record->Flags &= ~hookFlag;
    }
    BOOL result;
    {
        CallScope scope(call);
        result = show(*record);
    }
    kov::shell::Hooks().RemoveDialogs(Address(record));
    return result ? 1 : 0;
}

} // namespace

extern "C" {

// Shows the Open dialog for the macro's record with the macro hooked to it.
LONG WINAPI HOOKFILEPROMPTWITHMACRO(OPENFILENAMEA* record, LPCSTR macro)
{
    using namespace kov::shell::win32;
    kov::shell::win32::EnsureLibraryStarted();
    RecordCheck check("HOOKFILEPROMPTWITHMACRO", record, kOpenFileSize);
    if (!check.Ok()) {
        return 0;
    }
    check.Text(record->lpstrFilter, "lpstrFilter", true);
    check.Buffer(record->lpstrCustomFilter, record->nMaxCustFilter, "lpstrCustomFilter");
    check.Buffer(record->lpstrFile, record->nMaxFile, "lpstrFile", true);
    check.Buffer(record->lpstrFileTitle, record->nMaxFileTitle, "lpstrFileTitle");
    check.Text(record->lpstrInitialDir, "lpstrInitialDir");
    check.Text(record->lpstrTitle, "lpstrTitle");
    check.Text(record->lpstrDefExt, "lpstrDefExt");
    if (record->Flags & OFN_ENABLETEMPLATE) {
        check.Name(record->lpTemplateName, "lpTemplateName");
    }
    if (!check.Ok()) {
        return 0;
    }
    return ShowWithMacro(record, macro, Kind::File, kOpenFileSize,
                         static_cast<DWORD>(OFN_ENABLEHOOK), &FileHook, [](OPENFILENAMEA& r) {
                             InitialFolder folder(r);
                             return GetOpenFileNameA(&r);
                         });
}

// Shows the colour dialog for the macro's record with the macro hooked to it.
LONG WINAPI HOOKCOLORPROMPTWITHMACRO(CHOOSECOLORA* record, LPCSTR macro)
{
    using namespace kov::shell::win32;
    kov::shell::win32::EnsureLibraryStarted();
    RecordCheck check("HOOKCOLORPROMPTWITHMACRO", record, kChooseColorSize);
    if (!check.Ok()) {
        return 0;
    }
    check.Fixed(record->lpCustColors, 16 * sizeof(COLORREF), "lpCustColors", true);
    if (record->Flags & CC_ENABLETEMPLATE) {
        check.Name(record->lpTemplateName, "lpTemplateName");
    }
    if (!check.Ok()) {
        return 0;
    }
    return ShowWithMacro(record, macro, Kind::Color, kChooseColorSize,
                         static_cast<DWORD>(CC_ENABLEHOOK), &ColorHook,
                         [](CHOOSECOLORA& r) { return ChooseColorA(&r); });
}

// Shows the print dialog (and from it the print setup dialog) with a macro for each.
LONG WINAPI HOOKPRINTPROMPTWITHMACRO(PRINTDLGA* record, LPCSTR printMacro, LPCSTR setupMacro)
{
    using namespace kov::shell::win32;
    kov::shell::win32::EnsureLibraryStarted();
    RecordCheck check("HOOKPRINTPROMPTWITHMACRO", record, kPrintDlgSize);
    if (!check.Ok()) {
        return 0;
    }
    if (record->Flags & PD_ENABLEPRINTTEMPLATE) {
        check.Name(record->lpPrintTemplateName, "lpPrintTemplateName");
    }
    if (record->Flags & PD_ENABLESETUPTEMPLATE) {
        check.Name(record->lpSetupTemplateName, "lpSetupTemplateName");
    }
    if (!check.Ok()) {
        return 0;
    }
    record->lStructSize = kPrintDlgSize;
    record->Flags &= ~static_cast<DWORD>(PD_ENABLEPRINTHOOK);
    std::unique_ptr<DialogCall> call;
    const bool anyMacro = (printMacro && printMacro[0] != 0) || (setupMacro && setupMacro[0] != 0);
    if (anyMacro) {
        call.reset(new (std::nothrow) DialogCall);
        if (!call) {
            return 0;
        }
        call->kind = Kind::Print;
        call->record = record;
        call->pair.print = {};
        call->pair.setup = {};
        call->pair.print.Set(printMacro);
        call->pair.setup.Set(setupMacro);
        record->lCustData = reinterpret_cast<LPARAM>(call.get());
        if (call->pair.print.length != 0) {
            record->lpfnPrintHook = &PrintHook;
            record->Flags |= PD_ENABLEPRINTHOOK;
        }
        if (call->pair.setup.length != 0) {
            record->lpfnSetupHook = &SetupHook;
            record->Flags |= PD_ENABLESETUPHOOK;
        }
    }
    BOOL result;
    if (call) {
        CallScope scope(*call);
        result = PrintDlgA(record);
    } else {
        result = PrintDlgA(record);
    }
    kov::shell::Hooks().RemoveDialogs(Address(record));
    return result ? 1 : 0;
}

// Shows the font dialog for the macro's record with the macro hooked to it.
LONG WINAPI HOOKFONTPROMPTWITHMACRO(CHOOSEFONTA* record, LPCSTR macro)
{
    using namespace kov::shell::win32;
    kov::shell::win32::EnsureLibraryStarted();
    RecordCheck check("HOOKFONTPROMPTWITHMACRO", record, kChooseFontSize);
    if (!check.Ok()) {
        return 0;
    }
    check.Fixed(record->lpLogFont, sizeof(LOGFONTA), "lpLogFont", true);
    if (record->Flags & CF_USESTYLE) {
        check.Fixed(record->lpszStyle, LF_FACESIZE, "lpszStyle", true);
    }
    if (record->Flags & CF_ENABLETEMPLATE) {
        check.Name(record->lpTemplateName, "lpTemplateName");
    }
    if (!check.Ok()) {
        return 0;
    }
    return ShowWithMacro(record, macro, Kind::Font, kChooseFontSize,
                         static_cast<DWORD>(CF_ENABLEHOOK), &FontHook,
                         [](CHOOSEFONTA& r) { return ChooseFontA(&r); });
}

} // extern "C"
