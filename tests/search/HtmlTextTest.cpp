// HTML parts are indexed as the text a reader sees.
#include <gtest/gtest.h>

#include "search/HtmlText.h"

namespace tallow::search {
namespace {

TEST(HtmlText, KeepsWhatAReaderSees) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Every tag, including inline ones such as a, becomes one space, except comments, which leave
    // nothing. Script and style bodies are dropped up to their closing tag, in any letter case.
    // Unknown or empty entity references and lone < or & stay as written. Numeric references to
    // zero or above the Unicode range turn into a replacement character.
    const Case cases[] = {
        {"<p>one</p><p>two</p>", " one  two "},
        {"a<br>b", "a b"},
        {"<style>.x{}</style>seen<script>hidden()</script>", " seen "},
        {"<SCRIPT type=x>if (a<b) x();</SCRIPT>after", " after"},
        {"<!-- comment -->text", "text"},
        {"<a title=\"a > b\">link</a>", " link "},
        {"caf&eacute; &amp; cr&egrave;me&nbsp;x", "caf\xC3\xA9 & cr\xC3\xA8me x"},
        {"&#233;&#xE9;&#X41;",
         "\xC3\xA9\xC3\xA9"
         "A"},
        {"&unknown; &#; & x", "&unknown; &#; & x"},
        {"a < b", "a < b"},
        {"&#0;&#x110000;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"<script>never closed", " "},
        {"<!-- never closed", ""},
    };
    // The HTML is also streamed on failure, so the case that broke can be seen.
    for (const Case& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.html;
}

}  // namespace
}  // namespace tallow::search
