#pragma once
// The "File Viewer" tab: a painted header box with Subject, From, To and Date,
// the attachment strip with file-type icons, and the preview browser below.

#include <QFont>
#include <QString>
#include <QWidget>

class QListWidget;
class CTallowmereWebBrowser;

class CTallowStaticViewer : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kControlId = 322;
    static constexpr int kAttachmentListId = 329;

    explicit CTallowStaticViewer(QWidget* parent = nullptr);

    // Empties the texts and the attachment strip and leaves the full-pane layout.
    void Reset();
    void SetHeaderTexts(const QString& subject, const QString& from, const QString& to, const QString& date);
    void AddAttachment(const QString& fileName);
    // Silent mode on, then navigate the browser to a local page.
    void Navigate(const QString& path);

    QString Subject() const { return m_strSubject; }
    QString From() const { return m_strFrom; }
    QString To() const { return m_strTo; }
    QString Date() const { return m_strDate; }
    bool IsFullPane() const { return m_bFullPane != 0; }
    QListWidget* AttachmentList() const { return m_pAttachments; }
    CTallowmereWebBrowser* Browser() const { return m_pBrowser; }
    QStringList AttachmentNames() const;

  signals:
    // A double click or Enter on a strip item: open it.
    void attachmentActivated(int item);
    // The context menu of the strip: item is -1 over empty space.
    void attachmentMenuRequested(int item, const QPoint& globalPos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void LayoutChildren();

    QString m_strSubject, m_strFrom, m_strTo, m_strDate;
    QFont m_boldFont, m_normalFont;
    QRect m_headerBox;
    QListWidget* m_pAttachments = nullptr;
    CTallowmereWebBrowser* m_pBrowser = nullptr;
    int m_bFullPane = 0;
};
