// The work folder: its path, who may own it, emptying it, temporary names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "host/WorkFolder.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

namespace fs = std::filesystem;

// Shorthands for the text codec: the functions under test take and return UTF-16 paths, while
// std::filesystem is given UTF-8 here.
std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }
std::u16string Utf16(const std::string& s) { return text::Utf8ToUtf16(s); }

// Each test gets its own mkdtemp folder as root, removed again in TearDown, so tests never share
// files.
class WorkFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path().string() + "/tallow-workfolder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    // Creates or truncates the file with the given bytes; when the parent folder is missing,
    // nothing is written.
    static void Touch(const fs::path& path, const std::string& bytes = "x") {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string root;
};

// Exactly one slash goes before the fixed subfolder name and the result ends in a slash; an empty
// root means the system temp folder.
TEST_F(WorkFolderTest, PathJoinsWithOrWithoutTrailingSlash) {
    EXPECT_EQ(WorkFolderPath(u"/d/Work"), u"/d/Work/TallowMboxViewer/");
    EXPECT_EQ(WorkFolderPath(u"/d/Work/"), u"/d/Work/TallowMboxViewer/");
    EXPECT_EQ(WorkFolderPath(u""), SystemTempFolder() + u"TallowMboxViewer/");
}

// TMPDIR is used only when it names an existing folder; otherwise another folder is returned,
// still ending in a slash. The variable is put back or unset afterwards, so later calls in the run
// see its old value.
TEST_F(WorkFolderTest, SystemTempFolderFollowsTmpdirWhenItIsAFolder) {
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("TMPDIR", root.c_str(), 1);
    EXPECT_EQ(SystemTempFolder(), Utf16(root + "/"));
    ::setenv("TMPDIR", (root + "/not-there").c_str(), 1);
    EXPECT_NE(SystemTempFolder(), Utf16(root + "/not-there/"));
    EXPECT_EQ(SystemTempFolder().back(), u'/');
    if (saved) ::setenv("TMPDIR", savedValue.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

// The created folder has mode 0700. Calling again with a trailing slash on the root returns the
// same path instead of failing on the folder that already exists.
TEST_F(WorkFolderTest, GetCreatesAPrivateFolderAndReusesIt) {
    const std::u16string folder = GetTempWorkFolder(Utf16(root));
    ASSERT_EQ(folder, Utf16(root + "/TallowMboxViewer/"));
    struct stat st {};
    ASSERT_EQ(::stat(Utf8(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GetTempWorkFolder(Utf16(root + "/")), folder) << "an existing folder is no error";
}

// Each root has something at the subfolder's place that must not be used: a symbolic link to a
// real folder, a plain file, or nothing because the root itself is missing. Each case gives an
// empty path.
TEST_F(WorkFolderTest, RefusesALinkedOrForeignOrMissingRoot) {
    const fs::path elsewhere = fs::path(root) / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path linkedRoot = fs::path(root) / "linked";
    fs::create_directory(linkedRoot);
    fs::create_directory_symlink(elsewhere, linkedRoot / "TallowMboxViewer");
    EXPECT_EQ(GetTempWorkFolder(Utf16(linkedRoot.string())), u"") << "a symbolic link is not used";

    const fs::path fileRoot = fs::path(root) / "fileroot";
    fs::create_directory(fileRoot);
    Touch(fileRoot / "TallowMboxViewer");
    EXPECT_EQ(GetTempWorkFolder(Utf16(fileRoot.string())), u"") << "a file is no folder";

    EXPECT_EQ(GetTempWorkFolder(Utf16(root + "/missing/deeper")), u"");

    // Only root can give the folder another owner, so this case runs only as root; the ids passed
    // to chown just differ from root's.
    if (::geteuid() == 0) {
        const fs::path foreignRoot = fs::path(root) / "foreign";
        fs::create_directories(foreignRoot / "TallowMboxViewer");
        ASSERT_EQ(::chown((foreignRoot / "TallowMboxViewer").c_str(), 65534, 65534), 0);
        EXPECT_EQ(GetTempWorkFolder(Utf16(foreignRoot.string())), u"") << "another user's folder is not used";
    }
}

// Nested folders are emptied and removed and the read-only file still goes. Both links are removed
// as links, while the folder and file they point to stay.
TEST_F(WorkFolderTest, DeleteFolderContentsEmptiesNestedFoldersKeepsTheFolderAndNeverFollowsLinks) {
    const fs::path folder = fs::path(root) / "work";
    fs::create_directories(folder / "a" / "b" / "c");
    Touch(folder / "top.mht");
    Touch(folder / "a" / "b" / "c" / "deep.eml");
    fs::create_directories(folder / "a" / "ro");
    Touch(folder / "a" / "ro" / "file");
    ::chmod((folder / "a" / "ro" / "file").c_str(), 0400);

    const fs::path target = fs::path(root) / "target";
    fs::create_directory(target);
    Touch(target / "precious");
    fs::create_directory_symlink(target, folder / "link-to-folder");
    fs::create_symlink(target / "precious", folder / "link-to-file");

    DeleteFolderContents(Utf16(folder.string()));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::exists(target / "precious")) << "a link's target is untouched";

    // A folder that does not exist is no error.
    DeleteFolderContents(Utf16(root + "/does-not-exist"));  // no error
}

// DeleteFolderContents keeps the opened-attachments subfolder and what it holds.
// RemoveTempWorkFolder removes the whole work folder, that subfolder included, and leaves the root
// in place.
TEST_F(WorkFolderTest, RemoveEmptiesAndRemovesTheWorkFolder) {
    const std::u16string folder = GetTempWorkFolder(Utf16(root));
    Touch(Utf8(folder) + "Tmp1.mht");
    fs::create_directory(Utf8(folder) + "sub");
    // Attachments opened with the desktop outlive the previews' emptying, not the work folder.
    const std::string opened = Utf8(folder) + kOpenedAttachmentsFolderName;
    fs::create_directory(opened);
    Touch(opened + "/report.pdf");
    DeleteFolderContents(folder);
    EXPECT_TRUE(fs::exists(opened + "/report.pdf"));
    EXPECT_FALSE(fs::exists(Utf8(folder) + "Tmp1.mht"));
    RemoveTempWorkFolder(Utf16(root));
    EXPECT_FALSE(fs::exists(Utf8(folder)));
    EXPECT_TRUE(fs::exists(root));
}

// Each of 200 calls reserves a new name by creating the file, so no name repeats. Names are Tmp
// plus one to four upper-case hex digits and .tmp. With a missing folder no file can be made, and
// the result is empty.
TEST_F(WorkFolderTest, TempNamesAreUniqueAndShaped) {
    const std::u16string folder = GetTempWorkFolder(Utf16(root));
    std::set<std::u16string> names;
    for (int i = 0; i < 200; ++i) {
        const std::u16string path = MakeTempFileName(folder);
        ASSERT_FALSE(path.empty());
        const std::string name = fs::path(Utf8(path)).filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex("Tmp[0-9A-F]{1,4}\\.tmp"))) << name;
        EXPECT_TRUE(fs::exists(Utf8(path))) << "the name is reserved by the file";
        EXPECT_TRUE(names.insert(path).second) << name;
    }
    EXPECT_EQ(MakeTempFileName(Utf16(root + "/missing")), u"");
}

// Only an extension on the last path element is replaced: a folder named a.tmp or .tmp on the way
// stays, and a name with no extension gets one appended.
TEST_F(WorkFolderTest, OnlyTheFileNamesOwnExtensionIsReplaced) {
    struct Case {
        std::u16string path, extension, expected;
    };
    const Case cases[] = {
        {u"/x/a.tmp/TallowMboxViewer/Tmp1A.tmp", u".mht", u"/x/a.tmp/TallowMboxViewer/Tmp1A.mht"},
        {u"/x/a.tmp/TallowMboxViewer/Tmp1A.tmp", u".eml", u"/x/a.tmp/TallowMboxViewer/Tmp1A.eml"},
        {u"/w/TallowMboxViewer/TmpFFFF.tmp", u".html", u"/w/TallowMboxViewer/TmpFFFF.html"},
        {u"/w/.tmp/Tmp2", u".html", u"/w/.tmp/Tmp2.html"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceTempExtension(c.path, c.extension), c.expected);
}

// The page lands in the work folder even under a root whose name ends in .tmp. It gets a Tmp name
// with .html and is written as UTF-16LE after a byte order mark; the .tmp file that reserved the
// name is gone afterwards.
TEST_F(WorkFolderTest, BlankPreviewPageUnderATempRootNamedLikeATempFile) {
    const fs::path tmpRoot = fs::path(root) / "a.tmp";
    fs::create_directory(tmpRoot);
    const std::u16string page = CreateBlankPreviewPage(Utf16(tmpRoot.string()));
    ASSERT_FALSE(page.empty());
    const fs::path path(Utf8(page));
    EXPECT_EQ(path.parent_path(), tmpRoot / "TallowMboxViewer");
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex("Tmp[0-9A-F]{1,4}\\.html")));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected = "\xFF\xFE";
    // Each ASCII character is followed by a zero byte, which is its UTF-16LE form.
    for (char c : std::string("<html><head><title></title></head><body></body></html>"))
        expected += std::string{c, '\0'};
    EXPECT_EQ(bytes, expected);
    // Only the page is left: the ".tmp" that reserved its name is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmpRoot / "TallowMboxViewer"), fs::directory_iterator()), 1);

    const fs::path blocked = fs::path(root) / "blocked";
    fs::create_directory(blocked);
    // A symbolic link at the work folder's place makes page creation return an empty path, just as
    // GetTempWorkFolder does.
    fs::create_directory_symlink(tmpRoot, blocked / "TallowMboxViewer");
    EXPECT_EQ(CreateBlankPreviewPage(Utf16(blocked.string())), u"");
}

}  // namespace
}  // namespace tallow

namespace tallow {
namespace {

// A folder others may write to could hold their files and links under our
// names; an existing one is refused, whoever else may read it.
TEST_F(WorkFolderTest, RefusesAWorkFolderOthersMayWriteTo) {
    // Modes with a write bit for group or others are refused, the sticky one included, while read
    // and search bits for others are allowed; GetTempWorkFolder and CreateBlankPreviewPage must
    // agree on every mode.
    const struct {
        mode_t mode;
        bool used;
    } cases[] = {{0700, true},  {0750, true},  {0755, true},  {0770, false},
                 {0720, false}, {0703, false}, {0777, false}, {01777, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode in decimal names each case's root, so no two cases share a work folder.
        const fs::path tempRoot = fs::path(root) / std::to_string(c.mode);
        fs::create_directories(tempRoot / "TallowMboxViewer");
        // chmod sets the mode after creation because create_directories applies the umask, which
        // could clear the bits under test.
        ASSERT_EQ(::chmod((tempRoot / "TallowMboxViewer").c_str(), c.mode), 0);
        EXPECT_EQ(GetTempWorkFolder(Utf16(tempRoot.string())).empty(), !c.used);
        EXPECT_EQ(CreateBlankPreviewPage(Utf16(tempRoot.string())).empty(), !c.used);
    }
}

}  // namespace
}  // namespace tallow
