// The runtime's small units: the 48-bit real, the address space, the value stack, globals and
// parameter parsing.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/runtime/globals.h"
#include "engine/runtime/real48.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/value_stack.h"

namespace kov::runtime {
namespace {

// A real is six bytes. The checks read byte 0 as the exponent and the top bit of byte 5 as the
// sign, so reordering the bytes breaks the literals below.
TEST(Real48Test, ConvertsExactlyAndRoundsToNearest)
{
    for (const double d : {1.0, -1.0, 0.5, 3.25, 1e-30, -123456789.0, 2147483647.0, 1e37}) {
        Real48 r{};
        ASSERT_TRUE(RealFromDouble(d, r)) << d;
        const double back = RealToDouble(r);
        EXPECT_NEAR(back, d, std::fabs(d) * 1e-11) << d;
        Real48 again{};
        ASSERT_TRUE(RealFromDouble(back, again));
        // The first conversion may round d, so it is compared with a tolerance, but back is
        // already a 48-bit value and must give identical bytes.
        EXPECT_EQ(again, r) << d; // every 48-bit real is exact as a double
    }
    Real48 one{};
    ASSERT_TRUE(RealFromDouble(1.0, one));
    // An exponent byte of 129 stands for 2^0, and the mantissa's leading 1 is not stored. So 1.0
    // has no other bits set, and -2.0 is 130 plus the sign bit 0x80.
    EXPECT_EQ(one, (Real48{129, 0, 0, 0, 0, 0}));
    Real48 minusTwo{};
    ASSERT_TRUE(RealFromDouble(-2.0, minusTwo));
    EXPECT_EQ(minusTwo, (Real48{130, 0, 0, 0, 0, 0x80}));
    Real48 tiny{};
    // Too small a value is not an error: the conversion succeeds and yields exponent byte 0, which
    // means zero. Too large a value and NaN are refused instead.
    ASSERT_TRUE(RealFromDouble(1e-60, tiny));
    EXPECT_EQ(tiny[0], 0);
    Real48 big{};
    EXPECT_FALSE(RealFromDouble(1e60, big));
    EXPECT_FALSE(RealFromDouble(NAN, big));
}

TEST(Real48Test, IntRoundsHalvesAwayFromZero)
{
    struct Case
    {
        double value;
        bool ok;
        std::int32_t result;
    };
    // Rounding comes before the range check. 2147483647.5 fits the 48-bit mantissa exactly, rounds
    // up to 2147483648 and therefore fails, while -2147483648 is still accepted.
    for (const Case c : {Case{2.5, true, 3},
                         {-2.5, true, -3},
                         {2.4999, true, 2},
                         {2147483647.0, true, 2147483647},
                         {-2147483648.0, true, INT32_MIN},
                         {3e9, false, 0},
                         {2147483647.5, false, 0}}) {
        Real48 r{};
        ASSERT_TRUE(RealFromDouble(c.value, r));
        std::int32_t i = 0;
        EXPECT_EQ(RealToInt(r, i), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(i, c.result) << c.value;
        }
    }
}

TEST(Real48Test, RvalReadsBackWhatRstrWrites)
{
    for (const double d : {0.0, 1.5, -2.75, 123456.125, 1e-20, 3.5e30, -1e38}) {
        Real48 r{};
        ASSERT_TRUE(RealFromDouble(d, r));
        // Width is a minimum, not a limit: 3.5e30 with three decimals needs far more than 12
        // columns, and cutting it would spoil the value read back.
        for (const auto& [width, decimals] : {std::pair{0, -1}, {20, -1}, {12, 3}}) {
            const std::string text = RealToText(r, width, decimals);
            Real48 back{};
            ASSERT_EQ(RealFromText(text, back), 0) << text;
            // Fixed decimals lose small values altogether, 1e-20 being written as zero, so those
            // rows get an absolute allowance of 1e-3 on top of the relative one.
            EXPECT_NEAR(RealToDouble(back), d, std::fabs(d) * 1e-9 + (decimals >= 0 ? 1e-3 : 0))
                << text;
        }
    }
    Real48 r{};
    // The result is 0 on success, otherwise the 1-based position of the trouble. "1e" gives 3, one
    // past its end, and the well-formed but too large "1e999" gives 1.
    EXPECT_EQ(RealFromText("12a", r), 3);
    EXPECT_EQ(RealFromText("", r), 1);
    EXPECT_EQ(RealFromText("1e", r), 3);
    EXPECT_EQ(RealFromText("1e999", r), 1);
}

TEST(AddressSpaceTest, AccessStaysInsideRegisteredBlocks)
{
    AddressSpace space;
    std::uint8_t a[16] = {};
    std::uint8_t b[4] = {};
    const FarAddress fa = space.Register(a, sizeof a, RegionKind::Raw);
    const FarAddress fb = space.Register(b, sizeof b, RegionKind::LongString);
    ASSERT_NE(fa, 0u);
    // Offset 15 is the last byte of the 16-byte block, so one byte resolves there but two would
    // cross the end and give null.
    EXPECT_EQ(space.Resolve(fa + 15, 1), a + 15);
    EXPECT_EQ(space.Resolve(fa + 15, 2), nullptr);
    EXPECT_EQ(space.Resolve(fa + 16, 1), nullptr);
    // FindStart also compares the kind of the block, so a string address cannot be used as raw
    // memory.
    EXPECT_NE(space.FindStart(fb, RegionKind::LongString), nullptr);
    EXPECT_EQ(space.FindStart(fb, RegionKind::Raw), nullptr);
    EXPECT_EQ(space.Resolve(0, 1), nullptr);
    space.Unregister(fa);
    EXPECT_EQ(space.Resolve(fa, 1), nullptr);
    // Where addresses are not real pointers, each block starts at offset 0 and a size above
    // kMaxRegion is refused with address 0.
    if (!AddressSpace::kRealPointers) {
        EXPECT_EQ(OffsetOf(fb), 0);
        EXPECT_EQ(space.Register(a, AddressSpace::kMaxRegion + 1, RegionKind::Raw), 0u);
    }
}

// Keeps just the latest deferred code, so a check has to follow directly on the operation that is
// expected to fail.
class Faults : public StackFaultSink
{
public:
    void DeferError(std::uint8_t code) override { deferred = code; }
    void NoStackMemory() override { ++noMemory; }
    int deferred = 0;
    int noMemory = 0;
};

TEST(ValueStackTest, GrowsPopsByTagAndReportsUnderflow)
{
    AddressSpace space;
    Faults faults;
    ValueStack stack(space, faults);
    for (int i = 0; i < 3000; ++i) {
        stack.PushInt(i);
    }
    EXPECT_GE(stack.Capacity(), 12000u);
    EXPECT_EQ(stack.PopInt(), 2999);
    stack.CutTo(0);
    auto s = NewTextString(10);
    s->Assign("referenced");
    // The stack entry holds an address and not the text, so s must stay alive and registered until
    // the entry is popped.
    const FarAddress fs = space.Register(s.get(), BlockSize(*s), RegionKind::LongString);
    stack.PushString("by value");
    stack.PushStringRef(fs, kTagLongString);
    stack.PushStringRef(0, kTagLongString);
    stack.PushStringRef(0x7FFF0000, kTagLiteral); // not registered: reads as empty
    EXPECT_EQ(stack.PopString(), "");
    EXPECT_EQ(stack.PopString(), "");
    // The limit of 4 shortens the result only. The whole entry leaves the stack, as the next pop
    // shows by returning "by value".
    EXPECT_EQ(stack.PopString(4), "refe");
    EXPECT_EQ(stack.PopString(), "by value");
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(faults.deferred, 0);
    EXPECT_EQ(stack.PopInt(), 0);
    EXPECT_EQ(faults.deferred, kUnderflowBuiltinInt);
    stack.PushInt(0x00FF0000); // a value entry whose length runs past the bottom
    EXPECT_EQ(stack.PopString(), "");
    EXPECT_EQ(faults.deferred, kUnderflowString);
    // The stack is addressed by 16 bits: it stops growing and drops the push.
    for (int i = 0; i < 40; ++i) {
        // Forty pushes of 2048 characters come to 81920 bytes, more than the 65536 that 16 bits
        // can address, so some must be dropped.
        stack.PushString(std::string(2048, 'x'));
    }
    EXPECT_GT(faults.noMemory, 0);
    EXPECT_LE(stack.Capacity(), ValueStack::kMaxCapacity);
}

TEST(GlobalStoreTest, TypesNamesAndHiding)
{
    AddressSpace space;
    GlobalStore g(space);
    g.SetInt("X", 5);
    EXPECT_EQ(g.Find("x", GlobalType::Int).intValue, 5);
    // INT and STR globals have separate name spaces, so both records called X exist side by side.
    g.SetStr("X", "a");
    EXPECT_EQ(g.Find("X", GlobalType::Str).strValue->View(), "a");
    EXPECT_EQ(g.Find("X", GlobalType::Int).intValue, 5);
    g.SetInt("ABCDEFGHIJKLMNOPQRSTUVWXY", 7);
    // Names are compared without case and by their first 20 characters: both spellings agree from
    // A to T and differ only after that.
    EXPECT_EQ(g.Find("abcdefghijklmnopqrstZZZ", GlobalType::Int).intValue, 7);
    GlobalType type{};
    int count = 0;
    for (std::string n = g.First(type); !n.empty(); n = g.Next(type)) {
        ++count;
    }
    EXPECT_EQ(count, 3);
    // Storing 0 takes an INT global out of the walk, yet Find still reads it as 0, just like a
    // name that was never set.
    g.SetInt("X", 0);
    EXPECT_EQ(g.Find("X", GlobalType::Int).intValue, 0);
    count = 0;
    for (std::string n = g.First(type); !n.empty(); n = g.Next(type)) {
        ++count;
        EXPECT_FALSE(n == "X" && type == GlobalType::Int);
    }
    EXPECT_EQ(count, 2);
    // CreateStr adds a record even when the name exists, and the newest one hides the older.
    // Storing an empty text removes the newest, which uncovers "first".
    g.CreateStr("H", "first");
    g.CreateStr("H", "second");
    EXPECT_EQ(g.Find("H", GlobalType::Str).strValue->View(), "second");
    g.SetStr("H", "");
    EXPECT_EQ(g.Find("H", GlobalType::Str).strValue->View(), "first");
    EXPECT_EQ(GlobalStore::BucketOf(' '), 0);
    EXPECT_EQ(GlobalStore::BucketOf('!'), 0);
    EXPECT_EQ(GlobalStore::BucketOf('A'), 5);
    EXPECT_EQ(GlobalStore::BucketOf('z'), 9);
    EXPECT_EQ(GlobalStore::BucketOf('~'), 9);
}

// Storing into an existing INT global puts it at the head of its bucket, as a new record would
// be, and a walk that stands on it goes on with the record after it.
TEST(GlobalStoreTest, ReplacedIntGoesToTheHeadOfItsBucket)
{
    AddressSpace space;
    GlobalStore g(space);
    g.SetInt("A1", 1);
    g.SetInt("A2", 2);
    g.SetInt("A3", 3);
    GlobalType type{};
    EXPECT_EQ(g.First(type), "A3");
    // The bucket was A3, A2, A1 and becomes A2, A3, A1. The walk stands on A3, so it goes on to A1
    // and does not meet A2 again.
    g.SetInt("A2", 20); // the walk's next record moves away
    EXPECT_EQ(g.Next(type), "A1");
    EXPECT_EQ(g.Next(type), "");
    g.SetInt("A1", 10);
    std::string order;
    for (std::string n = g.First(type); !n.empty(); n = g.Next(type)) {
        order += n + " ";
    }
    EXPECT_EQ(order, "A1 A2 A3 ");
    EXPECT_EQ(g.Find("a1", GlobalType::Int).intValue, 10);
    EXPECT_EQ(g.Find("A2", GlobalType::Int).intValue, 20);
}

TEST(ParseTest, ParametersByKey)
{
    // A single slash ends a value and a doubled one stands for a slash inside it, so A//B is read
    // as A/B and /X=2 is left out.
    EXPECT_EQ(ParseStr("/FN=", "/P=1/FN=A//B/X=2"), "A/B");
    EXPECT_EQ(ParseStr("/FN=", "/P=1"), "");
    // A slash that is the last character of the text belongs to the value.
    EXPECT_EQ(ParseStr("/X=", "/X=ab/"), "ab/");
    // Keys are case-sensitive: /x=1 is passed over and the value comes from /X=2.
    EXPECT_EQ(ParseStr("/X=", "/x=1/X=2"), "2");
    // Digits are read up to the first other character. A missing key gives 0, which a caller
    // cannot tell from a stored 0.
    EXPECT_EQ(ParseInt("/N=", "/N=-12x"), -12);
    EXPECT_EQ(ParseInt("/N=", "/M=3"), 0);
    EXPECT_EQ(ParseInt("/N=", "/N=40000"), 40000);
    EXPECT_EQ(ParseInt("/N=", "/N=2147483647"), 2147483647);
}

} // namespace
} // namespace kov::runtime
