#pragma once
// Turns a rendered ".mht" message file into the clean document the engine is
// shown, written beside it; returns that file's path, or empty on failure.

#include <QString>

QString WriteBrowserDocumentFile(const QString& mhtPath);
