// Library loading with dlopen for the DLL registry, and calls through libffi.
#include <dlfcn.h>
#include <ffi.h>
#include <unistd.h>

#include "common/file_system.h"
#include "engine/platform/libraries.h"

namespace kov::platform {

namespace {

// A call through libffi with each argument as a 32-bit value or a pointer.
std::uint32_t CallFunction(void* function, const std::vector<CallArgument>& args)
{
    std::vector<ffi_type*> types(args.size());
    std::vector<void*> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].isPointer) {
            types[i] = &ffi_type_pointer;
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
    std::uint64_t result = 0;
    ffi_call(&cif, reinterpret_cast<void (*)()>(function), &result, values.data());
    return static_cast<std::uint32_t>(result);
}

// Shared objects found by dlopen: a bare name is looked for in the engine's own directory, then
// on the system's library path, never in the current directory (a file there must not stand in
// for a library a macro imports). Names match files case-insensitively, as module names are
// upper-cased by macros.
class PosixLoader final : public LibraryLoader
{
public:
    std::string FileName(std::string_view name) override { return std::string(name) + ".so"; }

    ModuleHandle Load(const std::string& fileName) override
    {
        const std::string path = Locate(fileName);
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            return reinterpret_cast<ModuleHandle>(handle);
        }
        // The failure codes of loading: a file that is there but does not load is not a valid
        // library.
        return path.find('/') != std::string::npos && access(path.c_str(), F_OK) == 0 ? 11 : 2;
    }

    ModuleHandle FindLoaded(std::string_view name) override
    {
        // RTLD_NOLOAD counts the module once more when it is loaded; that count is given back
        // at once, so the handle stays valid exactly as long as the module's other users keep it.
        void* handle = dlopen(Locate(FileName(name)).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) {
            return 0;
        }
        dlclose(handle);
        return reinterpret_cast<ModuleHandle>(handle);
    }

    void Free(ModuleHandle module) override { dlclose(reinterpret_cast<void*>(module)); }

    void* FindExport(ModuleHandle module, std::uint16_t ordinal, const std::string& name) override
    {
        if (ordinal != 65535) {
            return nullptr; // shared objects export by name only
        }
        return dlsym(reinterpret_cast<void*>(module), name.c_str());
    }

    std::uint32_t Call(void* function, const std::vector<CallArgument>& args) override
    {
        return CallFunction(function, args);
    }

private:
    // The name to hand to dlopen: a name with a directory as written (matched ignoring case);
    // a bare name in the engine's own directory when it is there, else as it is, for the
    // system's search.
    static std::string Locate(const std::string& fileName)
    {
        if (fileName.find('/') != std::string::npos) {
            return ResolveExistingPath(fileName);
        }
        const std::string own = ResolveExistingPath(OwnDirectory() + fileName);
        return FileExists(own) == 1 ? own : fileName;
    }

    // The directory of the module holding the engine, with a trailing separator.
    static std::string OwnDirectory()
    {
        Dl_info info{};
        std::string path;
        if (dladdr(reinterpret_cast<void*>(&NativeLibraries), &info) != 0 &&
            info.dli_fname != nullptr) {
            path = info.dli_fname;
        }
        // The main program may be named relative to where it was started: the system knows
        // its full name.
        if (path.empty() || path[0] != '/') {
            char buffer[4096];
            const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
            path.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        const std::size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
};

} // namespace

LibraryLoader& NativeLibraries()
{
    static PosixLoader loader;
    return loader;
}

} // namespace kov::platform
