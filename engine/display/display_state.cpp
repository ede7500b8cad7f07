// Engine-wide display state.
#include "engine/display/display_state.h"

#include "engine/display/dirty_rows.h"
#include "engine/display/scrolling.h"
#include "engine/text/change_observer.h"
#include "engine/text/engine_state.h"

namespace kov::display {
namespace {

// Built at the first call, so it can be used whatever the order in which other static objects
// start.
DisplayState& State()
{
    static DisplayState state;
    return state;
}

} // namespace

DisplayState& Display()
{
    return State();
}

void StartDisplay()
{
    text::ObserveChanges(&DirtyRowObserver());
    text::SetCursorView(&ScreenCursorView());
}

void ResetDisplayState()
{
    State() = DisplayState{};
    // Unhooks only what StartDisplay installed: an observer or cursor view that someone else has
    // set since then stays in place.
    if (&text::Changes() == &DirtyRowObserver())
        text::ObserveChanges(nullptr);
    if (&text::CurrentCursorView() == &ScreenCursorView())
        text::SetCursorView(nullptr);
}

bool PaintingDeferred()
{
    return !SettingOn(SettingId::REFRESH) || State().paintingSuspended;
}

} // namespace kov::display
