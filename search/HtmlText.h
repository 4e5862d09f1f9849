// HTML (UTF-8) as the text a reader sees, for the search index: no tags, no script
// or style content, no comments, character references decoded.
#pragma once

#include <string>
#include <string_view>

namespace tallow::search {

// Tags become a space (so that "a<br>b" stays two words); <script> and
// <style> elements and comments are dropped whole; numeric references and
// the named ones mail uses (markup, Latin-1, typographic quotes and dashes)
// are decoded, others are kept as written. Linear in the input.
std::string HtmlToText(std::string_view html);

}  // namespace tallow::search
