// The dialog services: the dialog font, the state record each dialog keeps, the procedures of
// template dialogs and of KovXDlg windows, holding and releasing the owner, sizing, centring and
// the optional 3-D controls library.
#include "engine/shell/win32/dialog_services.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/runtime/runtime.h"
#include "engine/runtime/windows/window_builtins.h"
#include "engine/shell/win32/shell_win32.h"

namespace kov::shell::win32 {
namespace {

// PublishHelpContext sets this global while a template dialog is active and deletes it on
// deactivation, so it exists only while such a dialog has the activation.
constexpr const char* kHelpContextGlobal = "!KOVHELP_CONTEXT";
constexpr const char* kEmptyTemplate = "T_DIALOG";
// A longer context is cut to its first 255 characters in CreateKovDialog before the dialog sees
// it.
constexpr std::size_t kHelpContextMax = 255;
// The slot of a dialog whose state record is gone (or was never made).
constexpr LONG_PTR kNoState = -1;

// One per dialog, from its first message to its last.
struct DialogState
{
    // Set at the first showing, so hiding and showing the dialog again leaves it where the user
    // moved it.
    bool positioned = false;
    DWORD flags = 0;
    std::string helpContext;
    // Says that DisableOwner has run, not that a window was really disabled: it is set even with
    // kDialogOwnerStaysEnabled. It makes both DisableOwner and ReleaseOwner act once per hold.
    bool ownerDisabled = false;
    HWND owner = nullptr;
    HWND previouslyActive = nullptr;
    HWND previousFocus = nullptr;
    // The two enabled marks keep nested dialogs right: a window some other dialog had already
    // disabled is recorded as false here, and ReleaseOwner then leaves it disabled.
    bool ownerWasEnabled = false;
    bool activeWasEnabled = false;
};

// What CREATE_KOV_DLG hands to the new dialog's WM_INITDIALOG.
struct CreationParameters
{
    std::string helpContext;
    DWORD flags = 0;
};

// Changed only by NewState and DeleteState, so a state created or deleted in another way would
// make LiveDialogStates wrong.
int liveStates = 0;

DialogState* NewState()
{
    // The nothrow form gives null when memory runs out, so no exception leaves a window procedure
    // through Windows; both procedures then mark the window with kNoState.
    DialogState* state = new (std::nothrow) DialogState;
    if (state) {
        ++liveStates;
    }
    return state;
}

void DeleteState(DialogState* state)
{
    if (state) {
        --liveStates;
        delete state;
    }
}

// The entry points of the 3-D controls library, looked up by name.
struct ThreeDLibrary
{
    HMODULE module = nullptr;
    bool registered = false;
    bool on = false;
    WORD version = 0;
    // Each entry stays null when the library lacks that export, so every call through one needs
    // its own null test.
    BOOL(WINAPI* autoSubclass)(HINSTANCE) = nullptr;
    BOOL(WINAPI* colorChange)() = nullptr;
    HBRUSH(WINAPI* ctlColorEx)(UINT, WPARAM, LPARAM) = nullptr;
    BOOL(WINAPI* enabled)() = nullptr;
    LONG(WINAPI* dlgFramePaint)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    WORD(WINAPI* getVer)() = nullptr;
    BOOL(WINAPI* registerApp)(HINSTANCE) = nullptr;
    BOOL(WINAPI* subclassDlg)(HWND, WORD) = nullptr;
    BOOL(WINAPI* subclassDlgEx)(HWND, DWORD) = nullptr;
    BOOL(WINAPI* subclassCtl)(HWND) = nullptr;
    BOOL(WINAPI* unregisterApp)(HINSTANCE) = nullptr;
};

struct Services
{
    HFONT font = nullptr;
    DialogMetrics metrics;
    ThreeDLibrary threeD;
};

// One instance built on first use and shared by the font, the metrics and the 3-D library;
// StopDialogServices empties it, and a later start can fill it again.
Services& TheServices()
{
    static Services services;
    return services;
}

// Windows, the dialog class and the 3-D registration must all use this same instance, or the class
// lookup in CreateKovDialogEx would not find the class. Until the shell has an instance, the
// handle of the running program stands in.
HINSTANCE LibraryInstance()
{
    HINSTANCE instance = Shell().instance;
    return instance ? instance : GetModuleHandleA(nullptr);
}

// F must match the export's real signature and calling convention, because the cast checks
// nothing. A missing export leaves entry null.
template <typename F> void Find(HMODULE module, const char* name, F& entry)
{
    entry = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void LoadThreeDLibrary()
{
    ThreeDLibrary& l = TheServices().threeD;
    // A missing library is an ordinary case: no system box about it.
    const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    l.module = LoadLibraryA("CTL3DV2.DLL");
    // The error mode belongs to the whole process, so the earlier one is put back at once, before
    // the result of the load is looked at.
    SetErrorMode(mode);
    if (!l.module) {
        return;
    }
    Find(l.module, "CTL3DAUTOSUBCLASS", l.autoSubclass);
    Find(l.module, "CTL3DCOLORCHANGE", l.colorChange);
    Find(l.module, "CTL3DCTLCOLOREX", l.ctlColorEx);
    Find(l.module, "CTL3DENABLED", l.enabled);
    Find(l.module, "CTL3DDLGFRAMEPAINT", l.dlgFramePaint);
    Find(l.module, "CTL3DGETVER", l.getVer);
    Find(l.module, "CTL3DREGISTER", l.registerApp);
    Find(l.module, "CTL3DSUBCLASSDLG", l.subclassDlg);
    Find(l.module, "CTL3DSUBCLASSDLGEX", l.subclassDlgEx);
    Find(l.module, "CTL3DSUBCLASSCTL", l.subclassCtl);
    Find(l.module, "CTL3DUNREGISTER", l.unregisterApp);
}

void FreeThreeDLibrary()
{
    ThreeDLibrary& l = TheServices().threeD;
    if (l.module) {
        FreeLibrary(l.module);
    }
    // Clearing the whole record drops the entry pointers, which would otherwise point into an
    // unloaded module, and also turns the "on" switch off.
    l = {};
}

// Registers this library with the 3-D library; it counts only when it is enabled and of
// version 9 or later. A library that does not count is freed.
bool RegisterThreeD()
{
    ThreeDLibrary& l = TheServices().threeD;
    if (l.registered) {
        return true;
    }
    if (!l.module) {
        return false;
    }
    if (l.registerApp && l.registerApp(LibraryInstance())) {
        l.version = l.getVer ? l.getVer() : 0;
        // All three conditions must hold: the enabled export exists, it answers true, and the
        // version is at least 9. A library without a version export counts as version 0 and is
        // therefore turned down.
        l.registered = l.enabled && l.enabled() && l.version >= 9;
    }
    if (!l.registered) {
        FreeThreeDLibrary();
    }
    return l.registered;
}

// Needs both the successful registration made at start and the later request through
// SetThreeDControls; either one alone leaves drawing to Windows.
bool ThreeDOn()
{
    const ThreeDLibrary& l = TheServices().threeD;
    return l.on && l.registered;
}

// The result has three cases: null before WM_INITDIALOG, kNoState once the record is gone,
// otherwise a live record. Callers must rule out kNoState before they use the pointer.
DialogState* TemplateState(HWND dialog)
{
    return reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The same three cases as TemplateState, but kept in the window's own extra bytes, which Windows
// fills with zero, so the slot reads as null until WM_NCCREATE stores the record.
DialogState* EngineDialogState(HWND window)
{
    return reinterpret_cast<DialogState*>(GetWindowLongPtrA(window, 0));
}

void PostToOwner(HWND owner, WPARAM wParam, LPARAM lParam)
{
    // Without an owner the message would become a message of the thread that nobody handles.
    if (owner) {
        PostMessageA(owner, kDialogCommand, wParam, lParam);
    }
}

// For a top-level window this slot holds the owner, for a child window its parent, so engine
// dialogs of either style find the window they report to.
HWND ParentOf(HWND window)
{
    return reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_HWNDPARENT));
}

// Records focus, active window and owner before it changes anything, since disabling a window can
// move the focus. A template dialog calls it from WM_INITDIALOG, an engine dialog at its first
// showing.
void DisableOwner(HWND dialog, DialogState* state)
{
    if (!state || state->ownerDisabled) {
        return;
    }
    state->previousFocus = GetFocus();
    state->owner = ParentOf(dialog);
    state->previouslyActive = GetActiveWindow();
    state->ownerWasEnabled = state->owner && IsWindowEnabled(state->owner);
    state->activeWasEnabled = state->previouslyActive && IsWindowEnabled(state->previouslyActive);
    if (!(state->flags & kDialogOwnerStaysEnabled)) {
        // The active window may differ from the owner, for example when a macro names another
        // window as owner; then both are disabled. The dialog itself is left out, as it would
        // otherwise lock its own input.
        if (state->previouslyActive != state->owner && state->activeWasEnabled &&
            state->previouslyActive != dialog) {
            EnableWindow(state->previouslyActive, FALSE);
        }
        if (state->ownerWasEnabled) {
            EnableWindow(state->owner, FALSE);
        }
    }
    state->ownerDisabled = true;
}

void ReleaseOwner(DialogState* state)
{
    if (!state || !state->ownerDisabled) {
        return;
    }
    // Cleared before the calls below, because they send messages that can come back into the
    // dialog's procedure; it also makes the later release during destruction do nothing.
    state->ownerDisabled = false;
    if (state->flags & kDialogOwnerStaysEnabled) {
        return;
    }
    // The windows may have gone while the dialog was up.
    if (state->ownerWasEnabled && IsWindow(state->owner)) {
        EnableWindow(state->owner, TRUE);
    }
    HWND active = state->previouslyActive;
    if (state->activeWasEnabled && active != state->owner && IsWindow(active)) {
        EnableWindow(active, TRUE);
    }
    // Activation comes after the enabling above, since a disabled window cannot take input, and
    // before SetFocus, so that the recorded control has the last word on the focus.
    if (active && IsWindow(active)) {
        SetActiveWindow(active);
    }
    if (state->previousFocus && IsWindow(state->previousFocus)) {
        SetFocus(state->previousFocus);
    }
}

// The first showing sizes and centres the dialog, as its flags allow.
void PositionOnce(HWND dialog, DialogState* state)
{
    // Sizing comes before centring because CenterKovDialog works from the window's current size;
    // the other order would centre the old size and then grow the dialog to the right and
    // downwards.
    if (!(state->flags & kDialogNoAutoSize)) {
        AutoSizeKovDialog(dialog, 100, 100);
    }
    if (!(state->flags & kDialogNoCentre)) {
        CenterKovDialog(dialog, (state->flags & kDialogCentreOnScreen) != 0);
    }
    state->positioned = true;
}

void PublishHelpContext(const DialogState* state, bool active)
{
    runtime::Runtime* rt = Shell().rt;
    if (!rt) {
        return;
    }
    if (active) {
        rt->globals.SetStr(kHelpContextGlobal, state->helpContext);
    } else {
        rt->globals.Delete(kHelpContextGlobal, runtime::GlobalType::Str);
    }
}

void ForgetModeless(HWND dialog)
{
    // Cleared only when it still names this dialog, so destroying an inactive modeless dialog does
    // not wipe the entry of the one that is active now.
    std::uintptr_t& current = runtime::windows::ModelessDialog();
    if (current == reinterpret_cast<std::uintptr_t>(dialog)) {
        current = 0;
    }
}

INT_PTR CALLBACK TemplateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        DialogState* state = NewState();
        if (!state) {
            // The dialog still comes into being without a record; the mark makes every later
            // message fall through to the default dialog handling.
            SetWindowLongPtrA(dialog, DWLP_USER, kNoState);
            return FALSE;
        }
        // The parameters live on the stack of CreateKovDialog, which is still waiting for this
        // message, so everything needed later is copied into the record here.
        if (const auto* p = reinterpret_cast<const CreationParameters*>(lParam)) {
            state->flags = p->flags;
            state->helpContext = p->helpContext;
        }
        // The record is stored before DisableOwner runs, since that call can cause messages to
        // this dialog and they must find their state.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        DisableOwner(dialog, state);
        return TRUE;
    }
    if (GetWindowLongPtrA(dialog, DWLP_USER) == kNoState) {
        return FALSE;
    }
    DialogState* state = TemplateState(dialog);
    if (!state) {
        // Messages before WM_INITDIALOG (the font, the frame's creation).
        return FALSE;
    }
    // Taken into a local while the record surely exists; a branch below can destroy the dialog and
    // its record.
    const bool modeless = (state->flags & kDialogModeless) != 0;
    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam && !state->positioned) {
            PositionOnce(dialog, state);
        }
        return FALSE;
    case WM_ACTIVATE:
        PublishHelpContext(state, LOWORD(wParam) != WA_INACTIVE);
        if (modeless) {
            if (LOWORD(wParam) != WA_INACTIVE) {
                runtime::windows::ModelessDialog() = reinterpret_cast<std::uintptr_t>(dialog);
            } else {
                ForgetModeless(dialog);
            }
        }
        return FALSE;
    case WM_COMMAND:
        PostToOwner(GetWindow(dialog, GW_OWNER), wParam, lParam);
        // FALSE lets the default dialog procedure go on with the command after the owner has been
        // told by a posted, not a sent, message.
        return FALSE;
    case WM_SYSCOMMAND:
        if (wParam != SC_CLOSE) {
            return FALSE;
        }
        if (modeless) {
            // DestroyWindow runs WM_DESTROY and WM_NCDESTROY before it returns, so the record is
            // already deleted afterwards and state must not be touched again.
            DestroyWindow(dialog);
        } else {
            // A dialog that is not modeless does not close itself: the owner gets kCloseRequest
            // and decides. Returning TRUE keeps the default procedure from closing it as well.
            PostToOwner(GetWindow(dialog, GW_OWNER), kCloseRequest, 0);
        }
        return TRUE;
    case kReleaseOwner:
        ReleaseOwner(state);
        return FALSE;
    case WM_DESTROY:
        if (modeless) {
            ForgetModeless(dialog);
        }
        // Covers a dialog destroyed without DestroyKovDialog; after a normal release this call
        // finds ownerDisabled false and returns.
        ReleaseOwner(state);
        return FALSE;
    case WM_NCDESTROY:
        // The slot is marked before the record is deleted, so a message arriving afterwards cannot
        // reach freed memory.
        SetWindowLongPtrA(dialog, DWLP_USER, kNoState);
        DeleteState(state);
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK EngineDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        DialogState* state = NewState();
        if (!state) {
            SetWindowLongPtrA(window, 0, kNoState);
            // FALSE from WM_NCCREATE makes CreateWindowExA fail, so unlike a template dialog an
            // engine dialog never exists without its record.
            return FALSE;
        }
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (GetWindowLongPtrA(window, 0) == kNoState) {
        return 0;
    }
    DialogState* state = EngineDialogState(window);
    if (!state) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The pointer field carries the flag bits themselves, as CreateKovDialogEx passed them,
        // and must not be dereferenced. Until this message the record's flags are 0.
        state->flags = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(create->lpCreateParams));
        break;
    }
    case WM_SHOWWINDOW:
        if (wParam && !state->positioned) {
            // Set before the calls below, which can send messages to this window, so a nested
            // showing does not start the positioning again.
            state->positioned = true;
            // The owner is held only when the dialog first appears, so a window created hidden
            // leaves its owner usable until then.
            DisableOwner(window, state);
            PositionOnce(window, state);
        }
        break;
    case WM_COMMAND:
        PostToOwner(ParentOf(window), wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) {
            PostToOwner(ParentOf(window), kCloseRequest, 0);
            return 0;
        }
        break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        if (ThreeDOn() && TheServices().threeD.ctlColorEx) {
            // A null brush means the library does not colour this control, and the message goes on
            // to the default handling.
            if (HBRUSH brush = TheServices().threeD.ctlColorEx(message, wParam, lParam)) {
                return reinterpret_cast<LRESULT>(brush);
            }
        }
        break;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        if (ThreeDOn() && TheServices().threeD.dlgFramePaint) {
            // The library's result is final here: the default procedure does not see these
            // messages, or it would paint its own frame over the library's.
            return TheServices().threeD.dlgFramePaint(window, message, wParam, lParam);
        }
        break;
    case kReleaseOwner:
        ReleaseOwner(state);
        return 0;
    case WM_NCDESTROY:
        // An engine dialog has no WM_DESTROY case, so this is where the owner is freed when the
        // window goes without DestroyKovDialog. It must come before DeleteState, as it reads the
        // record.
        ReleaseOwner(state);
        SetWindowLongPtrA(window, 0, kNoState);
        DeleteState(state);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterEngineDialogClass()
{
    WNDCLASSA c{};
    c.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    c.lpfnWndProc = &EngineDialogProc;
    // Room for one pointer at offset 0, the slot EngineDialogProc reads and writes; without it
    // those calls would fail.
    c.cbWndExtra = sizeof(LONG_PTR);
    c.hInstance = LibraryInstance();
    // Windows expects a system colour index plus one in this field, so that index 0 is not taken
    // for "no brush".
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = kEngineDialogClass;
    WNDCLASSA existing{};
    // Starting the services a second time finds the class already there and registers nothing.
    if (!GetClassInfoA(c.hInstance, c.lpszClassName, &existing)) {
        RegisterClassA(&c);
    }
}

void ApplyFont(HWND window)
{
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
}

// Finds a dialog template by name: "module^template" in that loaded module, otherwise among the
// resource libraries registered with the control library, and last in this library itself.
HRSRC FindTemplate(char* name, HMODULE& module)
{
    // With "TOOLS^ABOUT" the module name becomes "TOOLS" and the caller's buffer is left holding
    // "ABOUT", so name must be writable. With "^ABOUT" the module name is empty and the search
    // fails without trying the other places.
    if (char* caret = std::strchr(name, '^')) {
        *caret = '\0';
        const std::string moduleName(name);
        // The caller's text keeps only the template name.
        std::memmove(name, caret + 1, std::strlen(caret + 1) + 1);
        // GetModuleHandleA does not load anything, so the named module must already be in the
        // process.
        module = moduleName.empty() ? nullptr : GetModuleHandleA(moduleName.c_str());
        // Resource type 5 is RT_DIALOG, the standard type of dialog templates.
        return module ? FindResourceA(module, name, MAKEINTRESOURCEA(5)) : nullptr;
    }
    using FetchResource = HRSRC(WINAPI*)(HINSTANCE*, LONG, LPCSTR, LPCSTR);
    if (HMODULE tools = GetModuleHandleA("KOVTOOLS")) {
        FetchResource fetch = nullptr;
        Find(tools, "FETCHRESOURCE", fetch);
        HINSTANCE found = nullptr;
        if (fetch) {
            if (HRSRC resource = fetch(&found, 0, name, MAKEINTRESOURCEA(5))) {
                // LoadResource needs the module the resource was found in, so the two results must
                // be handed back as a pair.
                module = found;
                return resource;
            }
        }
    }
    module = LibraryInstance();
    return FindResourceA(module, name, MAKEINTRESOURCEA(5));
}

} // namespace

void StartDialogServices()
{
    Services& s = TheServices();
    // The font's presence marks the measures as taken, so repeated starts keep the same handle and
    // leak no second font.
    if (!s.font) {
        LOGFONTA f{};
        f.lfHeight = 8;
        f.lfWidth = 4;
        f.lfWeight = 600;
        f.lfPitchAndFamily = FF_SWISS;
        lstrcpynA(f.lfFaceName, "MS Sans Serif", LF_FACESIZE);
        s.font = CreateFontIndirectA(&f);
        HDC screen = GetDC(nullptr);
        HGDIOBJ previous = SelectObject(screen, s.font);
        TEXTMETRICA tm{};
        GetTextMetricsA(screen, &tm);
        // The old font goes back before the screen context is released; a font still selected into
        // a context could not be deleted later.
        SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
        s.metrics.charWidth = tm.tmAveCharWidth;
        // With a text height of 13, charHeight becomes 14 and rowHeight 20. CreateKovControl
        // counts control heights in the first and row positions in the second.
        s.metrics.charHeight = tm.tmHeight + 1;
        s.metrics.rowHeight = s.metrics.charHeight + 6;
    }
    RegisterEngineDialogClass();
    // A library that was missing or turned down leaves module null, so the next start tries again;
    // one that counts stays loaded and is not registered twice.
    if (!s.threeD.module) {
        LoadThreeDLibrary();
        if (RegisterThreeD() && s.threeD.autoSubclass) {
            s.threeD.autoSubclass(LibraryInstance());
        }
    }
}

void StopDialogServices()
{
    Services& s = TheServices();
    ThreeDLibrary& l = s.threeD;
    // Unregistering must come before the library is freed, because the entry is code inside it.
    if (l.registered && l.unregisterApp) {
        l.unregisterApp(LibraryInstance());
    }
    FreeThreeDLibrary();
    if (s.font) {
        DeleteObject(s.font);
    }
    s.font = nullptr;
    s.metrics = {};
}

HFONT DialogFont()
{
    return TheServices().font;
}

// The reference is to shared data: StopDialogServices sets the values back to those of a fresh
// DialogMetrics, so copy them if they must outlast the services.
const DialogMetrics& DialogFontMetrics()
{
    return TheServices().metrics;
}

// The name has two meanings: with kDialogFromTemplate it finds the template and may be changed by
// FindTemplate, otherwise it is the caption of the built-in empty dialog. The result is null for a
// null name, a template not found or a failed creation.
HWND CreateKovDialog(char* name, const char* helpContext, HWND owner, DWORD flags)
{
    if (!name) {
        return nullptr;
    }
    CreationParameters parameters;
    parameters.helpContext = helpContext ? helpContext : "";
    if (parameters.helpContext.size() > kHelpContextMax) {
        parameters.helpContext.resize(kHelpContextMax);
    }
    parameters.flags = flags;
    const LPARAM param = reinterpret_cast<LPARAM>(&parameters);
    HWND dialog = nullptr;
    if (flags & kDialogFromTemplate) {
        HMODULE module = nullptr;
        HRSRC resource = FindTemplate(name, module);
        HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
        const auto* templ =
            loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
        if (templ) {
            // WM_INITDIALOG is handled before this call returns, which is why a pointer to the
            // local parameters is enough. The instance is this library's even when the template
            // comes from another module.
            dialog = CreateDialogIndirectParamA(LibraryInstance(), templ, owner,
                                                &TemplateDialogProc, param);
        }
    } else {
        dialog = CreateDialogParamA(LibraryInstance(), kEmptyTemplate, owner, &TemplateDialogProc,
                                    param);
        if (dialog) {
            SendMessageA(dialog, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
        }
    }
    if (dialog) {
        ApplyFont(dialog);
    }
    return dialog;
}

HWND CreateKovDialogEx(const char* caption, DWORD style, int x, int y, HWND owner, DWORD flags)
{
    // The default size is only provisional: the first showing fits the window to its children
    // unless kDialogNoAutoSize is set.
    HWND window = CreateWindowExA(0, kEngineDialogClass, caption, style, x, y, CW_USEDEFAULT,
                                  CW_USEDEFAULT, owner, nullptr, LibraryInstance(),
                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(flags)));
    if (window) {
        ApplyFont(window);
    }
    return window;
}

HWND CreateKovControl(const char* className, const char* text, DWORD style, int x, int y, int width,
                      int height, HWND parent, int id, HINSTANCE instance, bool inDialogUnits)
{
    if (inDialogUnits) {
        const DialogMetrics& m = DialogFontMetrics();
        // With measures 5 wide, 14 high and 20 per row, x 3 becomes 16, y 2 becomes 41, width 10
        // becomes 50 and height 1 becomes 14. The control ends at 55, and row 3 begins at 61, so
        // neighbouring rows keep a gap.
        x = x * m.charWidth + 1;
        y = y * m.rowHeight + 1;
        width *= m.charWidth;
        height *= m.charHeight;
    }
    HWND control = CreateWindowExA(
        0, className, text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), instance, nullptr);
    if (control && ThreeDOn() && TheServices().threeD.subclassCtl) {
        TheServices().threeD.subclassCtl(control);
    }
    if (control) {
        ApplyFont(control);
    }
    return control;
}

void DestroyKovDialog(HWND dialog)
{
    if (!dialog || !IsWindow(dialog)) {
        return;
    }
    // The owner must be enabled again before the dialog goes; otherwise Windows, finding it
    // disabled, could activate some other window instead.
    SendMessageA(dialog, kReleaseOwner, 0, 0);
    DestroyWindow(dialog);
}

void AutoSizeKovDialog(HWND window, int xOffset, int yOffset)
{
    if (!window || !IsWindow(window)) {
        return;
    }
    LONG right = 0, bottom = 0;
    // Only direct children are measured, hidden ones included. Their placement is relative to this
    // window's client area, so the largest right and bottom edges give the client size needed.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WINDOWPLACEMENT p{};
        p.length = sizeof p;
        if (GetWindowPlacement(child, &p)) {
            right = std::max(right, p.rcNormalPosition.right);
            bottom = std::max(bottom, p.rcNormalPosition.bottom);
        }
    }
    // The offsets move both edges alike: with an offset of 100 and a largest right edge of 200 the
    // rectangle runs from 100 to 300, still 200 wide, to which the frame and one pixel are added.
    RECT r{xOffset, yOffset, right + xOffset, bottom + yOffset};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left + 1, r.bottom - r.top + 1,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void CenterKovDialog(HWND window, bool onScreen)
{
    if (!window || !IsWindow(window)) {
        return;
    }
    RECT own{};
    GetWindowRect(window, &own);
    const int w = own.right - own.left, h = own.bottom - own.top;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = 0, y = 0;
    if (onScreen) {
        // A dialog wider or higher than the screen is held at 0, so its title bar and upper left
        // corner stay in reach.
        x = std::max(0, screenW / 2 - w / 2);
        y = std::max(0, screenH / 2 - h / 2);
    } else {
        RECT ref{0, 0, screenW, screenH};
        if (HWND owner = GetWindow(window, GW_OWNER); owner && IsWindow(owner)) {
            GetWindowRect(owner, &ref);
        }
        // A quarter of the spare room goes to the left and above, not half. An owner from 100 to
        // 900 and a dialog 400 wide give 100 + 400 / 4 = 200.
        x = ref.left + ((ref.right - ref.left) - w) / 4;
        y = ref.top + ((ref.bottom - ref.top) - h) / 4;
        // If any edge would leave the primary screen, the dialog is centred there instead; this
        // also happens when the owner lies on another monitor.
        if (x < 0 || y < 0 || x + w > screenW || y + h > screenH) {
            x = (screenW - w) / 2;
            y = (screenH - h) / 2;
        }
    }
    MoveWindow(window, x, y, w, h, TRUE);
}

void SetThreeDControls()
{
    ThreeDLibrary& l = TheServices().threeD;
    // Once StartDialogServices has run, a loaded module is also a registered one, as the rest are
    // freed; without one the request is dropped and not remembered.
    if (l.module) {
        l.on = true;
    }
}

void ThreeDColourChange()
{
    const ThreeDLibrary& l = TheServices().threeD;
    // Depends on the registration alone, so the library hears of new colours even before
    // SetThreeDControls switches it on.
    if (l.registered && l.colorChange) {
        l.colorChange();
    }
}

HWND CurrentModelessDialog()
{
    return reinterpret_cast<HWND>(runtime::windows::ModelessDialog());
}

int LiveDialogStates()
{
    return liveStates;
}

bool ThreeDLibraryLoaded()
{
    return TheServices().threeD.registered;
}

} // namespace kov::shell::win32
