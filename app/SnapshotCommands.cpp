#include "app/SnapshotCommands.h"

void OnSnapshotLoad(CMainFrame&) {}
void OnSnapshotSave(CMainFrame&) {}
