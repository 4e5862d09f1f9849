#pragma once
// The two snapshot commands of the frame: load (317) and save (318). Both run
// to the end on the UI thread.

class CMainFrame;

void OnSnapshotLoad(CMainFrame& frame);
void OnSnapshotSave(CMainFrame& frame);
