#include "views/PreviewWorker.h"

int ShowMessagePreviewThread(CMainFrame&) { return 1; }
void StartPreviewWorker(CMainFrame&) {}
