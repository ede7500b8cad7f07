// The resource registry and the bitmap lookups by name: registered modules newest first, a module
// named in the reference, the system's predefined bitmaps, and this library's fallback bitmap.
#include "controls/registry.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/kovtools.h"
#include "controls/library.h"

namespace kov::controls {
namespace {

constexpr int kRegistryCapacity = 64;
constexpr const char* kModuleMark = "^&%";
constexpr const char* kFallbackName = "NO_BITMAP";

// Registered module handles in registration order (the newest last).
HINSTANCE registered[kRegistryCapacity] = {};
int registeredCount = 0;

bool IsNumber(const char* text)
{
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (!isdigit(static_cast<unsigned char>(*text))) {
            return false;
        }
    }
    return true;
}

// A library of numbered bitmaps names them in a resource of type "KOVNAMES" (id 1): lines of
// "number name". Returns the number for `name`, or 0.
int NumberFromNameTable(HINSTANCE module, const char* name)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), "KOVNAMES");
    if (found == nullptr) {
        return 0;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (data == nullptr) {
        return 0;
    }
    const DWORD size = SizeofResource(module, found);
    const size_t nameLength = strlen(name);
    DWORD at = 0;
    while (at < size) {
        DWORD end = at;
        while (end < size && data[end] != '\n' && data[end] != '\r') {
            ++end;
        }
        int number = 0;
        DWORD p = at;
        while (p < end && isdigit(static_cast<unsigned char>(data[p])) && number < 65536) {
            number = number * 10 + (data[p++] - '0');
        }
        while (p < end && data[p] == ' ') {
            ++p;
        }
        if (number > 0 && end - p == nameLength && _strnicmp(data + p, name, nameLength) == 0) {
            return number;
        }
        at = end + 1;
    }
    return 0;
}

// A bitmap of one module by resource name, by integer id (a name of digits), or through the
// module's name table.
HBITMAP LoadFromModule(HINSTANCE module, const char* name)
{
    if (IsNumber(name)) {
        long id = strtol(name, nullptr, 10);
        return id > 0 && id < 65536 ? LoadBitmapA(module, MAKEINTRESOURCEA(id)) : nullptr;
    }
    HBITMAP bitmap = LoadBitmapA(module, name);
    if (bitmap == nullptr) {
        int number = NumberFromNameTable(module, name);
        if (number != 0) {
            bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(number));
        }
    }
    return bitmap;
}

struct SystemBitmap
{
    const char* name;
    int id;
};

// The system's predefined bitmaps, numbered from 32754 down.
constexpr SystemBitmap kSystemBitmaps[] = {
    {"OBM_CLOSE", 32754},    {"OBM_UPARROW", 32753},  {"OBM_DNARROW", 32752},
    {"OBM_RGARROW", 32751},  {"OBM_LFARROW", 32750},  {"OBM_REDUCE", 32749},
    {"OBM_ZOOM", 32748},     {"OBM_RESTORE", 32747},  {"OBM_REDUCED", 32746},
    {"OBM_ZOOMD", 32745},    {"OBM_RESTORED", 32744}, {"OBM_UPARROWD", 32743},
    {"OBM_DNARROWD", 32742}, {"OBM_RGARROWD", 32741}, {"OBM_LFARROWD", 32740},
    {"OBM_MNARROW", 32739},  {"OBM_COMBO", 32738},
};

HBITMAP LoadSystemBitmap(const char* name)
{
    for (const SystemBitmap& entry : kSystemBitmaps) {
        if (lstrcmpiA(entry.name, name) == 0) {
            return LoadBitmapA(nullptr, MAKEINTRESOURCEA(entry.id));
        }
    }
    return LoadFallbackBitmap();
}

} // namespace

HBITMAP LoadFallbackBitmap()
{
    return LoadBitmapA(Module(), kFallbackName);
}

HBITMAP LoadNamedBitmap(const char* reference, bool fallback)
{
    if (reference == nullptr || *reference == '\0') {
        return nullptr;
    }
    std::string name = reference;
    HBITMAP bitmap = nullptr;
    if (size_t mark = name.find(kModuleMark); mark != std::string::npos) {
        const std::string moduleName = name.substr(0, mark);
        name = name.substr(mark + strlen(kModuleMark));
        if (HMODULE module = GetModuleHandleA(moduleName.c_str()); module != nullptr) {
            bitmap = LoadFromModule(module, name.c_str());
        }
    }
    for (int i = registeredCount - 1; bitmap == nullptr && i >= 0; --i) {
        bitmap = LoadFromModule(registered[i], name.c_str());
    }
    if (bitmap == nullptr && !name.empty()) {
        bitmap = LoadFromModule(GetModuleHandleA(nullptr), name.c_str());
    }
    if (bitmap == nullptr && fallback) {
        bitmap = LoadFallbackBitmap();
    }
    return bitmap;
}

} // namespace kov::controls

using namespace kov::controls;

// Adds a module to the registry as its newest entry; a module registered again moves up instead
// of taking a second place. With all places taken, the oldest entry is dropped. 1, or 0 for a
// handle that is not a loaded module.
extern "C" LONG WINAPI REGISTERKOVRESOURCE(HINSTANCE module)
{
    char path[MAX_PATH];
    if (module == nullptr || GetModuleFileNameA(module, path, sizeof path) == 0) {
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < registeredCount; ++i) {
        if (registered[i] != module) {
            registered[kept++] = registered[i];
        }
    }
    registeredCount = kept;
    if (registeredCount == kRegistryCapacity) {
        memmove(registered, registered + 1, (kRegistryCapacity - 1) * sizeof registered[0]);
        --registeredCount;
    }
    registered[registeredCount++] = module;
    return 1;
}

extern "C" HBITMAP WINAPI FETCHBITMAP(LONG kind, LPCSTR reference)
{
    switch (kind) {
    case 0:
        return LoadNamedBitmap(reference, false);
    case 5:
        Message(GetActiveWindow(),
                "Referencing an existing resource handle has been deactivated by order of the "
                "Lost Pointer Marshall",
                "KOV_BTN: WARNING", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    case 6:
        return reference != nullptr ? LoadSystemBitmap(reference) : LoadFallbackBitmap();
    default:
        return nullptr;
    }
}

// Finds a resource in the registered modules (newest first) and gives its module; when none has
// it, or the search is suppressed, the program's own "NO_BITMAP" of that type.
extern "C" HRSRC WINAPI FETCHRESOURCE(HINSTANCE* module, LONG noSearch, LPCSTR name, LPCSTR type)
{
    if (module == nullptr || name == nullptr || type == nullptr) {
        return nullptr;
    }
    if (noSearch == 0) {
        for (int i = registeredCount - 1; i >= 0; --i) {
            if (HRSRC found = FindResourceA(registered[i], name, type); found != nullptr) {
                *module = registered[i];
                return found;
            }
        }
    }
    *module = GetModuleHandleA(nullptr);
    return FindResourceA(*module, kFallbackName, type);
}
