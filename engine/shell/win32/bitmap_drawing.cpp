// Drawing bitmaps into a device context, for the exports DRAWBITMAP and DRAWBITMAP256, the list
// control and the document windows' status strips.
#include "engine/shell/win32/bitmap_drawing.h"

#include <cstring>
#include <vector>

#include "engine/shell/win32/shell_win32.h"

namespace kov::shell::win32 {
namespace {

// The number of colour-table entries of a device-independent bitmap.
int ColourCount(const BITMAPINFOHEADER& header)
{
    if (header.biClrUsed != 0) {
        // A non-zero biClrUsed wins over the bit depth, so a table shorter than the depth allows
        // is measured by its real length.
        return static_cast<int>(header.biClrUsed);
    }
    // Without biClrUsed the depth decides: 4 bits give 16 entries, 8 bits give 256, and deeper
    // images count as having no table.
    return header.biBitCount <= 8 ? 1 << header.biBitCount : 0;
}

// The bits are taken to start right behind the colour table. With a 40-byte header and 16 entries
// of 4 bytes each, that is offset 104.
const void* BitsOf(const BITMAPINFO* image)
{
    const auto* base = reinterpret_cast<const BYTE*>(image);
    return base + image->bmiHeader.biSize + ColourCount(image->bmiHeader) * sizeof(RGBQUAD);
}

// The control library: the module the shell loaded, or one the process loaded by itself.
template <typename Call> Call ControlLibraryCall(const char* name)
{
    // The result is null when neither lookup finds the library or when it lacks the export, so
    // callers test it before calling.
    HMODULE library = Shell().statusCalls.library;
    if (!library) {
        library = GetModuleHandleA("KOVTOOLS.DLL");
    }
    return library ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                   : nullptr;
}

POINT Placed(int x, int y, SIZE size, UINT flags)
{
    // Half the size is subtracted with integer division: a height of 33 centred on y = 100 starts
    // at 84.
    if (flags & kCentreVertically) {
        y -= size.cy / 2;
    }
    if (flags & kCentreHorizontally) {
        x -= size.cx / 2;
    }
    return {x, y};
}

} // namespace

SIZE BitmapSize(const BITMAPINFO* image)
{
    if (!image) {
        return {0, 0};
    }
    // A negative biHeight marks a top-down bitmap; its magnitude is the number of rows.
    const LONG height = image->bmiHeader.biHeight;
    return {image->bmiHeader.biWidth, height < 0 ? -height : height};
}

bool DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, UINT flags)
{
    BITMAP info{};
    // DrawBitmap256 passes on the result of CreateDIBitmap unchecked and relies on this test to
    // turn a null bitmap into false.
    if (!dc || !bitmap || !GetObjectA(bitmap, sizeof info, &info)) {
        return false;
    }
    const POINT at = Placed(x, y, {info.bmWidth, info.bmHeight}, flags);
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) {
        return false;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(dc, at.x, at.y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory context before that is deleted, and a caller can delete
    // the bitmap only once no context has it selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    return copied != FALSE;
}

bool DrawBitmap256(HDC dc, const BITMAPINFO* image, int x, int y)
{
    if (!dc || !image) {
        return false;
    }
    const int colours = ColourCount(image->bmiHeader);
    // LOGPALETTE already contains one entry, so the store has one to spare and is large enough
    // even with no colours.
    std::vector<BYTE> store(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::size_t(colours));
    auto* palette = reinterpret_cast<LOGPALETTE*>(store.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(colours);
    for (int i = 0; i < colours; ++i) {
        const RGBQUAD& q = image->bmiColors[i];
        // The channels are copied by name because RGBQUAD stores blue first and PALETTEENTRY red
        // first.
        palette->palPalEntry[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    // An image without a colour table gets no palette and is drawn with the one already in dc.
    HPALETTE made = colours > 0 ? CreatePalette(palette) : nullptr;
    HPALETTE previous = made ? SelectPalette(dc, made, FALSE) : nullptr;
    if (made) {
        // The palette is realized before CreateDIBitmap, which converts the image's colours for dc
        // as it stands at that moment.
        RealizePalette(dc);
    }
    HBITMAP bitmap =
        CreateDIBitmap(dc, &image->bmiHeader, CBM_INIT, BitsOf(image), image, DIB_RGB_COLORS);
    const bool drawn = DrawBitmap(dc, bitmap, x, y, 0);
    if (bitmap) {
        DeleteObject(bitmap);
    }
    if (made) {
        // The previous palette goes back first, since a palette should not be deleted while a
        // context has it selected.
        SelectPalette(dc, previous, FALSE);
        DeleteObject(made);
    }
    return drawn;
}

// The pointer leads into the module's own resource data: it stays valid while the module is loaded
// and is not freed by the caller.
const BITMAPINFO* BitmapResource(HMODULE module, LPCSTR name)
{
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(2)); // RT_BITMAP
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    return loaded ? static_cast<const BITMAPINFO*>(LockResource(loaded)) : nullptr;
}

bool DrawRecolouredBitmap(HDC dc, const BITMAPINFO* image, int x, int y, UINT flags, int entry,
                          COLORREF colour)
{
    if (!dc || !image) {
        return false;
    }
    const int colours = ColourCount(image->bmiHeader);
    // Only the header and colour table are copied, so the replaced entry never reaches the
    // caller's image; the pixel bits are still read from the original.
    const std::size_t headerBytes = image->bmiHeader.biSize + colours * sizeof(RGBQUAD);
    std::vector<BYTE> header(headerBytes);
    std::memcpy(header.data(), image, headerBytes);
    auto* copy = reinterpret_cast<BITMAPINFO*>(header.data());
    // An entry outside the table, such as -1, draws the image in its own colours.
    if (entry >= 0 && entry < colours) {
        // RGBQUAD takes blue, green, red: the COLORREF 0x000000FF, pure red, becomes {0, 0, 255,
        // 0}.
        copy->bmiColors[entry] = {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    }
    const SIZE size = BitmapSize(image);
    const POINT at = Placed(x, y, size, flags);
    // All rows are passed in one call. The function returns the number of scan lines set, so 0
    // counts as failure.
    return SetDIBitsToDevice(dc, at.x, at.y, static_cast<DWORD>(size.cx),
                             static_cast<DWORD>(size.cy), 0, 0, 0, static_cast<UINT>(size.cy),
                             BitsOf(image), copy, DIB_RGB_COLORS) != 0;
}

bool DrawNamedBitmap(HDC dc, LPCSTR name, int x, int y, UINT flags, int entry, COLORREF colour)
{
    // Until the shell has an instance handle, the module of the process's executable is searched
    // instead.
    HMODULE own = Shell().instance ? Shell().instance : GetModuleHandleA(nullptr);
    const BITMAPINFO* image = BitmapResource(own, name);
    if (!image) {
        using FetchResourceCall = HRSRC(WINAPI*)(HINSTANCE*, LONG, LPCSTR, LPCSTR);
        HINSTANCE module = nullptr;
        auto fetch = ControlLibraryCall<FetchResourceCall>("FETCHRESOURCE");
        HRSRC found = fetch ? fetch(&module, 0, name, MAKEINTRESOURCEA(2)) : nullptr;
        // The resource handle is usable only with the module it belongs to, which the call reports
        // through its first argument, so both must be set.
        HGLOBAL loaded = found && module ? LoadResource(module, found) : nullptr;
        image = loaded ? static_cast<const BITMAPINFO*>(LockResource(loaded)) : nullptr;
    }
    // An image found in neither place is still null here and makes this call return false.
    return DrawRecolouredBitmap(dc, image, x, y, flags, entry, colour);
}

HBITMAP FetchBitmap(LONG kind, LPCSTR reference)
{
    using FetchBitmapCall = HBITMAP(WINAPI*)(LONG, LPCSTR);
    auto fetch = ControlLibraryCall<FetchBitmapCall>("FETCHBITMAP");
    return fetch ? fetch(kind, reference) : nullptr;
}

} // namespace kov::shell::win32
