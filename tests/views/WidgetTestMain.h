#pragma once
// main() for the widget tests: offscreen platform, the engine's shared GL
// contexts, and no sandbox when running as root (CI), where it cannot start.

#include <QApplication>
#include <QtTest>

#include <unistd.h>

#include "views/PreviewScheme.h"

#define TALLOW_WIDGET_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char** argv) {                                                                \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                             \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                  \
        RegisterPreviewScheme();                                                                     \
        QApplication app(argc, argv);                                                                \
        TestClass test;                                                                              \
        return QTest::qExec(&test, argc, argv);                                                      \
    }
