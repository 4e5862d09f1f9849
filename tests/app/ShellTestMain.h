/*
 * Supplies the main() for each shell widget test through one macro, so every test binary starts
 * with the same environment. Each run gets its own temporary HOME with config, tmp and run
 * folders, and TMPDIR and XDG_RUNTIME_DIR point into it. Files the tests write, such as logs,
 * locks and temporary mailboxes, therefore stay inside that folder and are removed when main
 * returns. Every environment variable and application attribute is set before the QApplication is
 * constructed, because Qt and WebEngine read them at startup.
 */
#pragma once
// main() for the shell's widget tests: a private HOME, config, temp and
// runtime folder for every run, the offscreen platform, and WebEngine's
// prerequisites set before the QApplication exists.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "views/PreviewScheme.h"

// The run folder is made owner-only (0700), which Qt requires of XDG_RUNTIME_DIR. A
// QT_QPA_PLATFORM already set by the caller is kept, and offscreen is only the fallback. The
// WebEngine sandbox is turned off only for root, because Chromium's sandbox will not start as
// root. Shared OpenGL contexts and the preview scheme must both be set up before QApplication
// exists. The home QTemporaryDir outlives qExec, so the test never loses its folders mid-run.
#define TALLOW_SHELL_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv) {                                                                    \
        QTemporaryDir home;                                                                              \
        qputenv("HOME", home.path().toUtf8());                                                           \
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());                                  \
        QDir(home.path()).mkpath("tmp");                                                                 \
        QDir(home.path()).mkpath("run");                                                                 \
        QFile::setPermissions(home.path() + "/run",                                                      \
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); \
        qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());                                              \
        qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());                                     \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");     \
        if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                 \
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        RegisterPreviewScheme();                                                                         \
        QApplication app(argc, argv);                                                                    \
        TestClass test;                                                                                  \
        return QTest::qExec(&test, argc, argv);                                                          \
    }
