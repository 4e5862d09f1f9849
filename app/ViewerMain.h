#pragma once
// The whole run of the viewer, from its command line to the end of the event
// loop. extend, when given, sees the application object before it starts.
#include <functional>

class CTallowFenwickProjApp;

int RunViewer(int argc, char** argv, const std::function<void(CTallowFenwickProjApp&)>& extend = {});
