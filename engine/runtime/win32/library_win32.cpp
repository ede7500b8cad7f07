// Library loading with LoadLibrary and calls through a thunk that restores the stack pointer,
// so that callee-cleanup (stdcall) and caller-cleanup (cdecl) functions are both called safely.
#include <windows.h>

#include "engine/runtime/library_calls.h"

namespace kov::runtime {

std::string LibraryFileName(const std::string& name)
{
    return name + ".DLL";
}

void* OpenLibrary(const std::string& fileName)
{
    return reinterpret_cast<void*>(LoadLibraryA(fileName.c_str()));
}

void* FindExport(void* library, std::uint16_t ordinal, const std::string& name)
{
    const char* which = ordinal == 65535 ? name.c_str() : MAKEINTRESOURCEA(ordinal);
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), which));
}

void CloseLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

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

} // namespace kov::runtime
