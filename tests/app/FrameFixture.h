#pragma once
// A main frame with scripted prompts, for one test at a time.
#include "app/Application.h"
#include "app/MainFrame.h"
#include "dialogs/UiPrompts.h"

#include <QFile>
#include <QTest>

#include <memory>
#include <optional>

struct FrameFixture {
    tallow::ui::ScriptedPrompts prompts;
    std::unique_ptr<CMainFrame> frame;
    std::optional<int> exitCode;

    FrameFixture() {
        prompts.InstallAll();
        frame = std::make_unique<CMainFrame>();
        frame->m_terminate = [this](int code) { exitCode = code; };
        frame->resize(1200, 800);
        frame->show();
    }
    ~FrameFixture() {
        // Never leave a worker running against a frame that goes away.
        QTRY_VERIFY_WITH_TIMEOUT(!frame->IsWorkerRunning(), 20000);
        frame.reset();
        tallow::ui::ScriptedPrompts::UninstallAll();
    }

    QStringList Messages() const { return prompts.Texts(); }
    MailboxSession& Session() const { return frame->Session(); }
};

// The log file's bytes as UTF-16 lines (after the byte-order mark).
inline QStringList LogLines(const QString& path, bool* hasBom = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (hasBom) *hasBom = bytes.startsWith("\xFF\xFE");
    const QByteArray body = bytes.startsWith("\xFF\xFE") ? bytes.mid(2) : bytes;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}
