// What a part is to the viewer: listed as an attachment, a possible body,
// and the paper clip, for the header shapes that set them apart.

#include <gtest/gtest.h>

#include <string>

#include "mime/MimeMessage.h"
#include "mime/PartRoles.h"
#include "tests/mime/MimeTestMessages.h"

namespace tallow::mime {
namespace {

struct RoleCase {
    const char* header;  // the part's header fields, LF line ends
    bool listed;         // IsListedAttachment
    bool body;           // IsBodyPart
    bool clip;           // IsAttachment
};

class PartRoleCases : public ::testing::TestWithParam<RoleCase> {};

TEST_P(PartRoleCases, DecidesEachRole) {
    const std::string bytes = testing::Crlf(std::string(GetParam().header) + "\nbody\n");
    CMimeBody part;
    part.Load(bytes.data(), bytes.size());
    EXPECT_EQ(IsListedAttachment(part), GetParam().listed) << GetParam().header;
    EXPECT_EQ(IsBodyPart(part), GetParam().body) << GetParam().header;
    EXPECT_EQ(part.IsAttachment(), GetParam().clip) << GetParam().header;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PartRoleCases,
    ::testing::Values(
        RoleCase{"Content-Type: text/plain", false, true, false},
        RoleCase{"X-None: 1", false, true, false},  // no type: text
        RoleCase{"Content-Type: text/plain; name=\"notes.txt\"", false, true, true},
        RoleCase{"Content-Type: text/plain\nContent-Disposition: attachment; filename=\"n.txt\"", false, false, true},
        RoleCase{"Content-Type: text/html\nContent-Disposition:  ATTACHMENT", false, false, false},
        RoleCase{"Content-Type: text/html\nContent-Disposition: inline", false, true, false},
        RoleCase{"Content-Type: application/pdf; name=\"a.pdf\"", true, false, true},
        RoleCase{"Content-Type: image/png\nContent-Disposition: attachment; filename=\"p.png\"", true, false, true},
        RoleCase{"Content-Type: image/png\nContent-Disposition: attachment", false, false, false},  // unnamed
        RoleCase{"Content-Type: TEXT/HTML; name=\"x.html\"", false, true, true}));

}  // namespace
}  // namespace tallow::mime
