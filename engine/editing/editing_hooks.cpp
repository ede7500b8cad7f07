// The display hooks that the editing operations supply.
#include "engine/editing/editing_hooks.h"

#include "engine/display/display_state.h"
#include "engine/editing/blocks.h"
#include "engine/editing/editing_internal.h"
#include "engine/editing/reformat.h"

namespace kov::text {

namespace {

// Forwards the display's hook calls to the editing operations, skipping each one while there is no
// current window, since RunPendingWrap dereferences it.
class EditingHooks : public display::DisplayHooks
{
public:
    void FinishPendingEdits() override
    {
        if (Windows().current)
            RunPendingWrap();
    }
    void RecordCursor() override
    {
        if (Windows().current)
            text::RecordCursor(Windows().currentNumber);
    }
    void FollowCursor() override
    {
        if (Windows().current)
            AfterCursorMove();
    }
};

} // namespace

void InstallEditingHooks()
{
    // Static because the display keeps this pointer after the function returns; installing again
    // sets the same object.
    static EditingHooks hooks;
    display::Display().hooks = &hooks;
}

} // namespace kov::text
