// Syntax highlighting: the line scanner's colours and end states, definitions kept in virtual
// memory with two working copies, and recolouring after a comment is closed.
#include "display_fixture.h"

#include "engine/display/update_cycle.h"
#include "engine/editing/cursor.h"

#include <array>

namespace kov::display::testing {
namespace {

using text::LineNumber;

// A small C-like language.
HighlightDefinition CLike()
{
    HighlightDefinition d;
    d.caseSensitive = true;
    d.prefix = "#";
    d.triggers = "/\"'#+-*;(){}";
    d.keywords[0] = " int return if ";
    d.keywords[2] = " #include ";
    d.keywordColour = kApplySlot;
    d.symbols = "+-*;(){}";
    d.symbolColour = kApplySlot;
    d.delimiters = "\"'";
    d.escapes = "\\";
    d.stringColour = kApplySlot;
    d.lineComments[0] = {"//", kApplySlot, kAnyColumn};
    d.blockComments[0] = {"/*", "*/", kApplySlot};
    d.blockComments[1] = {"(*", "*)", kApplySlot};
    d.numberCharacters = ".xX";
    d.numberColour = kApplySlot;
    return d;
}

// The slots ScanLine gives each character, one letter per character (base 32).
std::string Slots(const HighlightDefinition& d, std::string_view text, std::uint8_t carried = 0,
                  std::uint8_t* endState = nullptr)
{
    std::array<std::uint8_t, 2048> cells{};
    const std::uint8_t state = ScanLine(d, text, carried, cells.data());
    if (endState)
        *endState = state;
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i)
        s.push_back("0123456789abcdefghijklmnopqrstuv"[AttributeSlot(cells[i])]);
    return s;
}

// Definitions get their element slots when defined; ScanLine sees the stored form.
HighlightDefinition Defined(const HighlightDefinition& d, const char* name = "C")
{
    DefineHighlighting(name, d);
    return *ActiveDefinition();
}

using HighlightTest = DisplayTest;

TEST_F(HighlightTest, ScannerColoursEachElement)
{
    const HighlightDefinition d = Defined(CLike());
    const struct
    {
        const char* text;
        const char* slots;
    } cases[] = {
        {"int x = 42;", "88800000ee9"},
        {"printf(\"a\\\"b\");", "0000009ffffff99"},
        {"x = 0x1F + 1.5;", "0000eeee090eee9"},
        {"return; // done", "88888890aaaaaaa"},
        {"a /* b */ c", "00ccccccc00"},
        {"#include <x>", "888888880000"},
        {"interior pint if", "0000000000000088"}, // keywords inside words stay plain
        {"Int", "000"},                           // case sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(Slots(d, c.text), c.slots) << c.text;
}

TEST_F(HighlightTest, EndStatesCarryBlockCommentsOfBothKinds)
{
    const HighlightDefinition d = Defined(CLike());
    std::uint8_t state = 0;
    EXPECT_EQ(Slots(d, "x /* open", 0, &state), "00ccccccc");
    EXPECT_EQ(state, text::kLineInComment1);
    EXPECT_EQ(Slots(d, "still inside", state, &state), "cccccccccccc");
    EXPECT_EQ(state, text::kLineInComment1);
    EXPECT_EQ(Slots(d, "end */ int", state, &state), "cccccc0888");
    EXPECT_EQ(state, 0);
    EXPECT_EQ(Slots(d, "(* second", 0, &state), "ddddddddd");
    EXPECT_EQ(state, text::kLineInComment2);
    // A comment opener inside a string or a line comment does not open anything.
    EXPECT_EQ(ScanLine(d, "\"/*\" x", 0, nullptr), 0);
    EXPECT_EQ(ScanLine(d, "// /*", 0, nullptr), 0);
    // The state scan without colours agrees with the colouring scan.
    EXPECT_EQ(ScanLine(d, "x /* open", 0, nullptr), text::kLineInComment1);
}

TEST_F(HighlightTest, LineCommentColumnRulesAndCaseFolding)
{
    HighlightDefinition d = CLike();
    d.lineComments[0] = {"*", kApplySlot, 1};
    d.lineComments[1] = {";", kApplySlot, kFirstNonBlank};
    d.triggers += "*;";
    d.symbols.clear();
    const HighlightDefinition stored = Defined(d);
    EXPECT_EQ(Slots(stored, "* comment"), "aaaaaaaaa");
    EXPECT_EQ(Slots(stored, " * not"), "000000");
    EXPECT_EQ(Slots(stored, "   ; comment"), "000aaaaaaaaa");
    EXPECT_EQ(Slots(stored, "x ; not"), "0000000");

    // Without case sensitivity lines are upper-cased, so a lower-case list never matches.
    HighlightDefinition folded = CLike();
    folded.caseSensitive = false;
    const HighlightDefinition lower = Defined(folded, "LOWER");
    EXPECT_EQ(Slots(lower, "int INT"), "0000000");
    folded.keywords[0] = " INT ";
    const HighlightDefinition upper = Defined(folded, "UPPER");
    EXPECT_EQ(Slots(upper, "int Int"), "8880888");
}

TEST_F(HighlightTest, EmptyAndOverlongStringsAreSafe)
{
    HighlightDefinition d;
    d.triggers = std::string(500, '/');
    d.keywords[0] = " " + std::string(600, 'K') + " ";
    d.lineComments[0].text = "";
    d.blockComments[0] = {"/", "", kApplySlot};
    d.delimiters = std::string(300, '"');
    DefineHighlighting(std::string(50, 'N'), d);
    const HighlightDefinition* stored = ActiveDefinition();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->triggers.size(), 50u);
    EXPECT_EQ(stored->keywords[0].size(), 255u);
    EXPECT_EQ(stored->delimiters.size(), 10u);
    // A block comment without a closing string runs to the end of the line.
    std::uint8_t state = 0;
    EXPECT_EQ(Slots(*stored, "a / b \"", 0, &state), "00ccccc");
    EXPECT_EQ(state, text::kLineInComment1);
    EXPECT_EQ(Slots(*stored, std::string(2048, 'K')), std::string(2048, '0'));
    EXPECT_EQ(Slots(*stored, "\""), "0");
    // A definition with nothing in it colours nothing.
    DefineHighlighting("", HighlightDefinition{});
    EXPECT_EQ(Slots(*ActiveDefinition(), "int /* x */ \"s\" 12"), std::string(18, '0'));
}

TEST_F(HighlightTest, DefinitionRoundTripsThroughItsBlockForm)
{
    HighlightDefinition d = CLike();
    d.lineComments[1] = {"REM", 512 | (2 << 5), -1};
    d.keywordColour = 0xFFFF;
    std::array<std::uint8_t, kDefinitionBytes> bytes{};
    EncodeDefinition(d, bytes);
    const HighlightDefinition back = DecodeDefinition(bytes);
    EXPECT_EQ(back.keywords, d.keywords);
    EXPECT_EQ(back.triggers, d.triggers);
    EXPECT_EQ(back.lineComments[1].text, "REM");
    EXPECT_EQ(back.lineComments[1].rule, -1);
    EXPECT_EQ(back.lineComments[1].colour, d.lineComments[1].colour);
    EXPECT_EQ(back.blockComments[1].close, "*)");
    EXPECT_EQ(back.numberCharacters, d.numberCharacters);
    EXPECT_EQ(back.keywordColour, 0xFFFF);
    // Defining keeps only the caller's style and apply bits and puts in the element's slot.
    DefineHighlighting("X", d);
    EXPECT_EQ(ActiveDefinition()->keywordColour, 0x3E0 | 8);
    EXPECT_EQ(ActiveDefinition()->lineComments[1].colour, (512 | (2 << 5) | 10));
}

TEST_F(HighlightTest, ClosingABlockCommentRecoloursTheLinesBelowAfterTheRepaint)
{
    DistinctColours();
    GlobalColours()[kSlotChanged].flags = -1; // the changed line keeps its syntax colours
    const int w = OpenWindow(40, 25);
    std::vector<std::string> lines(25, "code");
    lines[9] = "x /* open";
    lines[19] = "shut */";
    Fill(w, lines);
    DefineHighlighting("C", CLike());
    W(w).buffer->highlight.keywords = "C";
    UpdateAllViews(UpdateKind::Full);
    for (int n = 10; n <= 19; ++n)
        EXPECT_EQ(text::LineFlags(LineNumber(n), w) & 0x30, text::kLineInComment1) << n;
    EXPECT_EQ(text::LineFlags(LineNumber(20), w) & 0x30, 0);
    EXPECT_EQ(RowSlots(w, 15), "cccc");
    EXPECT_EQ(W(w).buffer->highlight.validThrough, LineNumber(25));

    ASSERT_TRUE(text::PutLine("*/ shut", LineNumber(12), w, false));
    EXPECT_LE(W(w).buffer->highlight.validThrough, LineNumber(11));
    View(w).Clear();
    UpdateAllViews(UpdateKind::Full);
    EXPECT_EQ(RowSlots(w, 12), "cc00000");
    for (int row = 13; row <= 19; ++row)
        EXPECT_EQ(RowSlots(w, row), "0000") << row;
    EXPECT_EQ(RowSlots(w, 11), "cccc");
    for (int n = 12; n <= 20; ++n)
        EXPECT_EQ(text::LineFlags(LineNumber(n), w) & 0x30, 0) << n;
}

// A comment that opens on a line scrolled in below the last row changes no row above it: the
// move paints only its own rows, and the next line scrolled in takes the comment's colours.
TEST_F(HighlightTest, ACommentScrolledInAtTheBottomRepaintsNothingAbove)
{
    DistinctColours();
    const int w = OpenWindow(40, 10);
    std::vector<std::string> lines(30, "code");
    lines[14] = "x /* open";
    Fill(w, lines);
    DefineHighlighting("C", CLike());
    W(w).buffer->highlight.keywords = "C";
    W(w).cursorLine = LineNumber(10);
    W(w).cursorRow = 10;
    UpdateAllViews(UpdateKind::Full);
    for (int move = 1; move <= 6; ++move) {
        SCOPED_TRACE(move);
        View(w).Clear();
        text::CursorDown(1);
        UpdateAllViews(UpdateKind::Full);
        EXPECT_EQ(View(w).Calls(WindowCall::Kind::Validate).size(), 3u);
    }
    EXPECT_EQ(W(w).cursorLine, LineNumber(16));
    EXPECT_EQ(RowSlots(w, 9), "00ccccccc");
    EXPECT_EQ(RowSlots(w, 10), "cccc");
    EXPECT_EQ(RowSlots(w, 7), ""); // not painted by the last move
}

TEST_F(HighlightTest, ThreeWindowsWithThreeDefinitionsReadTheThirdBackFromMemory)
{
    const char* names[] = {"ONE", "TWO", "THREE"};
    const char* words[] = {" alpha ", " beta ", " gamma "};
    int windows[3];
    for (int i = 0; i < 3; ++i) {
        HighlightDefinition d = CLike();
        d.keywords[0] = words[i];
        DefineHighlighting(names[i], d);
        windows[i] = OpenWindow(20, 2);
        Fill(windows[i], {"alpha beta gamma"});
        W(windows[i]).buffer->highlight.keywords = names[i];
    }
    // The last two definitions are in the working copies; the first must be read back.
    const int before = DefinitionReads();
    PaintAllRows(windows[1]);
    PaintAllRows(windows[2]);
    EXPECT_EQ(DefinitionReads(), before);
    const std::string expected[] = {"88888000000000000", "00000088880000000", "00000000000888880"};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            View(windows[i]).Clear();
            const int reads = DefinitionReads();
            PaintAllRows(windows[i]);
            EXPECT_EQ(RowSlots(windows[i], 1), expected[i].substr(0, 16)) << names[i];
            // Two definitions fit the working copies; in a rotation of three each is read in.
            EXPECT_EQ(DefinitionReads(), reads + 1) << names[i];
        }
    }
    // Painting the same window again needs no read.
    const int reads = DefinitionReads();
    PaintAllRows(windows[2]);
    EXPECT_EQ(DefinitionReads(), reads);
    // An unknown name switches highlighting off for that buffer only.
    W(windows[0]).buffer->highlight.keywords = "NONE";
    View(windows[0]).Clear();
    PaintAllRows(windows[0]);
    EXPECT_EQ(RowSlots(windows[0], 1), std::string(16, '0'));
}

} // namespace
} // namespace kov::display::testing
