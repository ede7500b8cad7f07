// The system clipboard as the engine uses it: plain text in and out. Without a window system
// the default is a clipboard inside the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov::platform {

// What the clipboard holds, in the order the engine prefers the formats.
enum class ClipboardContent
{
    None,
    Text,    // text in the ANSI character set
    OemText, // text in the OEM character set only
};

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Opens the clipboard for one exchange; false when another program holds it.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // While open: what it holds.
    virtual ClipboardContent Content() = 0;
    // While open: replaces the contents with text (without its terminating NUL); false on
    // failure.
    virtual bool SetText(std::string_view text) = 0;
    // While open: the ANSI text up to its NUL, or nothing when there is none.
    virtual std::optional<std::string> Text() = 0;
};

// The in-process clipboard. Tests can make opening fail or offer OEM text only.
class ProcessClipboard final : public Clipboard
{
public:
    bool Open() override { return !refuseOpen; }
    void Close() override {}
    ClipboardContent Content() override { return content; }
    bool SetText(std::string_view t) override
    {
        if (refuseSet) {
            return false;
        }
        text.assign(t);
        content = ClipboardContent::Text;
        return true;
    }
    std::optional<std::string> Text() override
    {
        if (content != ClipboardContent::Text) {
            return std::nullopt;
        }
        return text.substr(0, text.find('\0'));
    }

    ClipboardContent content = ClipboardContent::None;
    std::string text;
    bool refuseOpen = false;
    bool refuseSet = false;
};

// The in-process default of the platform record.
ProcessClipboard& InProcessClipboard();

} // namespace kov::platform
