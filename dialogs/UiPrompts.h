#pragma once
// Everything that asks the user or leaves the program goes through one small
// interface each: message boxes, file dialogs, the folder browser and "open
// this web page". The real implementations use Qt's dialogs and
// QDesktopServices; tests and the test hook install scripted ones with the
// Set* functions. All of them are used on the UI thread only.
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class QWidget;

namespace tallow::ui {

enum class Buttons { Ok, YesNo };
enum class Icon { Information, Question, Warning };
enum class Answer { Ok, Yes, No, Cancel };

class MessageBoxPrompt {
  public:
    virtual ~MessageBoxPrompt() = default;
    // owner may be null (a box with no owner window).
    virtual Answer Show(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon) = 0;
};

class FileDialogPrompt {
  public:
    virtual ~FileDialogPrompt() = default;
    // Several existing files; empty when cancelled. filter uses Qt's syntax
    // ("Mbox files (*.mbox);;All files (*)").
    virtual QStringList OpenFiles(QWidget* owner, const QString& caption, const QString& directory,
                                  const QString& filter) = 0;
    // One file name to write; empty when cancelled.
    virtual QString SaveFile(QWidget* owner, const QString& caption, const QString& suggestedPath,
                             const QString& filter) = 0;
    // One existing file to read; empty when cancelled.
    virtual QString OpenFile(QWidget* owner, const QString& caption, const QString& directory,
                             const QString& filter) = 0;
};

class FolderPrompt {
  public:
    virtual ~FolderPrompt() = default;
    // A folder; empty when cancelled.
    virtual QString BrowseFolder(QWidget* owner, const QString& caption, const QString& startFolder) = 0;
};

class WebPagePrompt {
  public:
    virtual ~WebPagePrompt() = default;
    // Opens an http(s) or mailto address with the system's default handler.
    virtual bool OpenUrl(const QString& url) = 0;
};

// The installed implementations (the real ones unless a test set others).
MessageBoxPrompt& MessageBoxes();
FileDialogPrompt& FileDialogs();
FolderPrompt& Folders();
WebPagePrompt& WebPages();

// Install an implementation (not owned; null restores the real one).
void SetMessageBoxes(MessageBoxPrompt* prompt);
void SetFileDialogs(FileDialogPrompt* prompt);
void SetFolders(FolderPrompt* prompt);
void SetWebPages(WebPagePrompt* prompt);

// The information box of the product: caption "Tallow MBOX File Viewer v18.0".
Answer InfoBox(QWidget* owner, const QString& text);
// Yes/No with the information icon (Stop) or the question icon (close).
bool AskYesNo(QWidget* owner, const QString& text, Icon icon = Icon::Information);

// Scripted implementations for tests and the test hook: answers are taken
// from queues in order; when a queue is empty the default answer is used.
// Every prompt is recorded.
struct RecordedPrompt {
    QString kind;  // "message", "open-files", "open-file", "save-file", "folder", "url"
    QString text;  // message text, dialog caption or address
    QString caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::Information;
    bool hadOwner = false;
};

class ScriptedPrompts : public MessageBoxPrompt, public FileDialogPrompt, public FolderPrompt, public WebPagePrompt {
  public:
    std::deque<Answer> answers;              // for Yes/No boxes; Ok boxes take none
    std::deque<QStringList> fileSelections;  // for OpenFiles, OpenFile (first) and SaveFile (first)
    std::deque<QString> folders;
    Answer defaultAnswer = Answer::No;
    std::vector<RecordedPrompt> recorded;

    Answer Show(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon) override;
    QStringList OpenFiles(QWidget* owner, const QString& caption, const QString& directory,
                          const QString& filter) override;
    QString SaveFile(QWidget* owner, const QString& caption, const QString& suggestedPath,
                     const QString& filter) override;
    QString OpenFile(QWidget* owner, const QString& caption, const QString& directory, const QString& filter) override;
    QString BrowseFolder(QWidget* owner, const QString& caption, const QString& startFolder) override;
    bool OpenUrl(const QString& url) override;

    // Installs this object for all four interfaces / restores the real ones.
    void InstallAll();
    static void UninstallAll();

    // Texts of the recorded prompts of one kind, in order.
    QStringList Texts(const QString& kind = QStringLiteral("message")) const;
};

}  // namespace tallow::ui
