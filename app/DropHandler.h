#pragma once
// Files and folders dropped on the main window. Files open as the Open
// dialog's OK would open them; a folder is searched as Search File does
// (every regular file below it, depth first, on a worker) and what it finds
// opens the same way. Anything else (a web address, a missing file) is
// refused with an output line.
#include <QObject>
#include <QStringList>
#include <QUrl>

class CMainFrame;

class CDropHandler : public QObject {
    Q_OBJECT
  public:
    explicit CDropHandler(CMainFrame& frame);

    // What the drop of these URLs does (the event filter calls it).
    void Drop(const QList<QUrl>& urls);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AddOutputLine(const QString& line);
    void OpenFiles(const QStringList& files, const QStringList& refusals);
    void SearchFoldersThenOpen(const QStringList& folders, const QStringList& files, const QStringList& refusals);

    CMainFrame& m_frame;
};
