// Tests of the file-system services: existence, attributes, delete, rename, unique files,
// copying with date and attributes and case-insensitive names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/buffered_file.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "tests/common/temp_dir.h"

namespace kov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The directory name without its trailing separator.
std::string Bare(const std::string& directory)
{
    // Exactly one character is cut, whatever it is, so the argument must end in a separator as
    // TempDir's Path() does: "/t/x/" gives "/t/x".
    return directory.substr(0, directory.size() - 1);
}

TEST(FileSystemTest, ExistsTellsFilesFromDirectories)
{
    TempDir dir;
    WriteFile(dir.File("F.TXT"), "x");
    // The result is a three-way code, not a bool: 1 is a file, 2 a directory, 0 nothing there or
    // an empty name. A caller that merely tests for nonzero accepts directories too.
    EXPECT_EQ(FileExists(dir.File("F.TXT")), 1);
    EXPECT_EQ(FileExists(Bare(dir.Path())), 2);
    EXPECT_EQ(FileExists(dir.File("NONE.TXT")), 0);
    EXPECT_EQ(FileExists(""), 0);
}

TEST(FileSystemTest, Attributes)
{
    TempDir dir;
    const std::string name = dir.File("ATTR.TXT");
    WriteFile(name, "x");
    // Starting with every bit set makes the mask check below fail if the call succeeds without
    // writing its output.
    std::uint16_t attributes = 0xFFFF;
    ASSERT_EQ(FileGetAttributes(name, attributes), 0);
    EXPECT_EQ(attributes & (kAttrReadOnly | kAttrDirectory), 0);
    ASSERT_EQ(FileSetAttributes(name, kAttrReadOnly | kAttrArchive), 0);
    ASSERT_EQ(FileGetAttributes(name, attributes), 0);
    EXPECT_NE(attributes & kAttrReadOnly, 0);
    // Setting archive alone takes read-only away again: the call replaces the settable attributes
    // instead of adding to them.
    ASSERT_EQ(FileSetAttributes(name, kAttrArchive), 0);
    ASSERT_EQ(FileGetAttributes(name, attributes), 0);
    EXPECT_EQ(attributes & kAttrReadOnly, 0);

    ASSERT_EQ(FileGetAttributes(Bare(dir.Path()), attributes), 0);
    EXPECT_NE(attributes & kAttrDirectory, 0);

    // The 7 stands in for an old value. With an empty name the call still reports success and sets
    // the output to 0, so a caller can't tell this result from a file without attributes.
    attributes = 7;
    EXPECT_EQ(FileGetAttributes("", attributes), 0); // an empty name does nothing
    EXPECT_EQ(attributes, 0);
    EXPECT_EQ(FileSetAttributes("", kAttrReadOnly), 0);
    // Two errors tell how far the lookup got: file not found when the directory exists but the
    // last name doesn't, path not found when a directory on the way is missing. The delete and
    // open tests expect the same split.
    EXPECT_EQ(FileGetAttributes(dir.File("NONE"), attributes), kDosFileNotFound);
    EXPECT_EQ(FileGetAttributes(dir.File("NODIR") + kPathSeparator + "X", attributes),
              kDosPathNotFound);
}

TEST(FileSystemTest, DeleteAndRename)
{
    TempDir dir;
    WriteFile(dir.File("A.TXT"), "a");
    WriteFile(dir.File("B.TXT"), "b");
    EXPECT_EQ(FileRename(dir.File("A.TXT"), dir.File("B.TXT")), kDosAccessDenied);
    EXPECT_EQ(ReadFile(dir.File("B.TXT")), "b"); // never replaced by a rename
    EXPECT_EQ(FileRename(dir.File("A.TXT"), dir.File("C.TXT")), 0);
    EXPECT_EQ(ReadFile(dir.File("C.TXT")), "a");
    EXPECT_EQ(FileExists(dir.File("A.TXT")), 0);
    // The rename to C.TXT took A.TXT away, so the missing source is reported here; the refused
    // rename onto B.TXT had left it in place.
    EXPECT_EQ(FileRename(dir.File("A.TXT"), dir.File("D.TXT")), kDosFileNotFound);

    EXPECT_EQ(FileDelete(dir.File("C.TXT")), 0);
    EXPECT_EQ(FileExists(dir.File("C.TXT")), 0);
    EXPECT_EQ(FileDelete(dir.File("C.TXT")), kDosFileNotFound);
    EXPECT_EQ(FileDelete(dir.File("NODIR") + kPathSeparator + "X"), kDosPathNotFound);
    // A directory is refused with access denied rather than not found, so a caller can tell a
    // wrong kind of target from a missing one.
    EXPECT_EQ(FileDelete(Bare(dir.Path())), kDosAccessDenied);
}

// Replace renames over an existing file in one step; a link is a second name of the same file;
// both, and rename, fail through the fault hook like every other file operation.
TEST(FileSystemTest, ReplaceLinkAndTheirFaults)
{
    TempDir dir;
    WriteFile(dir.File("NEW.TXT"), "new");
    WriteFile(dir.File("OLD.TXT"), "old");
    EXPECT_EQ(FileReplace(dir.File("NEW.TXT"), dir.File("OLD.TXT")), 0);
    EXPECT_EQ(ReadFile(dir.File("OLD.TXT")), "new");
    EXPECT_EQ(FileExists(dir.File("NEW.TXT")), 0);
    // The first replace consumed NEW.TXT, so this one has no source and must fail without touching
    // OLD.TXT.
    EXPECT_EQ(FileReplace(dir.File("NEW.TXT"), dir.File("OLD.TXT")), kDosFileNotFound);
    // The target need not exist. The text "new" arriving in FRESH.TXT also shows that the failed
    // replace before it left OLD.TXT whole.
    EXPECT_EQ(FileReplace(dir.File("OLD.TXT"), dir.File("FRESH.TXT")), 0);
    EXPECT_EQ(ReadFile(dir.File("FRESH.TXT")), "new");

    // The checks run just where a link could be made, so a file system without hard links doesn't
    // fail the test. Deleting the first name must leave the data readable through the second.
    if (FileLink(dir.File("FRESH.TXT"), dir.File("TWIN.TXT")) == 0) {
        EXPECT_EQ(ReadFile(dir.File("TWIN.TXT")), "new");
        EXPECT_EQ(FileDelete(dir.File("FRESH.TXT")), 0);
        EXPECT_EQ(ReadFile(dir.File("TWIN.TXT")), "new");
    }
    WriteFile(dir.File("A.TXT"), "a");
    // Each pass arms one fault and makes the same three calls. With Rename armed, the rename
    // fails, A.TXT survives, the replace moves it to B.TXT and the link finds no source. With Link
    // armed, the rename takes A.TXT, the replace finds nothing, and the link reports the injected
    // error.
    for (const DosOperation op : {DosOperation::Rename, DosOperation::Link}) {
        DosFailNthOperation(op, 1, kDosWriteFault);
        // The results are stored and compared after DosClearFaults, so that no armed fault reaches
        // the checks or the file calls that follow.
        const int rename = FileRename(dir.File("A.TXT"), dir.File("B.TXT"));
        const int replace = FileReplace(dir.File("A.TXT"), dir.File("B.TXT"));
        const int link = FileLink(dir.File("A.TXT"), dir.File("C.TXT"));
        DosClearFaults();
        const bool renames = op == DosOperation::Rename;
        EXPECT_EQ(rename, renames ? kDosWriteFault : 0);
        // After a working rename A is gone; after a failed one the replace works.
        EXPECT_EQ(replace, renames ? 0 : kDosFileNotFound);
        // In the Link pass A.TXT is already gone, yet the injected error is expected: the fault
        // takes precedence over the missing source.
        EXPECT_EQ(link, renames ? kDosFileNotFound : kDosWriteFault);
        // The next pass needs A.TXT present and B.TXT absent. A leftover B.TXT would turn its
        // rename into access denied instead of 0.
        WriteFile(dir.File("A.TXT"), "a");
        (void)FileDelete(dir.File("B.TXT"));
        (void)FileDelete(dir.File("C.TXT"));
    }
}

TEST(FileSystemTest, UniqueFilesAndUsableDirectories)
{
    TempDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        std::string name;
        // The name comes back with its file already created, which reserves it against the
        // following calls. The set drops duplicates, so a size of 5 at the end proves five
        // different names.
        ASSERT_EQ(CreateUniqueFile(dir.Path(), name), 0);
        EXPECT_EQ(FileExists(name), 1) << name;
        EXPECT_EQ(PathDirectory(name), dir.Path()) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);

    std::string result;
    // The argument is a file name whose directory is tried out; SOME.FIL itself isn't there
    // beforehand. On return the result names an existing file in that directory, so the caller has
    // a file to use or delete.
    ASSERT_EQ(DirectoryUsable(dir.File("SOME.FIL"), result), 0);
    EXPECT_EQ(FileExists(result), 1);
    EXPECT_EQ(PathDirectory(result), dir.Path());

    // Two leading separators followed by server and share form a Windows network path, which is
    // answered with path not found.
    const std::string network = std::string(2, kPathSeparator) + "server" + kPathSeparator +
                                "share" + kPathSeparator + "X.TXT";
    EXPECT_EQ(DirectoryUsable(network, result), kDosPathNotFound);
    EXPECT_NE(DirectoryUsable(dir.File("NODIR") + kPathSeparator + "X.TXT", result), 0);
    // The directory name alone has 130 characters, more than the 128 that PathExpand keeps at its
    // larger limit. It was not created either.
    const std::string deep = dir.File(std::string(130, 'L')) + kPathSeparator + "X.TXT";
    EXPECT_EQ(DirectoryUsable(deep, result), kDosPathNotFound);
}

TEST(FileSystemTest, CopyKeepsDateTimeAndAttributes)
{
    TempDir dir;
    const std::string source = dir.File("SRC.TXT");
    const std::string target = dir.File("DST.TXT");
    // The source has 1003 bytes and the buffer 64, so the copy takes 15 full buffers (960 bytes)
    // and a rest of 43. The "end" lies in that rest and would be missing if a partly filled buffer
    // were dropped.
    WriteFile(source, std::string(1000, 's') + "end");
    const std::int64_t stamp = 946728000; // 2000-01-01 12:00:00 UTC
    // The time is set while the file is still writable, since a read-only file can refuse to be
    // opened for changes.
    ASSERT_EQ(FileSetTime(source, stamp), 0);
    ASSERT_EQ(FileSetAttributes(source, kAttrReadOnly | kAttrArchive), 0);

    char buffer[64];
    ASSERT_EQ(FileCopy(source, target, buffer, sizeof buffer, false), 0);
    EXPECT_EQ(ReadFile(target), std::string(1000, 's') + "end");
    std::int64_t copied = 0;
    ASSERT_EQ(FileGetTime(target, copied), 0);
    EXPECT_EQ(copied, stamp);
    std::uint16_t attributes = 0;
    ASSERT_EQ(FileGetAttributes(target, attributes), 0);
    EXPECT_NE(attributes & kAttrReadOnly, 0);

    const std::string appended = dir.File("APP.TXT");
    WriteFile(appended, "first:");
    // With the last argument true the source goes behind the existing text, and the read-only
    // source can still be read. With false, as above, the target holds just the source.
    ASSERT_EQ(FileCopy(source, appended, buffer, sizeof buffer, true), 0);
    EXPECT_EQ(ReadFile(appended), "first:" + std::string(1000, 's') + "end");

    // An empty name on either side is an error here, unlike in FileGetAttributes and
    // FileSetAttributes, where it counts as success.
    EXPECT_EQ(FileCopy("", target, buffer, sizeof buffer, false), kDosFileNotFound);
    EXPECT_EQ(FileCopy(source, "", buffer, sizeof buffer, false), kDosFileNotFound);
    EXPECT_EQ(FileCopy(dir.File("NONE"), dir.File("N2"), buffer, sizeof buffer, false),
              kDosFileNotFound);
}

TEST(FileSystemTest, CopyKeepsThePermissionBitsOnLinux)
{
    if (kPathHasDrives) {
        GTEST_SKIP() << "Windows files have attributes, not permission bits";
    }
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string source = dir.File("RUN.SH");
    WriteFile(source, "#!/bin/sh\n");
    // These bits make 0750. A newly created data file normally has no execute bits, so equal
    // permissions show that the copy took them from the source.
    fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    char buffer[16];
    ASSERT_EQ(FileCopy(source, dir.File("COPY.SH"), buffer, sizeof buffer, false), 0);
    EXPECT_EQ(fs::status(dir.File("COPY.SH")).permissions(), fs::status(source).permissions());
}

TEST(FileSystemTest, CopyReportsAShortWrite)
{
    TempDir dir;
    const std::string source = dir.File("SRC.TXT");
    WriteFile(source, std::string(300, 'q'));
    char buffer[100];
    // The second write stores 10 bytes instead of 100. The copy must stop there: 100 + 10 = 110
    // bytes reach the target and the third block is not written.
    DosShortNthWrite(2, 10);
    EXPECT_EQ(FileCopy(source, dir.File("DST.TXT"), buffer, sizeof buffer, false), kBfShortWrite);
    DosClearFaults();
    // The incomplete target stays on disk after the error, so a caller that doesn't want it has to
    // delete it.
    EXPECT_EQ(ReadFile(dir.File("DST.TXT")), std::string(110, 'q'));
}

TEST(FileSystemTest, NamesResolveIgnoringCaseComponentByComponent)
{
    TempDir dir;
    const std::string sep(1, kPathSeparator);
    std::filesystem::create_directories(dir.File("SubDir") + sep + "Inner");
    const std::string actual = dir.File("SubDir") + sep + "Inner" + sep + "File.Txt";
    WriteFile(actual, "data");
    const std::string upper = dir.File("SUBDIR") + sep + "INNER" + sep + "FILE.TXT";

    EXPECT_EQ(FileExists(upper), 1);
    std::uint16_t attributes = 0;
    EXPECT_EQ(FileGetAttributes(upper, attributes), 0);
    DosHandle handle = kNoHandle;
    ASSERT_EQ(DosOpen(upper, kModeRead, handle), 0);
    char text[8];
    std::uint32_t got = 0;
    // The buffer holds 8 bytes and the file 4: reading less than asked for at the end of the file
    // is success. The text has no terminating zero, so its length must come from got.
    EXPECT_EQ(DosRead(handle, text, sizeof text, got), 0);
    EXPECT_EQ(std::string(text, got), "data");
    EXPECT_EQ(DosClose(handle), 0);

    // A new file goes into the existing directories whatever case the path uses.
    ASSERT_EQ(DosCreate(dir.File("SUBDIR") + sep + "inner" + sep + "New.Txt", handle), 0);
    EXPECT_EQ(DosClose(handle), 0);
    EXPECT_EQ(FileExists(dir.File("SubDir") + sep + "Inner" + sep + "New.Txt"), 1);
    const std::string missing = dir.File("SUBDIR") + sep + "NOPE" + sep + "FILE.TXT";
    EXPECT_EQ(DosOpen(missing, kModeRead, handle), kDosPathNotFound);
    EXPECT_EQ(DosOpen(dir.File("SUBDIR") + sep + "INNER" + sep + "NONE.TXT", kModeRead, handle),
              kDosFileNotFound);
    EXPECT_EQ(DosCreate(missing, handle), kDosPathNotFound);

    if (kPathHasDrives) {
        // The Windows file system ignores case itself: names pass unchanged.
        EXPECT_EQ(ResolveExistingPath(upper), upper);
        return;
    }
    EXPECT_EQ(ResolveExistingPath(upper), actual);
    EXPECT_EQ(ResolveExistingPath(actual), actual);
    // If one component can't be matched the path comes back exactly as given, without a
    // half-resolved "SubDir" in front.
    EXPECT_EQ(ResolveExistingPath(missing), missing);
    // For a new file the directories take their existing spelling while the last name keeps the
    // caller's. If the file already exists in another case, as next, its own name is used, so no
    // second file appears beside it.
    EXPECT_EQ(ResolveForCreate(dir.File("SUBDIR") + sep + "INNER" + sep + "Other.Txt"),
              dir.File("SubDir") + sep + "Inner" + sep + "Other.Txt");
    EXPECT_EQ(ResolveForCreate(upper), actual);
    // With names differing only in case, the exact one wins, else the smallest.
    std::filesystem::create_directories(dir.File("twin"));
    std::filesystem::create_directories(dir.File("TWIN"));
    EXPECT_EQ(ResolveExistingPath(dir.File("twin") + sep + "."), dir.File("twin") + sep + ".");
    // "Twin" matches neither directory exactly, so the smaller name in byte order wins: 'T' is
    // 0x54 and 't' is 0x74, which puts "TWIN" first.
    EXPECT_EQ(ResolveExistingPath(dir.File("Twin") + sep + "."), dir.File("TWIN") + sep + ".");
    // The target is a different directory that exists, not the source in another case, so the
    // rename is refused like any other onto an existing name.
    EXPECT_EQ(FileRename(dir.File("twin"), dir.File("TWIN")), kDosAccessDenied);
}

} // namespace
} // namespace kov
