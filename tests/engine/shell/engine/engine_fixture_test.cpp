// The shared engine fixture: compiled macros run over a text store with one current window.
#include "tests/engine/engine_fixture.h"

namespace kov::runtime::testing {
namespace {

using EngineFixtureTest = EngineTest;

TEST_F(EngineFixtureTest, MacrosRunOverOneCurrentWindow)
{
    EXPECT_EQ(text::Windows().count, 1);
    EXPECT_EQ(text::Windows().currentNumber, 1);
    EXPECT_EQ(RunInt("INT T() { return(6 * 7); }"), 42);
    EXPECT_TRUE(host.captions.empty());
}

} // namespace
} // namespace kov::runtime::testing
