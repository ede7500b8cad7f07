// Macro built-ins: running, loading and listing macros, parameters, and global variables.
#include "engine/runtime/dispatch.h"
#include "engine/runtime/macro_loader.h"

namespace kov::runtime {

// Implements the built-ins through which a macro runs and manages other macros, reads its
// parameters and works with global variables. A handler takes its arguments from the value stack,
// last one first, and pushes its result there if it has one. Handlers that run, jump, load, unload
// or store test rt.stop after popping, so that nothing is changed once the run is stopping.
// MacroBuiltins hands out the table that ties the handlers to their names.
Handler NotHandler();

namespace {

// RUN_MACRO(line) / RM(line): run a command line, not keeping results.
void BuiltinRunMacro(Run& run)
{
    const std::string line = run.rt.stack.PopString(254);
    if (!run.rt.stop) {
        RunMacro(run.rt, line, run.debug, false);
    }
}

// RET: return from a local subroutine; an empty value stack is error 2.
void BuiltinRet(Run& run)
{
    // Tested before the pop so that an empty stack is reported as error 2 here. The jump target is
    // whatever integer is on top, so a subroutine must first remove everything it pushed.
    if (run.rt.stack.Empty()) {
        Fail(run, 2);
        return;
    }
    const std::int32_t target = PopInt(run);
    if (!run.rt.stop) {
        TakeJump(run, static_cast<std::uint32_t>(target));
    }
}

// FIRST_RUN: 1 until a run of this macro has completed.
void BuiltinFirstRun(Run& run)
{
    PushInt(run, (run.entry.dir.flags & kFlagHasRun) ? 0 : 1);
}

void BuiltinFirstMacro(Run& run)
{
    run.rt.stack.PushString(run.rt.macros.FirstName());
}
void BuiltinNextMacro(Run& run)
{
    run.rt.stack.PushString(run.rt.macros.NextName());
}

// LOAD_MACRO_FILE(name): callers read ERROR_LEVEL.
void BuiltinLoadMacroFile(Run& run)
{
    const std::string name = run.rt.stack.PopString(80);
    if (!run.rt.stop) {
        (void)LoadMacroFile(run.rt, name);
    }
}

// UNLOAD_MACRO(name).
void BuiltinUnloadMacro(Run& run)
{
    const std::string name = run.rt.stack.PopString(80);
    if (!run.rt.stop) {
        (void)run.rt.macros.Unload(name);
    }
}

// INQ_MACRO(name): -1 when not loaded, else the flags.
void BuiltinInqMacro(Run& run)
{
    const std::string name = run.rt.stack.PopString(40);
    PushInt(run, run.rt.macros.Inquire(name));
}

// MPARM_STR: the run's parameter string (descriptor 0), by reference.
void BuiltinMparmStr(Run& run)
{
    // Pushes the address of the string instead of its characters. When StrSlot gives null, nothing
    // is pushed.
    if (const Descriptor* d = StrSlot(run, 0)) {
        run.rt.stack.PushStringRef(d->address, kTagLongString);
    }
}

// PARAM_STR(n) / PARAM_COUNT: the program's own command-line arguments.
void BuiltinParamStr(Run& run)
{
    const std::int32_t n = PopArg(run);
    const auto args = run.rt.Host().ProgramArguments();
    // Arguments count from 1: n = 1 reads args[0]. Zero, a negative n or one past the count gives
    // an empty string; testing n >= 1 first keeps a negative number out of the unsigned
    // comparison.
    run.rt.stack.PushString(n >= 1 && static_cast<std::size_t>(n) <= args.size()
                                ? std::string_view(args[static_cast<std::size_t>(n - 1)])
                                : std::string_view{});
}
void BuiltinParamCount(Run& run)
{
    PushInt(run, static_cast<std::int32_t>(run.rt.Host().ProgramArguments().size()));
}

// GLOBAL_INT(name), GLOBAL_STR(name) (by reference to the record's string).
void BuiltinGlobalInt(Run& run)
{
    char buffer[kGlobalNameMax];
    // PopString fills the buffer and returns the length, so name is a view of this handler's local
    // memory and is valid only until it returns.
    const std::string_view name(buffer, run.rt.stack.PopString(buffer, kGlobalNameMax));
    PushInt(run, run.rt.globals.Find(name, GlobalType::Int).intValue);
}
void BuiltinGlobalStr(Run& run)
{
    char buffer[kGlobalNameMax];
    const std::string_view name(buffer, run.rt.stack.PopString(buffer, kGlobalNameMax));
    run.rt.stack.PushStringRef(run.rt.globals.Find(name, GlobalType::Str).strAddress,
                               kTagLongString);
}

// SET_GLOBAL_INT(name, value), SET_GLOBAL_STR(name, value), CREATE_GLOBAL_STR(name, value).
void BuiltinSetGlobalInt(Run& run)
{
    // The value is the last argument and so lies on top; popping the name first would swap the
    // two.
    const std::int32_t value = PopArg(run);
    char buffer[kGlobalNameMax];
    const std::string_view name(buffer, run.rt.stack.PopString(buffer, kGlobalNameMax));
    if (!run.rt.stop) {
        run.rt.globals.SetInt(name, value);
    }
}
void BuiltinSetGlobalStr(Run& run)
{
    Runtime& rt = run.rt;
    // The value waits in the runtime's shared register regA while the name is popped, so whatever
    // regA held before is lost, even when the handler then stops without storing.
    rt.stack.PopString(*rt.regA);
    char buffer[kGlobalNameMax];
    const std::string_view name(buffer, rt.stack.PopString(buffer, kGlobalNameMax));
    if (!rt.stop) {
        rt.globals.SetStr(name, rt.regA->View());
    }
}
void BuiltinCreateGlobalStr(Run& run)
{
    Runtime& rt = run.rt;
    rt.stack.PopString(*rt.regA);
    char buffer[kGlobalNameMax];
    const std::string_view name(buffer, rt.stack.PopString(buffer, kGlobalNameMax));
    if (!rt.stop) {
        // The only step that differs from SET_GLOBAL_STR, which calls SetStr with the same
        // arguments.
        rt.globals.CreateStr(name, rt.regA->View());
    }
}

// FIRST_GLOBAL(var type) / NEXT_GLOBAL(var type): the next name; its type into the variable.
void GlobalWalk(Run& run, bool first)
{
    // The argument is the slot number of the macro's INT variable, not its value, so that the type
    // can be written back into it.
    const std::int32_t slot = PopArg(run);
    if (run.rt.stop) {
        return;
    }
    // Without a valid slot the handler ends before the walk moves on, and no name is pushed.
    std::int32_t* target = IntSlot(run, static_cast<unsigned>(slot));
    if (target == nullptr) {
        return;
    }
    GlobalType type = GlobalType::Str;
    // First and Next report the entry's type through the reference. An empty name marks the end of
    // the walk; it is still pushed, but the macro's variable keeps its old value.
    const std::string name = first ? run.rt.globals.First(type) : run.rt.globals.Next(type);
    if (!name.empty()) {
        *target = static_cast<std::int32_t>(type);
    }
    run.rt.stack.PushString(name);
}
void BuiltinFirstGlobal(Run& run)
{
    GlobalWalk(run, true);
}
void BuiltinNextGlobal(Run& run)
{
    GlobalWalk(run, false);
}

// RUN_MACRO and RM share one handler. The entry for NOT stores what NotHandler returns, so that
// function is called while the table is being initialised.
const NamedHandler kBuiltins[] = {
    {"RUN_MACRO", &BuiltinRunMacro},
    {"RM", &BuiltinRunMacro},
    {"RET", &BuiltinRet},
    {"FIRST_RUN", &BuiltinFirstRun},
    {"FIRST_MACRO", &BuiltinFirstMacro},
    {"NEXT_MACRO", &BuiltinNextMacro},
    {"LOAD_MACRO_FILE", &BuiltinLoadMacroFile},
    {"UNLOAD_MACRO", &BuiltinUnloadMacro},
    {"INQ_MACRO", &BuiltinInqMacro},
    {"MPARM_STR", &BuiltinMparmStr},
    {"PARAM_STR", &BuiltinParamStr},
    {"PARAM_COUNT", &BuiltinParamCount},
    {"GLOBAL_INT", &BuiltinGlobalInt},
    {"GLOBAL_STR", &BuiltinGlobalStr},
    {"SET_GLOBAL_INT", &BuiltinSetGlobalInt},
    {"SET_GLOBAL_STR", &BuiltinSetGlobalStr},
    {"CREATE_GLOBAL_STR", &BuiltinCreateGlobalStr},
    {"FIRST_GLOBAL", &BuiltinFirstGlobal},
    {"NEXT_GLOBAL", &BuiltinNextGlobal},
    {"NOT", NotHandler()},
};

} // namespace

std::span<const NamedHandler> MacroBuiltins()
{
    // The span refers to the static table without copying it, so it stays valid for as long as the
    // program runs.
    return kBuiltins;
}

} // namespace kov::runtime
