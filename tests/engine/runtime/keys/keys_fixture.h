// The fixture of the key tests: the engine fixture with fresh key state, a window on screen (so
// that typing reaches it), a scripted message queue and the editor commands recorded instead of
// carried out.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/keys/key_dispatch.h"
#include "engine/runtime/keys/key_script.h"
#include "engine/text/line_store.h"
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {

inline std::vector<int>* commandsRun = nullptr;

inline void RecordCommand(int command)
{
    if (commandsRun != nullptr) {
        commandsRun->push_back(command);
    }
}

class KeysTest : public EngineTest
{
protected:
    KeysTest()
    {
        ResetValues();
        keys::ResetKeys();
        keys::SetKeyInput(&input);
        text::Window(1)->shown = 1;
        savedCommand = Services().executeCommand;
        Services().executeCommand = &RecordCommand;
        commandsRun = &commands;
    }
    ~KeysTest() override
    {
        Services().executeCommand = savedCommand;
        commandsRun = nullptr;
        keys::SetKeyInput(nullptr);
        keys::ResetKeys();
    }

    std::string RunStr(const std::string& source)
    {
        RunSource(source);
        EXPECT_EQ(Boxes(), "") << source;
        return rt.stack.Empty() ? "<nothing>" : PopString();
    }

    void Script(const std::string& text)
    {
        std::vector<keys::KeyMessage> messages;
        std::string error;
        ASSERT_TRUE(keys::ParseKeyScript(text, messages, error)) << error;
        input.Append(messages);
    }

    std::string Line(int n) { return text::GetLineText(text::LineNumber(n), 1); }

    keys::ScriptedKeyInput input;
    std::vector<int> commands;
    void (*savedCommand)(int) = nullptr;
};

} // namespace kov::runtime::testing
