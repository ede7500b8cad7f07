// Shared pieces of the control library's tests: a watchdog, a frame window that records what the
// controls send it, a message pump, message-box answering, pixel capture and PNG files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kov::controls::test {

// One message that reached the test frame.
struct Received
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // GetTickCount when it arrived
};

// A visible top-level window that records WM_COMMAND, the scroll messages and the application's
// own messages.
class Frame
{
public:
    Frame(int width = 480, int height = 320, const char* title = "Kovara control test");
    // Moves the frame to (x, y) on the screen above all other windows, for tests of real mouse
    // input while other test programs show their windows.
    void PutOnTop(int x, int y);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    HWND Handle() const { return window_; }
    std::vector<Received>& Messages();
    // The recorded messages of one kind.
    std::vector<Received> Only(UINT message);

private:
    HWND window_ = nullptr;
};

// Moves the real pointer to (x, y) on the screen through the input queue, as a mouse would.
void MovePointer(int x, int y);

// Moves the real pointer to `screen` for a program whose `window` is to be in front; false when
// the pointer does not get there.
bool PointerTo(HWND window, POINT screen);

// Moves the pointer to the centre of `window` and clicks the left button there with real input;
// false when another window covers that point.
bool ClickWithMouse(HWND window);

// Dispatches the thread's messages for `milliseconds`.
void Pump(DWORD milliseconds);

// Answers message boxes that appear while it exists by pressing their first button, and keeps
// each one's caption and text.
class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
    // "caption|text" of every box answered so far.
    std::vector<std::string> Seen();

private:
    HANDLE thread_ = nullptr;
};

// The pixels of a window (its whole window rectangle) as 0x00RRGGBB values, row by row.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // How many pixels in [x0, x1) x [y0, y1) have `colour`.
    int Count(int x0, int y0, int x1, int y1, COLORREF colour) const;
};
Image Capture(HWND window);

// An image of `width` x `height` filled by `draw` on a memory device context.
template <typename Draw> Image Render(int width, int height, Draw draw);
Image FromDc(HDC dc, HBITMAP bitmap, int width, int height);

// Writes an image as a PNG file under the test's working folder (the build tree); its path.
std::string WritePng(const Image& image, const char* fileName);

// RGB value of a system colour in the Image form.
uint32_t Rgb(COLORREF colour);

template <typename Draw> Image Render(int width, int height, Draw draw)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc);
    SelectObject(dc, old);
    Image image = FromDc(dc, bitmap, width, height);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return image;
}

} // namespace kov::controls::test
