#include "views/ListWorker.h"

int ShowMailboxItemsThread(CMainFrame&) { return 0; }
void StartListWorker(CMainFrame&) {}
