// Drawing bitmaps into a device context, for the exports DRAWBITMAP and DRAWBITMAP256, the list
// control and the document windows' status strips.
#include "engine/shell/win32/bitmap_drawing.h"

#include <cstring>
#include <vector>

namespace kov::shell::win32 {
namespace {

// The number of colour-table entries of a device-independent bitmap.
int ColourCount(const BITMAPINFOHEADER& header)
{
    if (header.biClrUsed != 0) {
        return static_cast<int>(header.biClrUsed);
    }
    return header.biBitCount <= 8 ? 1 << header.biBitCount : 0;
}

const void* BitsOf(const BITMAPINFO* image)
{
    const auto* base = reinterpret_cast<const BYTE*>(image);
    return base + image->bmiHeader.biSize + ColourCount(image->bmiHeader) * sizeof(RGBQUAD);
}

POINT Placed(int x, int y, SIZE size, UINT flags)
{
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
    const LONG height = image->bmiHeader.biHeight;
    return {image->bmiHeader.biWidth, height < 0 ? -height : height};
}

bool DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, UINT flags)
{
    BITMAP info{};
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
    std::vector<BYTE> store(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::size_t(colours));
    auto* palette = reinterpret_cast<LOGPALETTE*>(store.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(colours);
    for (int i = 0; i < colours; ++i) {
        const RGBQUAD& q = image->bmiColors[i];
        palette->palPalEntry[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    HPALETTE made = colours > 0 ? CreatePalette(palette) : nullptr;
    HPALETTE previous = made ? SelectPalette(dc, made, FALSE) : nullptr;
    if (made) {
        RealizePalette(dc);
    }
    HBITMAP bitmap =
        CreateDIBitmap(dc, &image->bmiHeader, CBM_INIT, BitsOf(image), image, DIB_RGB_COLORS);
    const bool drawn = DrawBitmap(dc, bitmap, x, y, 0);
    if (bitmap) {
        DeleteObject(bitmap);
    }
    if (made) {
        SelectPalette(dc, previous, FALSE);
        DeleteObject(made);
    }
    return drawn;
}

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
    const std::size_t headerBytes = image->bmiHeader.biSize + colours * sizeof(RGBQUAD);
    std::vector<BYTE> header(headerBytes);
    std::memcpy(header.data(), image, headerBytes);
    auto* copy = reinterpret_cast<BITMAPINFO*>(header.data());
    if (entry >= 0 && entry < colours) {
        copy->bmiColors[entry] = {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    }
    const SIZE size = BitmapSize(image);
    const POINT at = Placed(x, y, size, flags);
    return SetDIBitsToDevice(dc, at.x, at.y, static_cast<DWORD>(size.cx),
                             static_cast<DWORD>(size.cy), 0, 0, 0, static_cast<UINT>(size.cy),
                             BitsOf(image), copy, DIB_RGB_COLORS) != 0;
}

} // namespace kov::shell::win32
