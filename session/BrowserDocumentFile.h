#pragma once
// Turns a rendered ".mht" message file into the clean document the engine is
// shown, written beside it as "<name>-view.mht".

#include <QString>

#include "presentation/BrowserDocument.h"

// Writes the document unless an up-to-date one is already there; returns its
// path, or empty on failure. The preview worker calls it first, so the
// parsing of a large message happens off the UI thread and the browser finds
// the document ready.
QString WriteBrowserDocumentFile(const QString& mhtPath);

// The same with the words of a search marked: always written anew, so the
// browser's own call afterwards finds the marked document.
QString WriteMarkedBrowserDocumentFile(const QString& mhtPath, const tallow::MarkRanges& marks);
