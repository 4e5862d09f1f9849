// Small messages shared by the body-tree tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallow::mime::testing {

// Writes "\n" as CR LF so that messages read naturally in the source.
inline std::string Crlf(std::string_view text) {
    // Puts a '\r' before every '\n', even one that already follows a '\r', so "a\nb" (3 chars)
    // becomes "a\r\nb" (4) while "\r\n" becomes "\r\r\n". A lone '\r' is copied unchanged.
    std::string out;
    // Reserves room for about one added '\r' per 16 characters. Text with more line ends only
    // makes the string grow again.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A single-part quoted-printable message. Its body has an "=" at a line end, which is a soft line
// break joining the two body lines.
inline const std::string kPlain = Crlf(
    "From: Ann <ann@example.com>\n"
    "To: bob@example.com\n"
    "Subject: Lunch\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Caf=C3=A9 at noon?=\n"
    " See you.\n");

// A quoted boundary with text before the first delimiter and after the close delimiter. Those
// parts are the preamble and the epilogue, and they must not become parts.
inline const std::string kMixed = Crlf(
    "From: a@x\n"
    "Content-Type: multipart/mixed; boundary=\"XYZ\"\n"
    "\n"
    "This is a preamble.\n"
    "--XYZ\n"
    "Content-Type: text/plain\n"
    "\n"
    "Hello\n"
    "--XYZ\n"
    "Content-Type: application/pdf; name=\"r.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0x\n"
    "LjQK\n"
    "--XYZ--\n"
    "epilogue\n");

// The outer boundary sits on a folded header line, so the header must be unfolded to find it.
// Under the outer multipart are an alternative, an image and a message/rfc822 part whose content
// is itself a multipart.
inline const std::string kNested = Crlf(
    "Content-Type: multipart/mixed;\n"
    "\tboundary=outer\n"
    "\n"
    "--outer\n"
    "Content-Type: multipart/alternative; boundary=inner\n"
    "\n"
    "--inner\n"
    "Content-Type: text/plain\n"
    "\n"
    "plain\n"
    "--inner\n"
    "Content-Type: text/html\n"
    "\n"
    "<p>html</p>\n"
    "--inner--\n"
    "\n"
    "--outer\n"
    "Content-Type: image/png; name=a.png\n"
    "Content-Disposition: inline; filename=a.png\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "iVBORw0K\n"
    "--outer\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "Content-Type: multipart/mixed; boundary=deep\n"
    "\n"
    "--deep\n"
    "\n"
    "x\n"
    "--deep--\n"
    "--outer--\n");

// A multipart with no boundary parameter, so the "--XYZ" line matches no declared boundary.
inline const std::string kNoBoundary = Crlf(
    "Content-Type: multipart/mixed\n"
    "\n"
    "--XYZ\n"
    "Content-Type: text/plain\n"
    "\n"
    "x\n");

// The last part runs to the end of the input with no close delimiter.
inline const std::string kNoClose = Crlf(
    "Content-Type: multipart/related; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/html\n"
    "\n"
    "<img src=cid:1>\n"
    "--b\n"
    "Content-Type: image/gif; name=\"1.gif\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "R0lGODlh\n");

// The five named messages first, then short edge cases, none of which the table expects to parse
// cleanly.
inline std::vector<std::string> VariedMessages() {
    std::vector<std::string> all = {kPlain, kMixed, kNested, kNoBoundary, kNoClose};
    all.push_back(Crlf("Subject: =?UTF-8?B?w6k=?=\nContent-Type: text/plain; name=n.txt\n\nbody"));
    // The last part has a header line and an empty body.
    all.push_back(Crlf("Content-Type: multipart/mixed; boundary=q\n\n--q\nX: 1\n\n--q"));  // no CR LF
    all.push_back(Crlf("A: 1\nB: 2"));                                                     // header fails
    // A quoted boundary containing a space, which the delimiter lines must repeat exactly.
    all.push_back(Crlf("Content-Type: multipart/mixed; boundary=\"a b\"\n\n--a b\n\nx\n--a b--\n"));
    // Built with an explicit length so the two NUL bytes stay in the string. It is not passed
    // through Crlf: an empty header, a blank line, then zero bytes.
    all.push_back(std::string("\r\n\r\n\0\0", 6));
    return all;
}

}  // namespace tallow::mime::testing
