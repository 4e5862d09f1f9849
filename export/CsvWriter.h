// The message list as RFC 4180 CSV in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "presentation/MessageRow.h"

namespace tallow::exporting {

// "item,offset,to,from,subject,date,attachments" and CR LF.
std::string CsvHeaderRow();

// One row: the texts as the list shows them, attachments as true/false.
std::string CsvRow(const MessageRow& row, uint64_t offset);

// A field, quoted when it holds a comma, a double quote, CR or LF (quotes
// doubled inside).
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace tallow::exporting
