// Shared pieces of the control library's tests.
#include "tests/controls/win32/controls_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kov::controls::test {
namespace {

// One limit for the whole test program, counted from its start and not restarted for each test.
constexpr DWORD kWatchdogMs = 90000;
constexpr const char* kFrameClass = "KovControlTestFrame";

// Ends the test program when it runs past its bound, so a hung window never hangs the run.
DWORD WINAPI Watchdog(void*)
{
    // When the tests finish in time, the end of the process ends this thread in the middle of its
    // sleep.
    Sleep(kWatchdogMs);
    fprintf(stderr, "watchdog: the test ran past %lu ms\n", kWatchdogMs);
    fflush(stderr);
    ExitProcess(3);
}

// The constructor of the static object below starts the thread before main runs, so a program gets
// the watchdog just by linking this code. Closing the handle does not stop the thread.
struct StartWatchdog
{
    StartWatchdog() { CloseHandle(CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr)); }
} startWatchdog;

// The log hangs on the window's user data. It is null while CreateWindowExA runs and again during
// destruction, and messages then take the default path. A recorded message is answered with 0 and
// goes no further.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* log = reinterpret_cast<std::vector<Received>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // WM_USER up to 0xBFFF are the private message numbers; those from 0xC000 on are registered by
    // name and are not recorded.
    const bool recorded = message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL ||
                          (message >= WM_USER && message < 0xC000);
    if (log != nullptr && recorded) {
        log->push_back({message, wParam, lParam, GetTickCount()});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Guards seenBoxes, which the answering thread fills while the test's thread may read it through
// Seen.
std::mutex seenLock;
std::vector<std::string> seenBoxes;
std::vector<HWND> answeredBoxes; // used by the answering thread only
// The answering thread runs while this is not 0. There is one flag for the whole program, so only
// one MessageBoxAnswerer may exist at a time.
volatile LONG answering = 0;

// Called by EnumWindows for each top-level window. It returns TRUE on every path, because FALSE
// would end the enumeration before the remaining windows were seen.
BOOL CALLBACK AnswerBox(HWND window, LPARAM)
{
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // #32770 is the system's dialog class. The process check leaves alone the boxes of other
    // programs on the same display.
    if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window) ||
        process != GetCurrentProcessId()) {
        return TRUE;
    }
    for (HWND done : answeredBoxes) {
        if (done == window) {
            return TRUE; // answered already, and not yet gone
        }
    }
    answeredBoxes.push_back(window);
    char caption[256] = {};
    char text[1024] = {};
    GetWindowTextA(window, caption, sizeof caption);
    // 0xFFFF is the id of the text control in a message box. Both texts are read before the lock
    // is taken: reading them waits for the box's thread, and that thread could itself be waiting
    // for the lock in Seen.
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
    {
        std::lock_guard<std::mutex> hold(seenLock);
        seenBoxes.push_back(std::string(caption) + "|" + text);
    }
    // Posted, not sent, so this thread goes on without waiting for the box to close.
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

DWORD WINAPI Answerer(void*)
{
    // Windows reuses handle values, so a handle left from an earlier answerer could make a new box
    // look answered already.
    answeredBoxes.clear();
    while (answering != 0) {
        EnumWindows(&AnswerBox, 0);
        Sleep(30);
    }
    return 0;
}

// Appends the highest byte first, the order PNG numbers and the zlib checksum need: 0x01020304
// becomes 01 02 03 04.
void PutBig32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(v >> shift));
    }
}

// CRC-32 as PNG uses it, over the bytes from `from` to the end of `data`.
uint32_t Crc(const std::string& data, size_t from)
{
    static uint32_t table[256];
    // Entry 1 is not 0 once the table is filled, so it marks whether that was done. Entry 0 could
    // not serve, as its value stays 0.
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i) {
        c = table[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void Chunk(std::string& png, const char* type, const std::string& body)
{
    PutBig32(png, static_cast<uint32_t>(body.size()));
    // Taken after the length field, because the checksum covers the type and the body but not the
    // length. An IEND chunk has length 0 and a checksum over its four letters.
    size_t start = png.size();
    png += type;
    png += body;
    PutBig32(png, Crc(png, start));
}

} // namespace

Frame::Frame(int width, int height, const char* title)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = &FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kFrameClass;
    RegisterClassA(&wc); // fails harmlessly when a previous frame registered it
    // WS_CLIPCHILDREN keeps the frame's background from being painted over the controls that the
    // tests capture.
    window_ = CreateWindowExA(0, kFrameClass, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                              width, height, nullptr, nullptr, wc.hInstance, nullptr);
    // The window now owns this log, and the destructor deletes it. Messages sent during creation
    // came too early to be recorded.
    SetWindowLongPtrA(window_, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new std::vector<Received>));
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    UpdateWindow(window_);
}

// The user data must be 0 before DestroyWindow, which sends messages to FrameProc: it would
// otherwise write to the deleted log.
Frame::~Frame()
{
    delete &Messages();
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void MovePointer(int x, int y)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse input divides the screen into 65536 steps, and the 32768 aims at the middle
    // of a pixel. On a screen 1024 wide, pixel 100 covers 6400 to 6463 and gives 6432. The product
    // fits an int for x up to 32767.
    input.mi.dx = (x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    SetCursorPos(x, y);
}

void Frame::PutOnTop(int x, int y)
{
    SetWindowPos(window_, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window_);
    Pump(50);
    if (GetForegroundWindow() != window_) {
        // Another program was in front and keeps the foreground: a real click on an empty
        // place of the frame brings it forward.
        RECT client{};
        GetClientRect(window_, &client);
        POINT corner{client.right - 4, client.bottom - 4};
        // SendInput and the pointer work in screen coordinates, so the client corner has to be
        // converted.
        ClientToScreen(window_, &corner);
        MovePointer(corner.x, corner.y);
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, input, sizeof input[0]);
        Pump(100);
    }
    // Drops whatever the move and the click caused, so a test starts with an empty log.
    Messages().clear();
}

bool PointerTo(HWND window, POINT screen)
{
    // The display may not move the pointer for a program that is not in front yet: ask again a
    // few times until the pointer is there.
    for (int attempt = 0; attempt < 10; ++attempt) {
        MovePointer(screen.x, screen.y);
        Pump(30);
        POINT now{};
        GetCursorPos(&now);
        if (now.x == screen.x && now.y == screen.y) {
            return true;
        }
        // `window` may be a control, and only a top-level window can come to the foreground. Ten
        // failed attempts take about 1.3 seconds.
        SetForegroundWindow(GetAncestor(window, GA_ROOT));
        Pump(100);
    }
    return false;
}

bool ClickWithMouse(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The cover check comes first, so that neither the pointer nor a click goes to another
    // program's window.
    if (WindowFromPoint(centre) != window || !PointerTo(window, centre)) {
        return false;
    }
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // SendInput only queues the click. The caller has to pump messages before a window of its own
    // thread receives it.
    return SendInput(2, input, sizeof input[0]) == 2;
}

// This is the live log, which FrameProc extends while messages are dispatched. Do not keep
// iterators into it across Pump or SendMessageA, nor the reference beyond the frame's life.
std::vector<Received>& Frame::Messages()
{
    return *reinterpret_cast<std::vector<Received>*>(GetWindowLongPtrA(window_, GWLP_USERDATA));
}

std::vector<Received> Frame::Only(UINT message)
{
    std::vector<Received> result;
    for (const Received& r : Messages()) {
        if (r.message == message) {
            result.push_back(r);
        }
    }
    return result;
}

void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        const DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds) {
            return;
        }
        // Sleeps until new input or the end of the time. `spent` is below `milliseconds` here, so
        // the difference cannot wrap.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
    }
}

MessageBoxAnswerer::MessageBoxAnswerer()
{
    {
        std::lock_guard<std::mutex> hold(seenLock);
        seenBoxes.clear();
    }
    // Set before the thread starts, which would otherwise read 0 and end at once.
    answering = 1;
    thread_ = CreateThread(nullptr, 0, &Answerer, nullptr, 0, nullptr);
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    // The thread sees the 0 after its current pass and sleep of 30 ms, and the wait lets it finish
    // before its handle is closed.
    answering = 0;
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
}

std::vector<std::string> MessageBoxAnswerer::Seen()
{
    std::lock_guard<std::mutex> hold(seenLock);
    return seenBoxes;
}

// x1 and y1 are exclusive and cut off at the image's edge; x0 and y0 must not be negative.
int Image::Count(int x0, int y0, int x1, int y1, COLORREF colour) const
{
    const uint32_t want = Rgb(colour);
    int n = 0;
    for (int y = y0; y < y1 && y < height; ++y) {
        for (int x = x0; x < x1 && x < width; ++x) {
            n += At(x, y) == want ? 1 : 0;
        }
    }
    return n;
}

uint32_t Rgb(COLORREF colour)
{
    // A COLORREF has red in its lowest byte and an Image pixel has blue there: 0x0000FF becomes
    // 0xFF0000.
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

Image FromDc(HDC dc, HBITMAP bitmap, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row takes exactly width * 4 bytes with no padding, so the rows fill the pixel
    // vector without gaps.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // GetDIBits needs a bitmap that is not selected into a device context; Render has put the old
    // one back by now.
    GetDIBits(dc, bitmap, 0, height, image.pixels.data(), &info, DIB_RGB_COLORS);
    for (uint32_t& p : image.pixels) {
        // The top byte of such a pixel has no set value, and it would spoil comparisons with Rgb.
        p &= 0xFFFFFF;
    }
    return image;
}

Image Capture(HWND window)
{
    UpdateWindow(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // GetWindowDC starts at the corner of the whole window, title bar included, which matches the
    // size from GetWindowRect.
    HDC source = GetWindowDC(window);
    Image image = Render(width, height,
                         [&](HDC dc) { BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY); });
    ReleaseDC(window, source);
    return image;
}

std::string WritePng(const Image& image, const char* fileName)
{
    // Rows of filter byte 0 and RGB, in a zlib stream of stored (uncompressed) blocks.
    std::string raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.At(x, y);
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
        }
    }
    std::string zlib = "\x78\x01";
    // A stored block holds at most 65535 bytes. A 300 x 120 image has 120 * 901 = 108120 raw
    // bytes, split into 65535 and 42585. `at == 0` gives an empty image its one block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool last = at + n == raw.size();
        zlib.push_back(last ? '\1' : '\0');
        // The length goes low byte first, followed by its complement, as the deflate format
        // requires for stored blocks.
        zlib.push_back(static_cast<char>(n));
        zlib.push_back(static_cast<char>(n >> 8));
        zlib.push_back(static_cast<char>(~n));
        zlib.push_back(static_cast<char>(~n >> 8));
        zlib.append(raw, at, n);
        at += n;
        if (last) {
            break;
        }
    }
    // Adler-32 over the raw rows, not over the blocks around them; it closes the zlib stream.
    uint32_t a = 1, b = 0;
    for (char c : raw) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(zlib, (b << 16) | a);

    std::string header;
    PutBig32(header, static_cast<uint32_t>(image.width));
    PutBig32(header, static_cast<uint32_t>(image.height));
    // The length 5 is given because the literal contains zero bytes, where a plain C string would
    // end.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", "");
    const std::string path = std::string("screenshots\\") + fileName;
    CreateDirectoryA("screenshots", nullptr);
    // The path is returned even when the file cannot be opened, so it does not show that a picture
    // was written.
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(png.data(), 1, png.size(), f);
        fclose(f);
    }
    return path;
}

} // namespace kov::controls::test
