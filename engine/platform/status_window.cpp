// Holds the installed status window and its recording default.
#include "engine/platform/status_window.h"

namespace kov::platform {
namespace {

StatusWindow*& Installed()
{
    static StatusWindow* installed = nullptr;
    return installed;
}

} // namespace

RecordedStatusWindow& RecordedStatus()
{
    static RecordedStatusWindow recorded;
    return recorded;
}

StatusWindow& Status()
{
    StatusWindow* installed = Installed();
    return installed ? *installed : RecordedStatus();
}

void InstallStatusWindow(StatusWindow* status)
{
    Installed() = status;
}

} // namespace kov::platform
