// Holds the installed clipboard and the in-process default.
#include "engine/platform/clipboard.h"

namespace kov::platform {
namespace {

Clipboard*& Installed()
{
    static Clipboard* installed = nullptr;
    return installed;
}

} // namespace

ProcessClipboard& InProcessClipboard()
{
    static ProcessClipboard clipboard;
    return clipboard;
}

Clipboard& SystemClipboard()
{
    Clipboard* installed = Installed();
    return installed ? *installed : InProcessClipboard();
}

void InstallClipboard(Clipboard* clipboard)
{
    Installed() = clipboard;
}

} // namespace kov::platform
