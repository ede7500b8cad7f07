// Tests of path splitting, joining, expanding and shortening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/paths.h"

namespace kov {
namespace {

// A path written with backslashes, in the platform's own separators.
std::string P(std::string path)
{
    // The parameter is a copy, so it can be changed in place. Just backslashes are converted; a
    // "/" already in the text stays, which lets the tests put a Linux root in front.
    for (char& c : path) {
        if (c == '\\') {
            c = kPathSeparator;
        }
    }
    return path;
}

TEST(PathsTest, Split)
{
    // The directory keeps its last separator, so the three parts joined give the path back. The
    // extension starts at the last dot of the name: a dot in a directory doesn't count, and
    // neither does a leading one, so ".profile" and ".." have no extension.
    const struct
    {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"\\DIR\\SUB\\FILE.TXT", "\\DIR\\SUB\\", "FILE", ".TXT"},
        {"FILE.TXT", "", "FILE", ".TXT"},
        {"FILE", "", "FILE", ""},
        {"DIR\\", "DIR\\", "", ""},
        {"A.B\\NAME", "A.B\\", "NAME", ""},
        {"NAME.TAR.GZ", "", "NAME.TAR", ".GZ"},
        {"page.html", "", "page", ".html"},
        {"\\DIR\\.profile", "\\DIR\\", ".profile", ""},
        {"..", "", "..", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const PathParts parts = PathSplit(P(c.path));
        EXPECT_EQ(parts.directory, P(c.directory)) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
    }
    EXPECT_EQ(PathDirectory(P("\\A\\B.C")), P("\\A\\"));
    EXPECT_EQ(PathNameExt(P("\\A\\B.C")), "B.C");
    // Despite its name, the result is directory and name without the extension, ready for another
    // one to be added. PathExtension leaves out the dot that PathSplit keeps.
    EXPECT_EQ(PathDirName(P("\\A\\B.C")), P("\\A\\B"));
    EXPECT_EQ(PathExtension(P("\\A\\B.C")), "C");
    EXPECT_EQ(PathExtension("NOEXT"), "");
}

TEST(PathsTest, SplitOnWindowsKnowsDrivesAndBothSeparators)
{
    if (!kPathHasDrives) {
        GTEST_SKIP() << "drive letters exist only on Windows";
    }
    // No separator is added after the drive: on Windows "C:" means the current directory of that
    // drive, while "C:\" would be its root.
    const PathParts drive = PathSplit("C:FILE.TXT");
    EXPECT_EQ(drive.directory, "C:");
    EXPECT_EQ(drive.name, "FILE");
    const PathParts mixed = PathSplit("C:/DIR\\SUB/F.X");
    EXPECT_EQ(mixed.directory, "C:/DIR\\SUB/");
    EXPECT_EQ(mixed.name, "F");
}

TEST(PathsTest, OnlyExpansionCutsLongPaths)
{
    const std::string directory = P("\\" + std::string(200, 'D') + "\\");
    const std::string longPath = directory + "FILE.TXT";
    const PathParts parts = PathSplit(longPath);
    EXPECT_EQ(parts.directory, directory); // a cut directory would name another place
    EXPECT_EQ(parts.name, "FILE");
    EXPECT_EQ(PathDirName(longPath) + ".BAK", directory + "FILE.BAK");
    EXPECT_EQ(PathAddSlash(directory + "SUB"), directory + "SUB" + kPathSeparator);
    // The path has 210 characters and the default limit is 80, so the cut takes the file name
    // away. Splitting and adding a slash must not do this.
    EXPECT_EQ(PathExpand(longPath).size(), 80u);
    EXPECT_EQ(PathExpand(longPath, kLongPathMaximum).size(), 128u);
    EXPECT_EQ(PathCut(std::string(90, 'x')).size(), 80u);
    EXPECT_EQ(PathCut("short"), "short");
}

TEST(PathsTest, AddSlash)
{
    // Empty and blank input stays empty, because a lone separator would name the root directory.
    EXPECT_EQ(PathAddSlash(""), "");
    EXPECT_EQ(PathAddSlash("   "), "");
    EXPECT_EQ(PathAddSlash(P("\\X\\")), P("\\X\\"));
    if (kPathHasDrives) {
        EXPECT_EQ(PathAddSlash("C:"), "C:");
        // On Windows trailing blanks and tabs go first, then the letters become capitals. A final
        // "/" counts as a separator, so no second one is added.
        EXPECT_EQ(PathAddSlash("c:\\dir \t "), "C:\\DIR\\");
        EXPECT_EQ(PathAddSlash("c:/dir/"), "C:/DIR/");
    } else {
        // A case-sensitive file system keeps the letters as written.
        EXPECT_EQ(PathAddSlash("/home/Dir  "), "/home/Dir/");
        EXPECT_EQ(PathAddSlash("C:"), "C:/");
    }
}

TEST(PathsTest, FitReplacesDirectoryNamesFromTheLeft)
{
    const std::string root = kPathHasDrives ? "C:\\" : "/";
    const std::string path = P(root + "A\\B\\C\\FILE.TXT");
    // Every text measured, in order, until one fits.
    std::vector<std::string> measured;
    // The view is copied into the list because it need not outlive the call. A result of 1000
    // exceeds the width of 10, so no candidate fits and every step gets measured.
    const TextMeasure recorder = [&measured](std::string_view text) {
        measured.emplace_back(text);
        return 1000;
    };
    EXPECT_EQ(PathFit(path, recorder, 10), "FILE.TXT");
    // The bare name is missing from this list: it is the last resort and is returned without being
    // measured.
    const std::vector<std::string> expected = {
        path,
        P(root + "..\\B\\C\\FILE.TXT"),
        P(root + "..\\..\\C\\FILE.TXT"),
        P(root + "..\\..\\..\\FILE.TXT"),
    };
    EXPECT_EQ(measured, expected);
}

TEST(PathsTest, FitStopsAsSoonAsTheTextFits)
{
    const std::string root = kPathHasDrives ? "C:\\" : "/";
    const std::string path = P(root + "AAAA\\BBBB\\CCCC\\FILE.TXT");
    // Replacing a four-letter name by ".." saves two characters a step. With the Linux root the
    // lengths are 24, 22, 20, 18 and 8, so the widths tried are 192, 176, 160, 144 and 64.
    const std::vector<std::string> steps = {
        path,
        P(root + "..\\BBBB\\CCCC\\FILE.TXT"),
        P(root + "..\\..\\CCCC\\FILE.TXT"),
        P(root + "..\\..\\..\\FILE.TXT"),
        "FILE.TXT",
    };
    // Eight units per character; each width lets exactly one more step through.
    const TextMeasure measure = [](std::string_view text) {
        return static_cast<int>(text.size()) * 8;
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The width equals the measured text exactly, so a text as wide as the limit must count as
        // fitting.
        const int width = static_cast<int>(steps[i].size()) * 8;
        EXPECT_EQ(PathFit(path, measure, width), steps[i]) << "step " << i;
    }
    EXPECT_EQ(PathFit(path, measure, 0), "FILE.TXT"); // nothing fits: the name is left
    EXPECT_EQ(PathFit("FILE.TXT", measure, 8), "FILE.TXT");
    EXPECT_EQ(PathFit("", measure, 0), "");
}

TEST(PathsTest, ExpandResolvesTheCurrentDirectory)
{
    const std::string current = CurrentDirectory();
    // This must hold before back() is called, which is undefined on an empty string.
    ASSERT_FALSE(current.empty());
    ASSERT_TRUE(IsPathSeparator(current.back()));
    // PathExpand cuts at 80 characters. In a deep working directory the expected path would be
    // longer than that and the comparisons would fail for the wrong reason.
    if (current.size() + 12 > kPathMaximum) {
        GTEST_SKIP() << "current directory too long for an 80-character path";
    }
    EXPECT_EQ(PathExpand("NAME.TXT"), current + "NAME.TXT");
    // SUB isn't created by this test; the name and the ".." after it cancel out.
    EXPECT_EQ(PathExpand(P("SUB\\..\\NAME.TXT")), current + "NAME.TXT");
    EXPECT_EQ(PathExpand(P(".\\NAME.TXT")), current + "NAME.TXT");
    const PathParts parts = PathSplit(PathExpand("x.y"));
    EXPECT_EQ(parts.directory, current);
}

} // namespace
} // namespace kov
