/*
 * Builds CSV text for the message list: a fixed header, then one row per message. Each row holds
 * the item number, byte offset, four UTF-8 texts quoted when needed, and true or false, and ends
 * with CR LF.
 */
#include "export/CsvWriter.h"

#include "text/TextCodec.h"

namespace tallow::exporting {

std::string CsvHeaderRow() { return "item,offset,to,from,subject,date,attachments\r\n"; }

void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out += '"';
    for (char c : field) {
        // Each quote is doubled: He said "hi" becomes "He said ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string CsvRow(const MessageRow& row, uint64_t offset) {
    std::string out = std::to_string(row.item);
    out += ',';
    out += std::to_string(offset);
    for (const std::u16string* text : {&row.summary.To, &row.summary.From, &row.summary.Subject, &row.summary.Date}) {
        out += ',';
        AppendCsvField(out, text::Utf16ToUtf8(*text));
    }
    out += row.summary.hasAttachments ? ",true\r\n" : ",false\r\n";
    return out;
}

}  // namespace tallow::exporting
