// Makes the browser show a Unix-mailbox message as HTML when no part of it
// says text/html or text/plain: the first "Content-Type:" header line is
// replaced by one naming text/html in ISO-8859-1.
#pragma once

#include <string>

namespace tallow {

// Rewrites `bytes` in place when needed; returns the new length.
size_t ForceHtmlContentType(std::string& bytes);

}  // namespace tallow
