#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempMailbox.h"
#include "presentation/ForceHtmlContentType.h"
#include "presentation/LineEnds.h"
#include "presentation/MessagePreview.h"
#include "presentation/ParseReadyMessage.h"

using namespace std::string_literals;

namespace tallow {
namespace {

using testing::OpenMailbox;
using testing::TempFolder;

// The preview's steps one after the other, as the attachment strip parses a
// message: the bytes read, the forced type, then CR LF line ends.
std::string PreviewSteps(const MailboxFile& file, uint64_t index) {
    std::string bytes = ReadPreviewBytes(file, index);
    ForceHtmlContentType(bytes);
    if (!HasCrLfBeforeNul(bytes)) InsertCrBeforeBareLf(bytes);
    return bytes;
}

TEST(ReadMessageForParsing, GivesThePreviewStepsForEveryKindOfMessage) {
    const std::string big(200000, 'b');  // over several pieces of the reader
    const std::vector<std::string> messages = {
        "From a\nSubject: lf\n\nbody\n",
        "From a\r\nSubject: crlf\r\nContent-Type: image/png\r\n\r\nbody\r\n",
        "From a\nSubject: one late pair\n\n" + big + "\r\nContent-Type: image/gif\r\n\r\nx\n",
        "From a\nSubject: late CR alone\n\n" + big + "x\ry\n",
        "From a\nSubject: long\n\n" + big + "\n" + big + "\n",
        "From a\nSubject: zero\n\na\0b\nc\r\n"s,
        "From a\rSubject: bare CR\r\r",
        "From a\n",
        "\n\n\n",
    };
    TempFolder folder;
    std::string bytes;
    std::vector<uint64_t> offsets{0};
    for (const std::string& m : messages) {
        bytes += "\n" + m;
        offsets.push_back(bytes.size());
    }
    offsets.push_back(bytes.size() + 10);  // a table entry past the end of the file
    offsets.push_back(5);                  // a negative extent
    const auto file = OpenMailbox(folder, bytes, offsets);

    std::string buffer;  // one buffer for all: what a longer message left must not show
    for (uint64_t index = 0; index < offsets.size(); ++index) {
        const std::string expected = PreviewSteps(*file, index);
        EXPECT_EQ(ReadMessageForParsing(*file, index, buffer), expected) << "message " << index;
    }
    // The reversed order: a short message after a long one.
    for (uint64_t index = offsets.size(); index-- > 0;)
        EXPECT_EQ(ReadMessageForParsing(*file, index, buffer), PreviewSteps(*file, index)) << "message " << index;
}

}  // namespace
}  // namespace tallow
