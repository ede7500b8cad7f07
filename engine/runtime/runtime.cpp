// Construction of the runtime's engine-wide state.
#include "engine/runtime/runtime.h"

#include "engine/runtime/interpreter.h"
#include "engine/runtime/library_calls.h"

namespace kov::runtime {

// Sets up and tears down the engine-wide state: the shared strings, the debug block and the
// library calls. Each block is created before its address is registered, since registration needs
// its pointer and size. A null host selects the default one.
Runtime::Runtime(RuntimeHost* host)
    : stack(addresses, *this), macros(addresses), globals(addresses), values(Values()),
      host_(host != nullptr ? host : &DefaultHost())
{
    regA = NewTextString(kMaxString);
    regB = NewTextString(kMaxString);
    returnStr = NewTextString(kMaxString);
    emptyStr = NewTextString(0);
    regAAddress = addresses.Register(regA.get(), BlockSize(*regA), RegionKind::LongString);
    returnStrAddress =
        addresses.Register(returnStr.get(), BlockSize(*returnStr), RegionKind::LongString);
    emptyStrAddress =
        addresses.Register(emptyStr.get(), BlockSize(*emptyStr), RegionKind::LongString);
    debug = new DebugBlock;
    debugAddress = addresses.Register(debug, sizeof(DebugBlock), RegionKind::Raw);
    libraries = new LibraryCalls;
}

Runtime::~Runtime()
{
    delete libraries;
    // The address is withdrawn while the block still exists, so it never refers to freed memory.
    addresses.Unregister(debugAddress);
    delete debug;
    if (libraryHandle != kNoHandle) {
        (void)DosClose(libraryHandle);
    }
}

void Runtime::SetProgramDirectory(std::string directory)
{
    programDir_ = std::move(directory);
}

void Runtime::SetUserDirectory(std::string directory)
{
    userDir_ = std::move(directory);
}

void Runtime::DeferError(std::uint8_t code)
{
    // Nothing is shown here: the code waits in pendingError, while NoStackMemory reports its error
    // at once.
    stop = true;
    pendingError = code;
}

void Runtime::NoStackMemory()
{
    ShowMacroError(*this, 103, 0, "");
}

} // namespace kov::runtime
