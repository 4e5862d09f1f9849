#include "export/AttachmentExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export/OutputFile.h"
#include "export/SafeFileName.h"
#include "presentation/AttachmentNames.h"
#include "presentation/ForceHtmlContentType.h"
#include "presentation/MessagePreview.h"
#include "scan/PathText.h"
#include "text/TextCodec.h"

namespace tallow::exporting {
namespace {

SavedAttachment SaveBytes(const std::u16string& name, std::string_view content, const std::string& folder) {
  SavedAttachment saved;
  saved.name = name;
  OutputFile out;
  const std::string path = CreateUniqueFile(folder, SafeFileName(name), out, saved.error);
  if (path.empty()) return saved;
  if (!out.Write(content) || !out.Close()) {
    saved.error = out.ErrorText();
    ::unlink(path.c_str());  // a partial file is no attachment
    return saved;
  }
  saved.file = path;
  saved.bytes = content.size();
  return saved;
}

// Copies a referenced file of the "Attachments" folder in pieces.
SavedAttachment CopyReferencedFile(const std::u16string& name, const std::u16string& source,
                                   const std::string& folder) {
  SavedAttachment saved;
  saved.name = name;
  const int in = ::open(text::Utf16ToUtf8(source).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    saved.error = std::string("not found in the Attachments folder: ") + std::strerror(errno);
    return saved;
  }
  OutputFile out;
  const std::string path = CreateUniqueFile(folder, SafeFileName(name), out, saved.error);
  if (path.empty()) {
    ::close(in);
    return saved;
  }
  std::string buffer(size_t{1} << 20, '\0');
  uint64_t total = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      saved.error = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!out.Write(std::string_view(buffer.data(), static_cast<size_t>(n)))) break;
    total += static_cast<uint64_t>(n);
  }
  ::close(in);
  if (!out.Close() && ok) {
    saved.error = out.ErrorText();
    ok = false;
  }
  if (!ok) {
    ::unlink(path.c_str());
    return saved;
  }
  saved.file = path;
  saved.bytes = total;
  return saved;
}

}  // namespace

std::vector<SavedAttachment> SaveMessageAttachments(const MailboxEntry& entry, uint64_t index,
                                                    const std::string& folder) {
  std::vector<SavedAttachment> saved;
  MailboxFile& file = *entry.pFile;
  std::string bytes = ReadPreviewBytes(file, index);
  if (entry.bIsImm) {
    file.m_attachmentPaths.clear();
    file.AppendAttachmentReferences(bytes.data(), bytes.size());
    const std::vector<std::u16string> references = std::move(file.m_attachmentPaths);
    file.m_attachmentPaths.clear();
    const std::u16string attachments = AttachmentsFolderOf(entry.strPath);
    for (const std::u16string& reference : references) {
      const std::u16string name = AttachmentReferenceName(reference);
      saved.push_back(CopyReferencedFile(name, attachments + name, folder));
    }
    return saved;
  }
  ForceHtmlContentType(bytes);
  for (const AttachmentPart& part : AttachmentPartsOf(std::move(bytes)))
    saved.push_back(SaveBytes(part.name, part.content, folder));
  return saved;
}

}  // namespace tallow::exporting
