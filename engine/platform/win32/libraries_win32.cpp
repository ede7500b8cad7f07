// Library loading with LoadLibrary for the DLL registry, and calls through a thunk that restores
// the stack pointer, so that callee-cleanup (stdcall) and caller-cleanup (cdecl) functions are both
// called safely.
#include <windows.h>

#include "engine/platform/libraries.h"

namespace kov::platform {

namespace {

// The failure codes of loading that callers of the registry see, from the system's error.
ModuleHandle FailureCode(DWORD error)
{
    switch (error) {
    case ERROR_PATH_NOT_FOUND:
        return 3;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return 5;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return 8;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_INVALID_DLL:
        return 11;
    case ERROR_DLL_INIT_FAILED:
        return 20;
    default:
        return 2; // not found, or a module it needs is not found
    }
}

// The application's folder, System32 and added folders (LOAD_LIBRARY_SEARCH_DEFAULT_DIRS).
constexpr DWORD kSearchDefaultDirs = 0x00001000;

// A call through a thunk that restores the stack pointer.
std::uint32_t CallFunction(void* function, const std::vector<CallArgument>& args)
{
    const std::size_t n = args.size();
    std::vector<std::uint32_t> words(n);
    for (std::size_t i = 0; i < n; ++i) {
        words[i] =
            args[i].isPointer
                ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(args[i].pointer))
                : args[i].value;
    }
    std::uint32_t result = 0;
    const std::uint32_t* data = words.data();
    std::uint32_t count = static_cast<std::uint32_t>(n);
    // Push the arguments last first, call, then put the stack pointer back where it was whatever
    // the callee popped.
    __asm__ __volatile__("movl %%esp, %%edi\n\t"
                         "movl %[count], %%ecx\n\t"
                         "1:\n\t"
                         "testl %%ecx, %%ecx\n\t"
                         "jz 2f\n\t"
                         "pushl -4(%[data],%%ecx,4)\n\t"
                         "decl %%ecx\n\t"
                         "jmp 1b\n\t"
                         "2:\n\t"
                         "call *%[fn]\n\t"
                         "movl %%edi, %%esp\n\t"
                         : "=a"(result)
                         : [count] "r"(count), [data] "r"(data), [fn] "r"(function)
                         : "ecx", "edx", "edi", "memory", "cc");
    return result;
}

class Win32Loader final : public LibraryLoader
{
public:
    std::string FileName(std::string_view name) override { return std::string(name) + ".DLL"; }

    ModuleHandle Load(const std::string& fileName) override
    {
        // No system error box for a missing or broken library: the caller gets the code.
        const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        // A bare name is looked for beside the program and in the system's folders, never in
        // the current directory; a name with a folder is that file.
        const bool bare = fileName.find_first_of("\\/:") == std::string::npos;
        HMODULE module = bare ? LoadLibraryExA(fileName.c_str(), nullptr, kSearchDefaultDirs)
                              : LoadLibraryA(fileName.c_str());
        const DWORD error = module == nullptr ? GetLastError() : 0;
        SetErrorMode(mode);
        return module != nullptr ? reinterpret_cast<ModuleHandle>(module) : FailureCode(error);
    }

    ModuleHandle FindLoaded(std::string_view name) override
    {
        return reinterpret_cast<ModuleHandle>(GetModuleHandleA(std::string(name).c_str()));
    }

    void Free(ModuleHandle module) override { FreeLibrary(reinterpret_cast<HMODULE>(module)); }

    void* FindExport(ModuleHandle module, std::uint16_t ordinal, const std::string& name) override
    {
        const char* which = ordinal == 65535 ? name.c_str() : MAKEINTRESOURCEA(ordinal);
        return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), which));
    }

    std::uint32_t Call(void* function, const std::vector<CallArgument>& args) override
    {
        return CallFunction(function, args);
    }
};

} // namespace

LibraryLoader& NativeLibraries()
{
    static Win32Loader loader;
    return loader;
}

} // namespace kov::platform
