// The Windows clipboard in CF_TEXT, owned by the frame while it is open.
#include <windows.h>

#include <cstring>

#include "engine/platform/clipboard.h"
#include "engine/shell/win32/shell_win32.h"

namespace kov::shell::win32 {
namespace {

// Holds no state of its own: the open clipboard belongs to the process. SetText and Text need a
// successful Open before them and Close after; Content works without opening.
class WindowsClipboardImpl final : public platform::Clipboard
{
public:
    bool Open() override { return OpenClipboard(Shell().frame) != FALSE; }
    void Close() override { CloseClipboard(); }
    platform::ClipboardContent Content() override
    {
        // CF_TEXT is tested first, so a clipboard offering both formats reports Text.
        if (IsClipboardFormatAvailable(CF_TEXT)) {
            return platform::ClipboardContent::Text;
        }
        if (IsClipboardFormatAvailable(CF_OEMTEXT)) {
            return platform::ClipboardContent::OemText;
        }
        return platform::ClipboardContent::None;
    }
    bool SetText(std::string_view text) override
    {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        char* bytes = memory ? static_cast<char*>(GlobalLock(memory)) : nullptr;
        if (!bytes) {
            // The lock can fail after the allocation succeeded; only then is there a block to
            // free.
            if (memory) {
                GlobalFree(memory);
            }
            return false;
        }
        std::memcpy(bytes, text.data(), text.size());
        bytes[text.size()] = '\0';
        GlobalUnlock(memory);
        // The old contents are dropped only once the new block is filled, so a memory shortage
        // leaves them in place. Emptying also makes the window that opened the clipboard its
        // owner.
        EmptyClipboard();
        // The clipboard owns the memory once it took it.
        if (!SetClipboardData(CF_TEXT, memory)) {
            GlobalFree(memory);
            return false;
        }
        return true;
    }
    std::optional<std::string> Text() override
    {
        // The handle stays the clipboard's property: it is locked, copied from and unlocked, but
        // not freed.
        HANDLE memory = GetClipboardData(CF_TEXT);
        const char* bytes = memory ? static_cast<const char*>(GlobalLock(memory)) : nullptr;
        if (!bytes) {
            return std::nullopt;
        }
        const std::size_t size = GlobalSize(memory);
        std::string text(bytes, strnlen(bytes, size));
        GlobalUnlock(memory);
        return text;
    }
};

} // namespace

platform::Clipboard& WindowsClipboard()
{
    static WindowsClipboardImpl clipboard;
    return clipboard;
}

} // namespace kov::shell::win32
