// The engine's exports for the built-in "KOVLIB" module: C functions with the argument and
// result forms of the library-call path (32-bit values, pointers into engine memory, a 32-bit
// result), and the table that names them.
#include "engine/shell/engine_exports.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_string.h"
#include "engine/shell/builtins/shell_loop.h"
#include "engine/shell/engine.h"
#include "engine/shell/recovery.h"
#include "engine/shell/scrambler.h"
#include "engine/text/file_load.h"
#include "engine/text/line_store.h"
#include "engine/text/window_table.h"

using kov::TextString;

extern "C" {

// The instance handle: the module's pseudo-handle.
static std::uint32_t KovlibGetInstance()
{
    return static_cast<std::uint32_t>(kov::shell::kEngineModuleHandle);
}

// The frame window handle: there is no frame without a window system.
static std::uint32_t KovlibGetFrameHandle()
{
    return 0;
}

static std::uint32_t KovlibRegisterDll(const char* name)
{
    return static_cast<std::uint32_t>(kov::runtime::KovRegisterDll(name));
}

// Loads a file into the current window's buffer (at most 255 characters of its name), erasing
// the buffer first without resetting its settings when the low byte of erase is set.
static std::uint32_t KovlibBufferLoadFile(const char* name, std::uint32_t value,
                                          std::uint32_t erase)
{
    if (name == nullptr || kov::text::Windows().current == nullptr) {
        return 0;
    }
    std::string file(name);
    file.resize(std::min<std::size_t>(file.size(), 255));
    if ((erase & 0xFF) != 0) {
        kov::text::BufferEraseNoReset(kov::text::Windows().currentNumber);
    }
    return kov::text::LoadFile(file, static_cast<std::int32_t>(value), false) ? 1 : 0;
}

static std::uint32_t KovlibBufferEraseNoReset()
{
    if (kov::text::Windows().current == nullptr) {
        return 0;
    }
    kov::text::BufferEraseNoReset(kov::text::Windows().currentNumber);
    return 1;
}

// Whether a window command is enabled; with no engine running every command counts as enabled.
static std::uint32_t KovlibWcmdIsEnabled(std::uint32_t window, std::uint32_t id)
{
    kov::shell::Engine* engine = kov::shell::Engine::Running();
    if (engine == nullptr) {
        return 1;
    }
    return kov::shell::WindowCommandEnabled(engine->Runtime(), static_cast<int>(window & 0xFFFF),
                                            static_cast<std::uint16_t>(id))
               ? 1
               : 0;
}

static std::uint32_t KovlibEncryptStr(TextString* text, const TextString* key)
{
    if (text == nullptr || key == nullptr) {
        return 0;
    }
    kov::shell::EncryptStr(*text, *key);
    return 1;
}

static std::uint32_t KovlibDecypherStr(TextString* text, const TextString* key)
{
    if (text == nullptr || key == nullptr) {
        return 0;
    }
    kov::shell::DecypherStr(*text, *key);
    return 1;
}

// Keeps the recovery files of the changed buffers past the clean end that follows, so that
// they come back at the next start; 1 when they were all written.
static std::uint32_t KovlibKeepUnsaved()
{
    return kov::shell::Recovery().KeepForNextStart() ? 1 : 0;
}

} // extern "C"

namespace kov::shell {
namespace {

struct EngineExport
{
    std::string_view name;
    void* function;
};

// Function pointers are held as object pointers, as the library loaders hand them out.
template <typename Function> void* Address(Function* function)
{
    return reinterpret_cast<void*>(function);
}

const EngineExport kExports[] = {
    {"KOV_GETHINSTANCE", Address(&KovlibGetInstance)},
    {"KOV_GETFRAMEHANDLE", Address(&KovlibGetFrameHandle)},
    {"KOV_REGISTERDLL", Address(&KovlibRegisterDll)},
    {"BUFFERLOADFILE", Address(&KovlibBufferLoadFile)},
    {"BUFFERERASENORESET", Address(&KovlibBufferEraseNoReset)},
    {"WCMDISENABLED", Address(&KovlibWcmdIsEnabled)},
    {"ENCRYPTSTR", Address(&KovlibEncryptStr)},
    {"DECYPHERSTR", Address(&KovlibDecypherStr)},
    {"KOV_KEEPUNSAVED", Address(&KovlibKeepUnsaved)},
};

} // namespace

void* FindEngineExport(const std::string& name)
{
    for (const EngineExport& e : kExports) {
        if (e.name == name) {
            return e.function;
        }
    }
    return nullptr;
}

void RegisterEngineExports(runtime::DllRegistry& registry)
{
    registry.AddBuiltIn(kEngineModuleName, kEngineModuleHandle, &FindEngineExport);
}

} // namespace kov::shell
