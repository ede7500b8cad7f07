// Engine-wide display state and the settings the display reads.
#include "engine/display/display_state.h"

#include "engine/display/dirty_rows.h"
#include "engine/display/scrolling.h"
#include "engine/text/change_observer.h"
#include "engine/text/engine_state.h"
#include "vocabulary/vocabulary.h"

#include <array>
#include <cassert>

namespace kov::display {
namespace {

constexpr std::array<std::string_view, std::size_t(DisplaySetting::kCount)> kSettingNames = {
    "DISPLAY_TABS",           "REFRESH",       "MODE",         "KEYWORD_HIGHLIGHTING",
    "KEYWORD_CLINE_OVERRIDE", "CL_FOCUS_RECT", "SHOW_MARKERS", "PERSISTENT_BLOCKS"};

// The settings-array index of each display setting, looked up once in the vocabulary.
const std::array<std::uint8_t, std::size_t(DisplaySetting::kCount)>& SettingNumbers()
{
    static const auto numbers = [] {
        std::array<std::uint8_t, std::size_t(DisplaySetting::kCount)> n{};
        for (std::size_t i = 0; i < n.size(); ++i) {
            for (const vocabulary::Setting& s : vocabulary::Settings()) {
                if (s.name == kSettingNames[i]) {
                    n[i] = s.number;
                    break;
                }
            }
            assert(n[i] != 0 && "display setting missing from the vocabulary");
        }
        return n;
    }();
    return numbers;
}

DisplayState& State()
{
    static DisplayState state;
    return state;
}

} // namespace

std::uint8_t GetDisplaySetting(DisplaySetting s)
{
    return runtime::Values().settings[SettingNumbers()[std::size_t(s)]];
}

bool DisplaySettingOn(DisplaySetting s)
{
    return GetDisplaySetting(s) != 0;
}

void SetDisplaySetting(DisplaySetting s, std::uint8_t value)
{
    runtime::Values().settings[SettingNumbers()[std::size_t(s)]] = value;
}

DisplayState& Display()
{
    return State();
}

void StartDisplay(platform::ViewHost* host)
{
    State().host = host;
    text::ObserveChanges(&DirtyRowObserver());
    text::SetCursorView(&ScreenCursorView());
}

void ResetDisplayState()
{
    State() = DisplayState{};
    if (&text::Changes() == &DirtyRowObserver())
        text::ObserveChanges(nullptr);
    if (&text::CurrentCursorView() == &ScreenCursorView())
        text::SetCursorView(nullptr);
}

bool PaintingDeferred()
{
    return !DisplaySettingOn(DisplaySetting::REFRESH) || State().paintingSuspended;
}

} // namespace kov::display
