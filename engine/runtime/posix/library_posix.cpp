// Library loading with dlopen and calls through libffi.
#include <dlfcn.h>
#include <ffi.h>

#include "common/file_system.h"
#include "engine/runtime/library_calls.h"

namespace kov::runtime {

// Wraps dlopen, dlsym and dlclose behind opaque handles and calls functions through libffi, with
// an argument list known only at run time. A handle from OpenLibrary feeds FindExport, whose
// result goes to CallFunction and must not be called once CloseLibrary has unloaded the library.
std::string LibraryFileName(const std::string& name)
{
    return name + ".so";
}

void* OpenLibrary(const std::string& fileName)
{
    const std::string path = ResolveExistingPath(fileName);
    // A bare name is looked for in the current directory first, then the loader's path.
    void* handle = nullptr;
    // The prefix is needed because dlopen does not search the current directory for a name without
    // a slash.
    if (path.find('/') == std::string::npos) {
        handle = dlopen(("./" + path).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return handle;
}

void* FindExport(void* library, std::uint16_t ordinal, const std::string& name)
{
    if (ordinal != 65535) {
        return nullptr; // shared objects export by name only
    }
    return dlsym(library, name.c_str());
}

void CloseLibrary(void* library)
{
    dlclose(library);
}

std::uint32_t CallFunction(void* function, const std::vector<CallArgument>& args)
{
    std::vector<ffi_type*> types(args.size());
    std::vector<void*> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].isPointer) {
            types[i] = &ffi_type_pointer;
            // libffi takes the address of each argument, so these pointers reach into args, which
            // must stay in place until ffi_call returns.
            values[i] = const_cast<void**>(&args[i].pointer);
        } else {
            types[i] = &ffi_type_uint32;
            values[i] = const_cast<std::uint32_t*>(&args[i].value);
        }
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(args.size()), &ffi_type_uint64,
                     types.data()) != FFI_OK) {
        return 0;
    }
    // The call is described as returning 64 bits, so the buffer must be that wide; the caller gets
    // the low 32.
    std::uint64_t result = 0;
    ffi_call(&cif, reinterpret_cast<void (*)()>(function), &result, values.data());
    return static_cast<std::uint32_t>(result);
}

} // namespace kov::runtime
