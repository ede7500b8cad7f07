// The fault seam of the raw file layer: a hook that tests set to make calls fail or come short.
#include <utility>

#include "common/buffered_file.h"
#include "common/platform_internal.h"

namespace kov {

namespace {

// Keeps one hook for the whole process, which DosCheckFault consults on behalf of the raw calls.
// Setting a hook replaces the one before it, so only the latest counting helper is in force.
DosFaultHook& Hook()
{
    static DosFaultHook hook;
    return hook;
}

} // namespace

void DosSetFaultHook(DosFaultHook hook)
{
    Hook() = std::move(hook);
}

void DosClearFaults()
{
    Hook() = nullptr;
}

void DosFailNthWrite(int nth, int error)
{
    DosFailNthOperation(DosOperation::Write, nth, error);
}

void DosFailNthOperation(DosOperation operation, int nth, int error)
{
    int remaining = nth;
    DosSetFaultHook(
        [operation, remaining, error](DosOperation op, DosHandle, std::uint32_t&) mutable {
            // Other operations leave the countdown alone. With nth 2 the first match lowers it to
            // 1 and the second to 0, which fails; later matches run, since 0 is not lowered again.
            if (op == operation && remaining > 0 && --remaining == 0) {
                return error;
            }
            return 0;
        });
}

void DosShortNthWrite(int nth, std::uint32_t bytes)
{
    int remaining = nth;
    DosSetFaultHook(
        [remaining, bytes](DosOperation operation, DosHandle, std::uint32_t& count) mutable {
            // The nth write uses up the countdown even when bytes is not below its count, and then
            // keeps its full count.
            if (operation == DosOperation::Write && remaining > 0 && --remaining == 0 &&
                bytes < count) {
                count = bytes;
            }
            return 0;
        });
}

namespace detail {

int DosCheckFault(DosOperation operation, DosHandle handle, std::uint32_t& count)
{
    const DosFaultHook& hook = Hook();
    return hook ? hook(operation, handle, count) : 0;
}

} // namespace detail

} // namespace kov
