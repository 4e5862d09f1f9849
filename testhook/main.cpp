// The viewer with its end-to-end driver: the same program, plus the line
// channel that scripts use to drive it.
#include "app/Application.h"
#include "app/ViewerMain.h"
#include "testhook/TestHook.h"

int main(int argc, char** argv) {
    return RunViewer(argc, argv, [](CTallowFenwickProjApp& app) {
        app.m_beforeStart = [] { tallow::testhook::InstallHookPrompts(); };
        app.m_frameShown = [](CMainFrame& frame) { tallow::testhook::StartTestHook(frame); };
    });
}
