// Small messages that once kept the viewer busy for minutes, each grown to
// a chosen size. The bounds tests time them; fuzz/make_hostile_seeds.py
// writes small ones as fuzzing seeds.
#pragma once

#include <cstddef>
#include <string>

namespace tallow::testing {

// A Subject of "=?x?z? " repeated: an unknown encoding letter and never a
// closing "?=".
inline std::string UnclosedEncodedWords(size_t bytes) {
    std::string m = "Subject: ";
    m.reserve(bytes + 64);
    while (m.size() < bytes) m += "=?x?z? ";
    return m + "\n\nbody\n";
}

// multipart/related nested `depth` levels, each naming its only child as its
// start part, around an image: no level has a text body.
// Boundaries and ids of one width: none is a prefix of another.
inline std::string LevelName(int level) { return std::to_string(100000 + level); }

inline std::string NestedRelatedParts(int depth) {
    std::string m = "Subject: related\n";
    for (int i = 0; i < depth; ++i) {
        const std::string n = LevelName(i);
        m += "Content-Type: multipart/related; boundary=\"r" + n + "\"; start=\"<p" + n + ">\"\n\n--r" + n +
             "\nContent-ID: <p" + n + ">\n";
    }
    m += "Content-Type: image/png\n\nx\n";
    for (int i = depth - 1; i >= 0; --i) m += "--r" + LevelName(i) + "--\n";
    return m;
}

// `levels` nested multiparts around `bytes` of "--" lines: a delimiter
// candidate every four bytes, none of them a boundary.
inline std::string NestedPartsAroundDashLines(int levels, size_t bytes) {
    std::string m = "Subject: dashes\n";
    for (int i = 0; i < levels; ++i)
        m += "Content-Type: multipart/mixed; boundary=\"b" + LevelName(i) + "\"\n\n--b" + LevelName(i) + "\n";
    m += "Content-Type: text/plain\n\n";
    m.reserve(m.size() + bytes + 16 * static_cast<size_t>(levels));
    for (size_t n = 0; n < bytes; n += 3) m += "--\n";
    for (int i = levels - 1; i >= 0; --i) m += "--b" + LevelName(i) + "--\n";
    return m;
}

// An HTML body with `count` distinct "cid:" references beside one image part.
inline std::string ManyContentIdReferences(size_t count) {
    std::string m =
        "Subject: references\nContent-Type: multipart/related; boundary=\"c\"\n\n--c\n"
        "Content-Type: text/html\n\n<html><body>";
    m.reserve(m.size() + count * 20 + 128);
    for (size_t i = 0; i < count; ++i) m += "<img src=\"cid:i" + std::to_string(i) + "\">";
    return m + "</body></html>\n--c\nContent-Type: image/png\nContent-ID: <i7>\n\nx\n--c--\n";
}

}  // namespace tallow::testing
