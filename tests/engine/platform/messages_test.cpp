// The macro error box through the platform's message service: questions are asked with Yes and
// No and answered by the service; plain error boxes are shown as warnings.
#include <gtest/gtest.h>

#include "engine/platform/headless/headless_platform.h"
#include "engine/runtime/runtime_host.h"

namespace kov {
namespace {

using platform::headless::MessageRecord;

class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { platform.Install(); }
    void TearDown() override { platform::Install({}); }
    platform::headless::HeadlessPlatform platform;
};

TEST_F(MessagesTest, ErrorBoxAsksTheServiceOnlyForAQuestion)
{
    struct Case
    {
        bool question;
        bool answer;
        MessageRecord::Kind shown;
        bool result;
    };
    const Case cases[] = {
        {true, true, MessageRecord::Kind::Question, true},
        {true, false, MessageRecord::Kind::Question, false},
        {false, true, MessageRecord::Kind::Warning, false},
        {false, false, MessageRecord::Kind::Warning, false},
    };
    runtime::RuntimeHost& host = runtime::DefaultHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.question) + " " + std::to_string(c.answer));
        platform.messages.records.clear();
        platform.messages.questionAnswer = c.answer;
        EXPECT_EQ(host.MacroErrorBox("MACRO ERROR #1000", "T   PC = 9", c.question), c.result);
        ASSERT_EQ(platform.messages.records.size(), 1u);
        EXPECT_EQ(platform.messages.records[0].kind, c.shown);
        EXPECT_EQ(platform.messages.records[0].title, "MACRO ERROR #1000");
        EXPECT_EQ(platform.messages.records[0].text, "T   PC = 9");
    }
}

// A message service that does not ask answers Yes after showing the text as a warning.
TEST_F(MessagesTest, ServiceWithoutQuestionsAnswersYes)
{
    class Plain final : public platform::MessageService
    {
    public:
        void Beep() override {}
        void ShowFatalBox(std::string_view, std::string_view) override {}
        void ShowWarning(std::string_view title, std::string_view) override { shown = title; }
        void ShowStatus(std::string_view) override {}
        [[noreturn]] void Halt(int) override { std::abort(); }
        std::string shown;
    } plain;
    platform::Platform record;
    record.messages = &plain;
    platform::Install(record);
    EXPECT_TRUE(runtime::DefaultHost().MacroErrorBox("Q", "text", true));
    EXPECT_EQ(plain.shown, "Q");
}

} // namespace
} // namespace kov
