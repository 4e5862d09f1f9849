/*
 * Supplies message boxes, file and folder pickers and URL opening through four prompt interfaces.
 * Each accessor returns the prompt installed with its setter, or else one static RealPrompts,
 * which shows Qt dialogs and keeps each picker's last folder through lastfolder. ScriptedPrompts
 * answers from queues and records every call; InstallAll puts it behind all four accessors until
 * UninstallAll. InfoBox and AskYesNo add the product caption and go through MessageBoxes(), so
 * they follow whichever prompt is installed.
 */
#include "dialogs/UiPrompts.h"

#include "dialogs/LastFolders.h"
#include "resources/ProductInfo.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace tallow::ui {
namespace {

class RealPrompts : public MessageBoxPrompt, public FileDialogPrompt, public FolderPrompt, public WebPagePrompt {
  public:
    Answer Show(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon) override {
        QMessageBox box(owner);
        box.setWindowTitle(caption);
        box.setText(text);
        // Any icon other than Question or Warning shows as Information.
        box.setIcon(icon == Icon::Question  ? QMessageBox::Question
                    : icon == Icon::Warning ? QMessageBox::Warning
                                            : QMessageBox::Information);
        if (buttons == Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        const int result = box.exec();
        // Only an explicit Yes gives Answer::Yes; any other result of a Yes/No box counts as No.
        if (buttons == Buttons::YesNo) return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
        return Answer::Ok;
    }
    // The file dialogs open in the folder they showed last (when the caller
    // names none) and remember the folder of what was chosen.
    QStringList OpenFiles(QWidget* owner, const QString& caption, const QString& directory,
                          const QString& filter) override {
        // The kind and caption name the remembered folder, so caption "Open" gives
        // "open-files/Open".
        const QString dialog = QStringLiteral("open-files/") + caption;
        const QStringList chosen = QFileDialog::getOpenFileNames(owner, caption, StartIn(dialog, directory), filter);
        // Only the folder of the first chosen file is remembered.
        if (!chosen.isEmpty()) lastfolder::Remember(dialog, chosen.first());
        return chosen;
    }
    QString SaveFile(QWidget* owner, const QString& caption, const QString& suggestedPath,
                     const QString& filter) override {
        const QString dialog = QStringLiteral("save-file/") + caption;
        const QString chosen = QFileDialog::getSaveFileName(owner, caption, StartIn(dialog, suggestedPath), filter);
        // A cancelled dialog returns an empty name, which Remember ignores, so the old folder
        // stays.
        lastfolder::Remember(dialog, chosen);
        return chosen;
    }
    QString OpenFile(QWidget* owner, const QString& caption, const QString& directory, const QString& filter) override {
        const QString dialog = QStringLiteral("open-file/") + caption;
        const QString chosen = QFileDialog::getOpenFileName(owner, caption, StartIn(dialog, directory), filter);
        lastfolder::Remember(dialog, chosen);
        return chosen;
    }
    QString BrowseFolder(QWidget* owner, const QString& caption, const QString& startFolder) override {
        const QString dialog = QStringLiteral("folder/") + caption;
        const QString chosen = QFileDialog::getExistingDirectory(owner, caption, StartIn(dialog, startFolder));
        // A folder choice is remembered as the folder itself, not its parent.
        lastfolder::Remember(dialog, chosen, true);
        return chosen;
    }

  private:
    static QString StartIn(const QString& dialog, const QString& given) {
        // An explicit start folder wins over the remembered one.
        return given.isEmpty() ? lastfolder::Get(dialog) : given;
    }

  public:
    bool OpenUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
};

RealPrompts& Real() {
    static RealPrompts real;
    return real;
}

MessageBoxPrompt* g_messageBoxes = nullptr;
FileDialogPrompt* g_fileDialogs = nullptr;
FolderPrompt* g_folders = nullptr;
WebPagePrompt* g_webPages = nullptr;

}  // namespace

// An installed prompt is not owned and is used until its setter is called with nullptr, which
// brings back the real one.
MessageBoxPrompt& MessageBoxes() { return g_messageBoxes ? *g_messageBoxes : Real(); }
FileDialogPrompt& FileDialogs() { return g_fileDialogs ? *g_fileDialogs : Real(); }
FolderPrompt& Folders() { return g_folders ? *g_folders : Real(); }
WebPagePrompt& WebPages() { return g_webPages ? *g_webPages : Real(); }

void SetMessageBoxes(MessageBoxPrompt* prompt) { g_messageBoxes = prompt; }
void SetFileDialogs(FileDialogPrompt* prompt) { g_fileDialogs = prompt; }
void SetFolders(FolderPrompt* prompt) { g_folders = prompt; }
void SetWebPages(WebPagePrompt* prompt) { g_webPages = prompt; }

Answer InfoBox(QWidget* owner, const QString& text) {
    return MessageBoxes().Show(owner, text, product::kCaption, Buttons::Ok, Icon::Information);
}

// True only for Answer::Yes.
bool AskYesNo(QWidget* owner, const QString& text, Icon icon) {
    return MessageBoxes().Show(owner, text, product::kCaption, Buttons::YesNo, icon) == Answer::Yes;
}

// ---- scripted ----

Answer ScriptedPrompts::Show(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon) {
    // Every call is recorded, the owner noted only as present or absent. Ok-only boxes never use a
    // scripted answer; a Yes/No box takes the next queued answer, or defaultAnswer when the queue
    // is empty.
    recorded.push_back({QStringLiteral("message"), text, caption, buttons, icon, owner != nullptr});
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (answers.empty()) return defaultAnswer;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList ScriptedPrompts::OpenFiles(QWidget* owner, const QString& caption, const QString&, const QString&) {
    recorded.push_back(
        {QStringLiteral("open-files"), caption, caption, Buttons::Ok, Icon::Information, owner != nullptr});
    // OpenFiles, SaveFile and OpenFile share the fileSelections queue and each takes its front
    // entry; an empty queue gives an empty answer.
    if (fileSelections.empty()) return {};
    QStringList files = fileSelections.front();
    fileSelections.pop_front();
    return files;
}

QString ScriptedPrompts::SaveFile(QWidget* owner, const QString& caption, const QString&, const QString&) {
    recorded.push_back(
        {QStringLiteral("save-file"), caption, caption, Buttons::Ok, Icon::Information, owner != nullptr});
    if (fileSelections.empty()) return {};
    const QStringList files = fileSelections.front();
    fileSelections.pop_front();
    // Only the first path of the entry is used, and an empty entry gives an empty string.
    return files.value(0);
}

QString ScriptedPrompts::OpenFile(QWidget* owner, const QString& caption, const QString&, const QString&) {
    recorded.push_back(
        {QStringLiteral("open-file"), caption, caption, Buttons::Ok, Icon::Information, owner != nullptr});
    if (fileSelections.empty()) return {};
    const QStringList files = fileSelections.front();
    fileSelections.pop_front();
    return files.value(0);
}

QString ScriptedPrompts::BrowseFolder(QWidget* owner, const QString& caption, const QString&) {
    recorded.push_back({QStringLiteral("folder"), caption, caption, Buttons::Ok, Icon::Information, owner != nullptr});
    // Folder answers come from their own queue.
    if (folders.empty()) return {};
    QString folder = folders.front();
    folders.pop_front();
    return folder;
}

bool ScriptedPrompts::OpenUrl(const QString& url) {
    // Opening a URL is only recorded and always reports success.
    recorded.push_back({QStringLiteral("url"), url, QString(), Buttons::Ok, Icon::Information, false});
    return true;
}

void ScriptedPrompts::InstallAll() {
    SetMessageBoxes(this);
    SetFileDialogs(this);
    SetFolders(this);
    SetWebPages(this);
}

void ScriptedPrompts::UninstallAll() {
    SetMessageBoxes(nullptr);
    SetFileDialogs(nullptr);
    SetFolders(nullptr);
    SetWebPages(nullptr);
}

// Collects the texts of the recorded calls of one kind in call order; for the pickers the text is
// the caption.
QStringList ScriptedPrompts::Texts(const QString& kind) const {
    QStringList texts;
    for (const RecordedPrompt& p : recorded)
        if (p.kind == kind) texts << p.text;
    return texts;
}

}  // namespace tallow::ui
