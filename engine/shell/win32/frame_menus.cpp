// The frame's menus: the check marks and enabled states of items bound to window commands, the
// list of document windows and the recent-file list that the frame adds to the macros' menus,
// the help context of the item being selected, and window commands placed in system menus.
#include <windows.h>

#include <string>

#include "engine/runtime/runtime.h"
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/shell_state.h"
#include "engine/shell/win32/shell_win32.h"
#include "engine/text/buffer_record.h"
#include "engine/text/window_table.h"

namespace kov::shell::win32 {
namespace {

// A window record with this state bit is left out of the window list.
constexpr std::uint16_t kWindowUnlisted = 0x80;
// The window list numbers at most this many windows; more add "&More Windows...".
constexpr int kListedWindows = 9;
constexpr std::size_t kListedNameMaximum = 120;
// The recent-file items: the separator, then the files newest first.
constexpr UINT kRecentSeparator = 50;
constexpr int kRecentFiles = 4;

// The global integer of that name, or null when there is none.
const runtime::GlobalRecord* GlobalInt(runtime::Runtime& rt, std::string_view name)
{
    const runtime::GlobalRecord& g = rt.globals.Find(name, runtime::GlobalType::Int);
    return g.name.empty() ? nullptr : &g;
}

const runtime::GlobalRecord* GlobalStr(runtime::Runtime& rt, std::string_view name)
{
    const runtime::GlobalRecord& g = rt.globals.Find(name, runtime::GlobalType::Str);
    return g.name.empty() || !g.strValue ? nullptr : &g;
}

// The popup named by a global integer that holds a menu handle.
bool IsNamedMenu(runtime::Runtime& rt, HMENU popup, std::string_view name)
{
    const runtime::GlobalRecord* g = GlobalInt(rt, name);
    return g && g->intValue != 0 &&
           reinterpret_cast<HMENU>(
               static_cast<UINT_PTR>(static_cast<std::uint32_t>(g->intValue))) == popup;
}

// Check marks and enabled states of the items whose ids are global window commands.
void ApplyCommandStates(runtime::Runtime& rt, HMENU popup)
{
    const OptionEvaluator evaluator = Evaluator(rt);
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(popup, i);
        const WindowCommand* record =
            id == UINT(-1)
                ? nullptr
                : shell::Shell().commands.Global().FindId(static_cast<std::uint16_t>(id));
        if (!record) {
            continue;
        }
        // The macros run by the options may replace the record: the tests work on a copy.
        const WindowCommand command = *record;
        const UINT position = static_cast<UINT>(i);
        const UINT state = GetMenuState(popup, position, MF_BYPOSITION);
        const CheckMark mark = CheckedState(command, evaluator);
        const bool checked = (state & MF_CHECKED) != 0;
        if ((mark == CheckMark::Set && !checked) || (mark == CheckMark::Clear && checked)) {
            CheckMenuItem(popup, position,
                          MF_BYPOSITION | (mark == CheckMark::Set ? MF_CHECKED : MF_UNCHECKED));
        }
        const bool enabled = IsEnabled(command, DocumentUsable(), evaluator);
        const bool grayed = (state & MF_GRAYED) != 0;
        if (enabled == grayed) {
            EnableMenuItem(popup, position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        }
    }
}

// Takes the previous window list off the end of the popup: the items above the first child id,
// then the first child's item and the separator before it.
void RemoveWindowList(HMENU popup)
{
    for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i) {
        const UINT id = GetMenuItemID(popup, i);
        if (id == kFirstChildId) {
            DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
            if (i > 0) {
                DeleteMenu(popup, static_cast<UINT>(i - 1), MF_BYPOSITION);
            }
            return;
        }
        if (id != UINT(-1) && id > kFirstChildId) {
            DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
}

void BuildWindowList(runtime::Runtime& rt, HMENU popup)
{
    RemoveWindowList(popup);
    const int documents = DocumentWindowCount();
    if (documents == 0) {
        return;
    }
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    const text::WindowTable& table = text::Windows();
    int listed = 0;
    for (int n = 0; n <= int(table.count); ++n) {
        const text::WindowRecord* w = table.windows[std::size_t(n)];
        if (!w) {
            break;
        }
        if ((w->attributes & kWindowUnlisted) || !w->shown || !w->child) {
            continue;
        }
        if (listed == kListedWindows) {
            if (GlobalInt(rt, "~WLIST_WCMD_ID")) {
                AppendMenuA(popup, MF_STRING, kFirstChildId + UINT(documents), "&More Windows...");
            }
            break;
        }
        ++listed;
        std::string item =
            "&" + std::to_string(listed) + " " + (w->buffer ? w->buffer->fileName : std::string());
        item.resize(std::min(item.size(), kListedNameMaximum));
        const UINT id =
            static_cast<UINT>(GetWindowLongPtrA(reinterpret_cast<HWND>(w->child), GWLP_ID));
        const bool current = w == table.current;
        AppendMenuA(popup, MF_STRING | (current ? MF_CHECKED : MF_UNCHECKED), id, item.c_str());
    }
}

void BuildRecentFiles(runtime::Runtime& rt, HMENU popup)
{
    for (UINT id = kRecentSeparator; id <= kRecentSeparator + kRecentFiles; ++id) {
        while (DeleteMenu(popup, id, MF_BYCOMMAND)) {
        }
    }
    const runtime::GlobalRecord* history = GlobalStr(rt, "FILE_HISTORY");
    if (!history) {
        return;
    }
    const int count = runtime::ParseInt("/#=", history->strValue->View());
    if (count <= 0) {
        return;
    }
    AppendMenuA(popup, MF_SEPARATOR, kRecentSeparator, nullptr);
    for (int i = 1; i <= std::min(count, kRecentFiles); ++i) {
        const runtime::GlobalRecord* file =
            GlobalStr(rt, "FILE_HISTORY" + std::to_string(count - i + 1));
        if (file) {
            const std::string item =
                "&" + std::to_string(i) + " " + std::string(file->strValue->View());
            AppendMenuA(popup, MF_STRING, kRecentSeparator + UINT(i), item.c_str());
        }
    }
}

} // namespace

void InitMenuPopup(HMENU popup, bool systemMenu)
{
    runtime::Runtime* rt = Shell().rt;
    if (!rt || systemMenu) {
        return;
    }
    ApplyCommandStates(*rt, popup);
    if (IsNamedMenu(*rt, popup, "~WINMENUHANDLE")) {
        BuildWindowList(*rt, popup);
    } else if (IsNamedMenu(*rt, popup, "~FILEMENUHANDLE")) {
        BuildRecentFiles(*rt, popup);
    }
}

void InitChildMenuPopup(HMENU popup)
{
    if (runtime::Runtime* rt = Shell().rt) {
        ApplyCommandStates(*rt, popup);
    }
}

void MenuSelect(UINT id, UINT flags)
{
    runtime::Runtime* rt = Shell().rt;
    if (!rt || (flags & (MF_POPUP | MF_SYSMENU))) {
        return;
    }
    std::string context;
    if (const WindowCommand* record =
            shell::Shell().commands.Global().FindId(static_cast<std::uint16_t>(id))) {
        if (const auto help = FindOption(record->options, kOptionHelpIndex)) {
            context = *help;
        }
    }
    rt->globals.SetStr("!KOVHELP_CONTEXT", context);
}

bool SystemMenuCommand(WPARAM command, LPARAM lParam)
{
    runtime::Runtime* rt = Shell().rt;
    if ((command & 0xFFFF) >= 0xF000 || !rt) {
        return false;
    }
    if (ExecuteWindowCommand(*rt, static_cast<std::uint16_t>(command),
                             static_cast<std::int32_t>(lParam))) {
        NoteKeyDown();
    }
    return true;
}

} // namespace kov::shell::win32
