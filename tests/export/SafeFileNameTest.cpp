/*
 * Tests SafeFileName, which maps a UTF-16 attachment name to a UTF-8 file name. It replaces path
 * separators, a leading dot and control characters with '_', gives "attachment" for an empty name,
 * and cuts long names to kMaxFileNameBytes while keeping the extension. NumberedFileName puts "
 * (n)" before the last extension within the same limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "export/SafeFileName.h"

namespace tallow::exporting {
namespace {

TEST(SafeFileName, HostileNamesTable) {
    const std::string longStem(300, 'a');
    const struct {
        std::u16string name;
        std::string safe;
    } cases[] = {
        {u"report.pdf", "report.pdf"},
        {u"../../.bashrc", "_._.._.bashrc"},
        {u"/etc/passwd", "_etc_passwd"},
        {u"..\\..\\win.ini", "_._.._win.ini"},
        {u".hidden", "_hidden"},
        {u"..", "_."},
        {u"a\nb\r\tc\u007F\u0085.txt", "a_b__c__.txt"},
        {std::u16string(u"nul\0byte", 8), "nul_byte"},
        {u"", "attachment"},
        {u"R\u00E9sum\u00E9.docx", "R\xC3\xA9sum\xC3\xA9.docx"},
        {std::u16string(longStem.begin(), longStem.end()) + u".pdf", longStem.substr(0, 251) + ".pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.safe) << c.safe;
}

TEST(SafeFileName, CutsOnCharacterBoundariesWithinTheLimit) {
    std::u16string name;
    for (int i = 0; i < 200; ++i) name += u'\u00E9';  // two bytes each
    name += u".txt";
    const std::string safe = SafeFileName(name);
    EXPECT_LE(safe.size(), kMaxFileNameBytes);
    EXPECT_EQ(safe.substr(safe.size() - 4), ".txt");
    // 200 é would be 400 bytes; keeping 251 would split a character, so the stem is cut to 250
    // bytes (125 characters).
    EXPECT_EQ(safe.size(), 4 + 250u);  // 125 whole characters
    const std::string numbered = NumberedFileName(safe, 12);
    EXPECT_LE(numbered.size(), kMaxFileNameBytes);
    EXPECT_EQ(numbered.substr(numbered.size() - 9), " (12).txt");
    EXPECT_EQ(NumberedFileName("a.tar.gz", 2), "a.tar (2).gz");
    EXPECT_EQ(NumberedFileName("noext", 3), "noext (3)");
}

}  // namespace
}  // namespace tallow::exporting
