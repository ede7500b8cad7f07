// A surface and a text window that record what the display asked of them, for tests.
#pragma once

#include "engine/platform/frame.h"
#include "engine/platform/platform.h"
#include "engine/platform/status_window.h"
#include "engine/platform/views.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kov::platform::headless {

// One drawing call.
struct DrawCall
{
    enum class Kind
    {
        Fill,
        Text,
        DottedLine,
        Marker,
        Focus
    };
    Kind kind = Kind::Fill;
    PixelRect rect;        // Fill, Focus; DottedLine: x in left, top and bottom
    int x = 0;             // Text, Marker
    int y = 0;             // Text; Marker: the vertical centre
    std::string text;      // Text
    Colour foreground = 0; // Text, DottedLine
    Colour background = 0; // Text, Fill
    FontStyle style = FontStyle::Normal;
    bool transparent = false;
    int marker = -1; // Marker
};

// Records every call; measures text as fixed cells of charWidth by charHeight pixels.
class RecordingSurface final : public Surface
{
public:
    void FillRect(const PixelRect& rect, Colour colour) override;
    void DrawText(int x, int y, std::string_view text, Colour foreground, Colour background,
                  FontStyle style, bool transparent) override;
    bool HasBoldFont() const override { return hasBoldFont; }
    void DottedVerticalLine(int x, int top, int bottom, Colour colour) override;
    void DrawMarker(int index, int x, int yCentre) override;
    void FocusRect(const PixelRect& rect) override;
    bool MeasureText(std::string_view text, TextExtent& extent) override;

    // The calls of one kind, oldest first.
    std::vector<DrawCall> Calls(DrawCall::Kind kind) const;
    // The union of every rectangle drawn on (texts measured in cells).
    PixelRect Bounds() const;

    std::vector<DrawCall> calls;
    int charWidth = 8;
    int charHeight = 16;
    bool hasBoldFont = true;
    bool measureFails = false;
};

// One operation on the text window other than drawing.
struct WindowCall
{
    enum class Kind
    {
        Scroll,
        Range,
        Position,
        CreateCaret,
        PlaceCaret,
        HideCaret,
        ShowCaret,
        Invalidate,
        Validate,
        Update,
        Post
    };
    Kind kind = Kind::Scroll;
    ScrollBar bar = ScrollBar::Vertical;
    int a = 0; // scroll dy, range minimum, position, caret width or x, message
    int b = 0; // range maximum, caret height or y, posted line
    PixelRect rect;
};

// A text window of a given size with a recording surface.
class RecordingViewWindow final : public ViewWindow
{
public:
    Surface* GetSurface() override;
    void ReleaseSurface(Surface* surface) override;
    PixelRect WindowRect() override { return windowRect; }
    PixelRect ClientRect() override { return clientRect; }
    void ScrollPixels(int dy, const PixelRect& area) override;
    void SetScrollRange(ScrollBar bar, int minimum, int maximum) override;
    void SetScrollPosition(ScrollBar bar, int position) override;
    void CreateCaret(int width, int height) override;
    void PlaceCaret(int x, int y) override;
    void HideCaret() override;
    void ShowCaret() override;
    bool HasFocus() override { return focus; }
    void Invalidate() override;
    void Validate(const PixelRect& rect) override;
    void UpdateNow() override;
    void PostLineMessage(unsigned message, std::int32_t line) override;

    // The calls of one kind, oldest first.
    std::vector<WindowCall> Calls(WindowCall::Kind kind) const;
    // Forgets what was recorded, drawing included.
    void Clear();

    RecordingSurface surface;
    std::vector<WindowCall> calls;
    PixelRect windowRect{0, 0, 640, 480};
    PixelRect clientRect{0, 0, 640, 480};
    bool focus = true;
    bool surfaceFails = false;
    int surfacesOut = 0; // surfaces obtained and not yet released
    int caretHidden = 0; // hide calls not yet matched by a show
    // What the scroll bars were last set to.
    int rangeMin[2] = {};
    int rangeMax[2] = {};
    int position[2] = {};
};

// The window system of a test: hands out recording windows by made-up handles and records what
// the frame and the status window were asked. Installed as the views, the frame and the status
// window of a platform record.
class RecordingWindows final : public Views, public FrameWindow, public StatusWindow
{
public:
    bool Present() const override { return true; }
    ViewWindow* ViewOf(WindowHandle child) override;
    WindowHandle ActiveChild() override { return active; }
    void ActivateChild(WindowHandle child) override { active = child; }
    void InvalidateFrame() override { ++frameInvalidations; }
    void LineColumn(std::int32_t line, std::int32_t column) override;
    void PageLine(std::int32_t page, std::int32_t line) override;
    void Line(std::int32_t line) override;
    void Column(std::int32_t column) override;
    void Message(std::string_view text) override;

    // The record with its views, frame and status window replaced by this window system.
    Platform In(Platform record)
    {
        record.views = this;
        record.frame = this;
        record.status = this;
        return record;
    }

    // Makes a new window and returns its handle (never 0).
    WindowHandle AddWindow();
    RecordingViewWindow& Get(WindowHandle child) { return *windows.at(child); }

    std::map<WindowHandle, std::unique_ptr<RecordingViewWindow>> windows;
    WindowHandle active = 0;
    int frameInvalidations = 0;
    // The last position shown: kind 'L' line/column or 'P' page/line, and the two numbers;
    // a single line or column leaves the kind as it was.
    char statusKind = 0;
    std::int32_t status1 = 0;
    std::int32_t status2 = 0;
    int statusUpdates = 0;
    std::string statusMessage;

private:
    WindowHandle next_ = 0x100;
};

} // namespace kov::platform::headless
