// Searching lines: matches across lines and records, direction, line limits, tab columns, the
// break-key poll and the SearchText entry.
#include "tests/engine/text/regex/regex_test_util.h"

#include "engine/text/regex/tab_columns.h"

namespace kov::text::regex {
namespace {

using testing::MustCompile;
using testing::Options;
using testing::SearchAll;

// Searches small sets of lines held in memory and checks the positions, the found text and the
// outcome. Tests of matching alone go through SearchAll, which returns a LastMatch; those that
// need a start point, a break key or an error level call SearchText, or SearchLines with a
// compiled pattern. Lines and columns count from 1, and an end is the column just past the match.
// The LastMatch passed in is replaced by a successful search and kept by a stopped one or a bad
// pattern, so some tests preset it to see which happened.
constexpr Dialect C = Dialect::C;
constexpr Dialect U = Dialect::U;

TEST(CrossLine, LineEndFollowedByMoreGoesOnToTheNextLine)
{
    const LastMatch m = SearchAll("abc$def", Options(C), {"xxabc", "defyy"});
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.start, (TextPos{1, 3}));
    EXPECT_EQ(m.end, (TextPos{2, 4}));
    EXPECT_EQ(m.text, "abc\r\ndef");

    // The fourth argument is the line break put into the found text; left out, it is "\r\n". The
    // positions do not depend on it.
    EXPECT_EQ(SearchAll("abc$def", Options(C), {"abc", "def"}, "\n").text, "abc\ndef");
    // The rest of the pattern must go on at column 1 of the next line, the part before "$" must
    // reach the end of its own line, and there must be a next line at all. Each of these three
    // searches breaks one of those conditions.
    EXPECT_FALSE(SearchAll("abc$def", Options(C), {"abc", "xdef"}).valid);
    EXPECT_FALSE(SearchAll("abc$def", Options(C), {"abcx", "def"}).valid);
    EXPECT_FALSE(SearchAll("abc$def", Options(C), {"abc"}).valid);

    // Line start after the line end, and several lines.
    const LastMatch two = SearchAll("c$^d.*$^e", Options(U), {"abc", "def", "e"});
    ASSERT_TRUE(two.valid);
    EXPECT_EQ(two.end, (TextPos{3, 2}));
    EXPECT_EQ(two.text, "c\r\ndef\r\ne");
}

TEST(CrossLine, LineEndThatEndsThePatternStaysOnItsLine)
{
    const LastMatch m = SearchAll("abc$", Options(C), {"abc", "def"});
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.end, (TextPos{1, 4}));
    EXPECT_EQ(m.text, "abc");
    // ... also when only group ends follow it.
    const LastMatch g = SearchAll("(bc$)", Options(U), {"abc", "def"});
    ASSERT_TRUE(g.valid);
    EXPECT_EQ(g.end, (TextPos{1, 4}));
    EXPECT_EQ(g.GroupText(1), "bc");
}

TEST(CrossLine, GroupsOnLaterLinesAreOffsetsIntoTheFoundText)
{
    const LastMatch m = SearchAll("(b)$(d)(e)", Options(U), {"ab", "def"});
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.text, "b\r\nde");
    EXPECT_EQ(m.GroupText(1), "b");
    EXPECT_EQ(m.GroupText(2), "d");
    EXPECT_EQ(m.GroupText(3), "e");
    // groups counts from 0 but GroupText from 1, so groups[2] is the "(e)" that GroupText(3)
    // returns. Its position is in the lines, not in the found text.
    EXPECT_EQ(m.groups[2].start, (TextPos{2, 2}));
}

TEST(Records, MatchRunsOnIntoTheNextRecord)
{
    for (const char* pattern : {"cdef", "c.e", "cd(ef)"}) {
        const LastMatch m = SearchAll(pattern, Options(U), {"abcd", "efgh", "ij"}, "", true);
        ASSERT_TRUE(m.valid) << pattern;
        EXPECT_EQ(m.start, (TextPos{1, 3})) << pattern;
        // The patterns end at different columns, "cdef" at 3 and "c.e" at 2, so just the line is
        // compared.
        EXPECT_EQ(m.end.line, 2) << pattern;
        EXPECT_EQ(m.text.substr(0, 2), "cd") << pattern;
    }
    EXPECT_EQ(SearchAll("hij", Options(U), {"abcd", "efgh", "ij"}, "", true).text, "hij");
    // Plain text too, which is therefore searched with the matcher in records.
    const LastMatch plain = SearchAll("dEf", Options(U, true, false), {"abcd", "efgh"}, "", true);
    ASSERT_TRUE(plain.valid);
    EXPECT_EQ(plain.start, (TextPos{1, 4}));
    EXPECT_EQ(plain.end, (TextPos{2, 3}));
    // The found text comes from the records and not from the pattern, hence the small "e".
    EXPECT_EQ(plain.text, "def");
    // Without records the same text is not found across the line break.
    EXPECT_FALSE(SearchAll("cdef", Options(U), {"abcd", "efgh"}).valid);
}

// A match in records reaches at most kMaxMatchLines records past the one it starts in, so a
// closure over any character cannot run through a whole large file.
TEST(Records, MatchesReachABoundedNumberOfRecords)
{
    // Twice the limit, so that the match ends because of the limit and not because the records run
    // out.
    const std::vector<std::string> records(2 * kMaxMatchLines, "abcd");
    const LastMatch greedy = SearchAll("^a.*", Options(U), records, "", true);
    ASSERT_TRUE(greedy.valid);
    EXPECT_EQ(greedy.end, (TextPos{1 + kMaxMatchLines, 5}));
    // Four characters from the starting record and from each of the kMaxMatchLines after it. This
    // holds only while the product stays within kMaxFoundText, where found text is cut.
    EXPECT_EQ(greedy.text.size(), 4u * (kMaxMatchLines + 1));
    EXPECT_FALSE(SearchAll("a.*x", Options(U), records, "", true).valid);
}

struct Direction
{
    const char* pattern;
    bool regExp;
    SearchRequest request;
    bool found;
    // Compared only when found is true; rows that expect no match leave it empty.
    TextPos start;
};

TEST(SearchLines, DirectionStartAndLineLimit)
{
    const std::vector<std::string> lines = {"ab ab", "xx", "ab", "", "zab"};
    auto req = [](std::int32_t line, int col, bool backward, std::int32_t limit = 0) {
        SearchRequest r;
        r.line = line;
        r.col = col;
        r.backward = backward;
        r.lineLimit = limit;
        return r;
    };
    const Direction cases[] = {
        {"ab", false, req(1, 1, false), true, {1, 1}},
        {"ab", false, req(1, 2, false), true, {1, 4}},
        {"ab", false, req(1, 5, false), true, {3, 1}},
        {"ab", false, req(2, 1, false, 1), false, {}},
        {"ab", false, req(2, 1, false, 2), true, {3, 1}},
        {"ab", false, req(4, 1, false), true, {5, 2}},
        {"ab", false, req(5, 3, false), false, {}},
        {"ab", false, req(1, 5, true), true, {1, 4}},
        {"ab", false, req(1, 3, true), true, {1, 1}},
        {"ab", false, req(3, 0, true), true, {1, 4}},
        {"ab", false, req(5, 1, true), true, {3, 1}},
        {"ab", false, req(5, 9, true), true, {5, 2}},
        {"ab", false, req(5, 1, true, 2), false, {}},
        {"ab", false, req(5, 1, true, 3), true, {3, 1}},
        {"ab", false, req(9, 1, true), true, {5, 2}},
        {"a.", true, req(1, 2, false), true, {1, 4}},
        {"a.", true, req(1, 3, true), true, {1, 1}},
        {"^ab", true, req(1, 2, false), true, {3, 1}},
        {"^ab", true, req(5, 9, true), true, {3, 1}},
        {"$", true, req(2, 1, false), true, {2, 3}},
        {"b$", true, req(1, 5, true), true, {1, 5}},
    };
    for (const Direction& c : cases) {
        // A new source and match for each row, so no row sees the result of the one before.
        TextLines source(lines);
        LastMatch last;
        PatternOptions options = Options(U);
        options.regExp = c.regExp;
        const SearchOutcome outcome =
            SearchText(c.pattern, options, source, c.request, nullptr, last);
        EXPECT_EQ(outcome.found, c.found) << c.pattern << " from " << c.request.line << ","
                                          << c.request.col << (c.request.backward ? " back" : "");
        if (c.found) {
            EXPECT_EQ(last.start, c.start)
                << c.pattern << " from " << c.request.line << "," << c.request.col;
        }
    }
}

TEST(TabColumns, ConvertBetweenEditingAndStoredForm)
{
    // In the editing form a tab is followed by \xff fillers up to the next tab stop: here "b" is
    // at column 6 and "c" at 9. The literal is split because a hex escape would otherwise take the
    // "b" or "c" as further digits.
    const std::string editing = "a\t\xff\xff\xff"
                                "b\t\xff"
                                "c";
    EXPECT_EQ(StoredForm(editing), "a\tb\tc");
    EXPECT_EQ(StoredForm("x\xff"), "x\xff"); // a filler after a plain character is kept
    struct Col
    {
        int editing;
        int stored;
    } cols[] = {{1, 1}, {2, 2}, {4, 3}, {6, 3}, {7, 4}, {8, 5}, {9, 5}, {10, 6}, {12, 8}};
    // A column on a filler counts as the character after the tab: 4 gives 3, the stored column of
    // "b". Past the end the columns go on one for one, so 12 gives 8.
    for (const Col& c : cols) {
        EXPECT_EQ(EditingToStored(editing, c.editing), c.stored) << c.editing;
    }
    // The filler columns 4 and 8 are left out because they do not convert back: stored column 3
    // gives 6, the "b" itself.
    for (const Col& c : {Col{1, 1}, Col{2, 2}, Col{6, 3}, Col{7, 4}, Col{9, 5}, Col{10, 6}}) {
        EXPECT_EQ(StoredToEditing(editing, c.stored), c.editing) << c.stored;
    }
}

TEST(TabColumns, SearchWithTabExpandReportsEditingColumns)
{
    TextLines source({"a\t\xff\xff\xff"
                      "b\t\xff"
                      "c",
                      "\t\xff"
                      "d"});
    SearchRequest request;
    request.tabExpand = true;
    LastMatch last;
    // The stored form holds the tab alone, so "a\tb" matches; columns are the screen's.
    ASSERT_TRUE(SearchText("a\\tb", Options(U), source, request, nullptr, last).found);
    EXPECT_EQ(last.start, (TextPos{1, 1}));
    // In the stored form the match ends at column 4; the tab's three fillers make that 7 on the
    // screen.
    EXPECT_EQ(last.end, (TextPos{1, 7}));
    EXPECT_EQ(last.text, "a\tb");

    // The starting column is an editing column as well. Column 6 is the "b", while the stored line
    // has just five characters.
    request.col = 6;
    ASSERT_TRUE(SearchText("b", Options(U), source, request, nullptr, last).found);
    EXPECT_EQ(last.start, (TextPos{1, 6}));
    request.col = 7;
    ASSERT_TRUE(SearchText("[bd]", Options(U), source, request, nullptr, last).found);
    EXPECT_EQ(last.start, (TextPos{2, 3}));

    // Without TAB_EXPAND the line is searched as it comes, fillers and all.
    request = SearchRequest{};
    EXPECT_FALSE(SearchText("a\\tb", Options(U), source, request, nullptr, last).found);
}

// Counts polls; reports the key pressed from poll number pressAt on.
struct FakeBreakKey
{
    int polls = 0;
    int pressAt = 1;
    // Counts first and then compares, so with pressAt 1 the very first poll reports the key, and
    // so does each later one.
    bool operator()() { return ++polls >= pressAt; }
};

TEST(BreakPoll, PolledAtOneLineIn21AndStopsTheSearch)
{
    std::vector<std::string> lines(200, "no");
    lines[19] = "yes"; // line 20
    lines[24] = "yes"; // line 25
    TextLines source(lines);
    const PatternCode code = MustCompile("yes", Options(C));
    LastMatch last;

    FakeBreakKey key;
    BreakPoll poll([&key] { return key(); });
    EXPECT_EQ(SearchLines(code, source, SearchRequest{}, &poll, last), SearchStatus::Found);
    EXPECT_EQ(last.start.line, 20);
    EXPECT_EQ(key.polls, 0);

    // The countdown goes on from where the last search left it: 20 lines were counted, so the
    // first line of this search is the 21st.
    SearchRequest from21;
    from21.line = 21;
    // Cleared so that the check below can tell that a stopped search does not fill it in.
    last = LastMatch{};
    EXPECT_EQ(SearchLines(code, source, from21, &poll, last), SearchStatus::Stopped);
    EXPECT_EQ(key.polls, 1);
    EXPECT_FALSE(last.valid);

    // Through SearchText the stop is ERROR_LEVEL 1015 and the last match is kept.
    FakeBreakKey later;
    later.pressAt = 5;
    BreakPoll poll2([&later] { return later(); });
    last.valid = true;
    last.text = "kept";
    SearchRequest deep;
    deep.line = 26;
    const SearchOutcome outcome = SearchText("yes", Options(C), source, deep, &poll2, last);
    EXPECT_FALSE(outcome.found);
    EXPECT_EQ(outcome.errorLevel, kErrorSearchStopped);
    EXPECT_EQ(later.polls, 5); // polls at lines 21, 42, 63, 84 and 105 of the search
    EXPECT_EQ(last.text, "kept");
}

TEST(SearchText, BadPatternIsErrorLevel1010AndKeepsTheLastMatch)
{
    TextLines source({"abc"});
    LastMatch last;
    // Preset by hand, so that any change the failed search made would show.
    last.valid = true;
    last.text = "old";
    const SearchOutcome outcome =
        SearchText("{abc", Options(C), source, SearchRequest{}, nullptr, last);
    EXPECT_FALSE(outcome.found);
    EXPECT_EQ(outcome.errorLevel, kErrorBadPattern);
    EXPECT_EQ(last.text, "old");

    // Uses the same LastMatch, so the good search must now replace "old" and note its own dialect
    // and kind, which a later replacement depends on.
    EXPECT_EQ(SearchText("abc", Options(C), source, SearchRequest{}, nullptr, last).errorLevel, 0);
    EXPECT_EQ(last.text, "abc");
    EXPECT_TRUE(last.regExp);
    EXPECT_EQ(last.dialect, Dialect::C);
}

TEST(SearchText, CaseIsIgnoredUnlessTheFlagsSayOtherwise)
{
    TextLines source({"xx abc"});
    LastMatch last;
    EXPECT_TRUE(SearchText("ABC", OptionsFromFlags(0), source, {}, nullptr, last).found);
    // The text as it stands in the line, not as typed in the pattern.
    EXPECT_EQ(last.text, "abc");
    EXPECT_TRUE(SearchText("A.C", OptionsFromFlags(kFlagRegExp), source, {}, nullptr, last).found);
    EXPECT_FALSE(
        SearchText("ABC", OptionsFromFlags(kFlagCaseSensitive), source, {}, nullptr, last).found);
}

TEST(SearchText, FoundTextIsCutAtTheLineCapacity)
{
    const std::string longLine(1500, 'x');
    const LastMatch m = SearchAll("x*$x*", Options(U), {longLine, longLine});
    ASSERT_TRUE(m.valid);
    // Only the text is cut. The end still marks the whole match of 1500 + 2 + 1500 characters, so
    // it cannot be worked out from the text's length.
    EXPECT_EQ(m.end, (TextPos{2, 1501}));
    EXPECT_EQ(m.text.size(), kMaxFoundText);
}

} // namespace
} // namespace kov::text::regex
