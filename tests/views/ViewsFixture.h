#pragma once
// Mailboxes made on the fly and put into a frame the way a scan leaves them:
// an entry in m_mailboxes and a file node with its count node in the tree.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/MainFrame.h"
#include "scan/MailboxFile.h"
#include "scan/PathText.h"
#include "tests/app/FrameFixture.h"
#include "views/XHtmlTree.h"

inline QString WriteMailbox(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

inline QString QStr(const std::u16string& s) { return QString::fromStdU16String(s); }

// Adds the mailbox at path; offsets empty means: scan it for "From " lines.
// Returns the count node (or the file node when the file does not open).
inline HTREEITEM AddMailbox(CMainFrame& frame, const QString& path, std::vector<uint64_t> offsets = {}) {
    tallow::MailboxEntry entry;
    entry.strPath = path.toStdU16String();
    entry.bIsImm = tallow::IsImmPath(entry.strPath);
    entry.bHasAttachmentsDir = entry.bIsImm && tallow::FolderExists(tallow::AttachmentsFolderOf(entry.strPath));
    entry.pFile = std::make_unique<tallow::MailboxFile>();
    const bool opened = entry.pFile->Open(entry.strPath);
    if (opened) {
        if (offsets.empty()) entry.pFile->ScanFromLines();
        else entry.pFile->m_offsets = std::move(offsets);
    }
    const uint64_t count = tallow::MessageCount(entry.pFile->m_offsets);
    frame.Session().m_mailboxes.push_back(std::move(entry));
    const quintptr index = frame.Session().m_mailboxes.size();
    CXHtmlTree* tree = frame.m_pMailboxTree;
    HTREEITEM fileNode = tree->InsertItem(path, 1, 1, nullptr, TVI_LAST);
    tree->SetItemData(fileNode, index);
    if (!opened) return fileNode;
    HTREEITEM countNode =
        tree->InsertItem(QStr(tallow::CountNodeText(path.toStdU16String(), count)), 1, 1, fileNode, TVI_FIRST);
    tree->SetItemData(countNode, index);
    tree->Expand(fileNode);
    return countNode;
}

// One small Unix mailbox: three messages, the second with two attachments
// and a text attachment that is not listed.
inline QByteArray ThreeMessages() {
    return QByteArray(
        "From a@example.com Mon Jan  1 00:00:00 2024\n"
        "From: Alice <a@example.com>\nTo: Bob <b@example.com>\nSubject: First\n"
        "Date: Mon, 1 Jan 2024 10:00:00 +0000\nContent-Type: text/plain\n\nHello Bob\n"
        "\n"
        "From c@example.com Tue Jan  2 00:00:00 2024\n"
        "From: Carol <c@example.com>\nTo: Dan <d@example.com>\nSubject: =?UTF-8?Q?Caf=C3=A9?= files\n"
        "Date: Tue, 2 Jan 2024 11:00:00 +0000\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"XX\"\n\n"
        "--XX\nContent-Type: text/html; charset=utf-8\n\n<p>See the <b>files</b></p>\n"
        "--XX\nContent-Type: application/pdf; name=\"a.pdf\"\nContent-Disposition: attachment; filename=\"a.pdf\"\n"
        "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n"
        "--XX\nContent-Type: application/msword; name=\"b.doc\"\nContent-Disposition: attachment; filename=\"b.doc\"\n"
        "Content-Transfer-Encoding: base64\n\n0M8R4A==\n"
        "--XX\nContent-Type: text/plain; name=\"notes.txt\"\nContent-Disposition: attachment; "
        "filename=\"notes.txt\"\n\n"
        "notes\n--XX--\n"
        "\n"
        "From e@example.com Wed Jan  3 00:00:00 2024\n"
        "From: Eve <e@example.com>\nTo: Fay <f@example.com>\nSubject: Third\n"
        "Date: Wed, 3 Jan 2024 12:00:00 +0000\n\nBye\n");
}
