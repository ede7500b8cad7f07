// The page-28 spelling built-ins over the engine's dictionary slots.
#include "engine/shell/builtins/shell_families.h"
#include "engine/shell/dictionary.h"

namespace kov::shell {
namespace {

using runtime::PopArg;
using runtime::PushInt;
using runtime::Run;

// SPELL_OPEN_DIC(file name, slot, use index, block size).
void BuiltinSpellOpenDic(Run& run)
{
    // Arguments come off the stack last first, so the pops must run in the reverse of the call's
    // order.
    const std::int32_t blockSize = PopArg(run);
    const std::int32_t useIndex = PopArg(run);
    const std::int32_t slot = PopArg(run);
    const std::string name = run.rt.stack.PopString(255);
    // Tested once after all the pops: when the runtime has stopped, the popped values are not used
    // and no result is pushed.
    if (!run.rt.stop) {
        PushInt(run, EngineDictionaries().OpenDic(name, slot, useIndex, blockSize));
    }
}

// SPELL_CLOSE_DIC(slot).
void BuiltinSpellCloseDic(Run& run)
{
    const std::int32_t slot = PopArg(run);
    if (!run.rt.stop) {
        PushInt(run, EngineDictionaries().CloseDic(slot));
    }
}

// SPELL_LOOKUP_WORD(word, slot).
void BuiltinSpellLookupWord(Run& run)
{
    const std::int32_t slot = PopArg(run);
    const std::string word = run.rt.stack.PopString(255);
    if (!run.rt.stop) {
        PushInt(run, EngineDictionaries().LookupWord(word, slot));
    }
}

// SPELL_NEXT_MATCH(word, slot): the next similar word; its score goes to RETURN_INT.
void BuiltinSpellNextMatch(Run& run)
{
    const std::int32_t slot = PopArg(run);
    const std::string word = run.rt.stack.PopString(255);
    if (run.rt.stop) {
        return;
    }
    // Word and score come from a single call, so they belong together; the word is the stack
    // result and the score travels beside it. A stopped runtime leaves returnInt untouched.
    const SpellMatch match = EngineDictionaries().NextMatch(word, slot);
    run.rt.returnInt = match.score;
    run.rt.stack.PushString(match.word);
}

// SPELL_NEXT_WORD(slot).
void BuiltinSpellNextWord(Run& run)
{
    const std::int32_t slot = PopArg(run);
    if (!run.rt.stop) {
        run.rt.stack.PushString(EngineDictionaries().NextWord(slot));
    }
}

} // namespace

// The handlers are local to this unit, so macros reach them only through these names. Each
// handler's pops must match the arguments its name is called with.
void RegisterSpellBuiltins()
{
    Bind("SPELL_OPEN_DIC", &BuiltinSpellOpenDic);
    Bind("SPELL_CLOSE_DIC", &BuiltinSpellCloseDic);
    Bind("SPELL_LOOKUP_WORD", &BuiltinSpellLookupWord);
    Bind("SPELL_NEXT_MATCH", &BuiltinSpellNextMatch);
    Bind("SPELL_NEXT_WORD", &BuiltinSpellNextWord);
}

} // namespace kov::shell
