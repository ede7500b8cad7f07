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
inline std::vector<int>* hookCalls = nullptr;

// The frame of the keys' tests: restoring a minimised window is recorded.
class RestoringFrame final : public platform::FrameWindow
{
public:
    void RestoreDocumentWindow(int window) override
    {
        if (hookCalls != nullptr) {
            hookCalls->push_back(-window);
        }
    }
};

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
        platform::Platform record = platform::Current();
        record.keyInput = &input;
        record.frame = &frame;
        platform::Install(record);
        text::Window(1)->shown = 1;
        savedCommand = Calls().executeCommand;
        Calls().executeCommand = &RecordCommand;
        commandsRun = &commands;
    }
    ~KeysTest() override
    {
        Calls().executeCommand = savedCommand;
        commandsRun = nullptr;
        platform::Platform record = platform::Current();
        record.keyInput = nullptr;
        record.frame = nullptr;
        platform::Install(record);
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
    RestoringFrame frame;
    std::vector<int> commands;
    void (*savedCommand)(int) = nullptr;
};

} // namespace kov::runtime::testing
