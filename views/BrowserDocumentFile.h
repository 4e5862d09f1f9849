#pragma once
// Turns a rendered ".mht" message file into the clean document the engine is
// shown, written beside it as "<name>-view.mht".

#include <QString>

// Writes the document unless an up-to-date one is already there; returns its
// path, or empty on failure. The preview worker calls it first, so the
// parsing of a large message happens off the UI thread and the browser finds
// the document ready.
QString WriteBrowserDocumentFile(const QString& mhtPath);
