#pragma once
// The preview browser's own URL scheme. Documents are handed over in memory
// and served from there: the engine reads no file and reaches no network.
//   tallow-preview://blank/            the empty page
//   tallow-preview://view/blank            the empty page
//   tallow-preview://view/<slot>/<serial>  the current document of a slot
//   cid:<reference>                        an inline part of the document
//                                          served last

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <vector>

#include "presentation/BrowserDocument.h"

class QWebEngineProfile;

inline constexpr char kPreviewScheme[] = "tallow-preview";

// Tells the engine about the schemes. Must run before the QApplication exists.
void RegisterPreviewScheme();

// Serves the schemes to the pages of `profile` (once per profile).
void InstallPreviewSchemeHandler(QWebEngineProfile* profile);

QUrl PreviewBlankUrl();
bool IsPreviewUrl(const QUrl& url);

// Makes a document (its parts, the body first) the current one of `slot`,
// replacing the one before; returns its address. Any thread. The address of
// a replaced document serves the blank page. `slot` is lower-case letters,
// digits and "-".
QUrl PublishPreviewDocument(const QString& slot, const std::vector<tallow::BrowserDocumentPart>& parts);

// The same for a page of HTML.
QUrl PublishPreviewPage(const QString& slot, const QByteArray& html);

// Forgets the document `url` names, if it is still its slot's current one.
void DropPreviewDocument(const QUrl& url);

// The slot the frame publishes the previewed message into.
inline const QString kMessagePreviewSlot = QStringLiteral("message");
