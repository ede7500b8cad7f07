// The built-ins of numbered marks, the mark stack, mark records and block extension.
#include "engine/editing/blocks.h"
#include "engine/editing/marks.h"
#include "engine/runtime/builtin_args.h"
#include "engine/runtime/windows/window_families.h"

namespace kov::runtime::windows {

namespace {

// Position 2 of entry n is numbered mark n.
constexpr int kNumberedMark = 2;

void BuiltinSetMark(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (!run.rt.stop) {
        text::SetMark(n, kNumberedMark);
    }
}
void BuiltinGetMark(Run& run)
{
    const std::int32_t n = PopArg(run);
    if (!run.rt.stop) {
        text::GetMark(n, kNumberedMark);
    }
}
void BuiltinPopMark(Run&)
{
    text::PopMark();
}

// SET_MARK_RECORD(entry, position, line, column, row, left offset).
void BuiltinSetMarkRecord(Run& run)
{
    const auto [entry, position, line, column, row, leftOffset] =
        PopArgs<IntArg, IntArg, IntArg, IntArg, IntArg, IntArg>(run);
    if (!run.rt.stop) {
        text::SetMarkRecord(entry, position, line, column, row, leftOffset);
    }
}

// GET_MARK_RECORD(entry, position, var line, var column, var row, var left offset); a slot
// outside 1..10 / 1..3 reads as zeros.
void BuiltinGetMarkRecord(Run& run)
{
    const auto [entry, position, lineSlot, columnSlot, rowSlot, leftOffsetSlot] =
        PopArgs<IntArg, IntArg, IntArg, IntArg, IntArg, IntArg>(run);
    if (run.rt.stop) {
        return;
    }
    const text::MarkRecord m = text::GetMarkRecord(entry, position);
    const std::int32_t values[] = {m.line, m.column, m.row, m.leftOffset};
    const std::int32_t slots[] = {lineSlot, columnSlot, rowSlot, leftOffsetSlot};
    for (int i = 0; i < 4; ++i) {
        std::int32_t* target = IntSlot(run, static_cast<unsigned>(slots[i]));
        if (target == nullptr) {
            return;
        }
        *target = values[i];
    }
}

// BLOCK_EXTEND: the end of the marked block nearer the cursor moves to the cursor.
void BuiltinBlockExtend(Run&)
{
    text::ExtendBlockToCursor();
}

const BuiltinEntry kMarkBuiltins[] = {
    {"SET_MARK", &BuiltinSetMark},
    {"GET_MARK", &BuiltinGetMark},
    {"POP_MARK", &BuiltinPopMark},
    {"SET_MARK_RECORD", &BuiltinSetMarkRecord},
    {"GET_MARK_RECORD", &BuiltinGetMarkRecord},
    {"BLOCK_EXTEND", &BuiltinBlockExtend},
};

} // namespace

void RegisterMarkFamily()
{
    Bind(kMarkBuiltins);
}

} // namespace kov::runtime::windows
