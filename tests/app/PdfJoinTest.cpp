// Joining printed messages into one PDF file: pages in order, and no file
// left behind when a part is broken or the user stops.
#include "ShellTestMain.h"

#include <qpdf/QPDF.hh>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include "app/PdfJoin.h"

namespace {

// A PDF file whose pages each hold one line of text.
void WritePdf(const QString& path, const QStringList& pageTexts) {
    // Pages are A6. The text sits at 100, 300 in the writer's device units, and newPage runs only
    // before each page after the first.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    for (int i = 0; i < pageTexts.size(); ++i) {
        if (i > 0) writer.newPage();
        painter.drawText(QPointF(100, 300), pageTexts[i]);
    }
}

// The pages of a well-formed file: read without repairs, every page's
// content stream decoded (a wrong length or offset throws).
int PageCount(const QString& path) {
    QPDF pdf;
    // With recovery off, qpdf throws on a damaged file instead of repairing it. Any warning still
    // returns −1, so a file that reads with complaints does not count as good.
    pdf.setAttemptRecovery(false);
    pdf.processFile(path.toStdString().c_str());
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFObjectHandle contents = page.getKey("/Contents");
        // /Contents is either one stream or an array of streams; decoding every part makes a wrong
        // length or offset fail here.
        if (contents.isStream()) contents.getStreamData();
        else
            for (QPDFObjectHandle part : contents.aitems()) part.getStreamData();
    }
    if (pdf.anyWarnings()) return -1;
    return static_cast<int>(pdf.getAllPages().size());
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class PdfJoinTest : public QObject {
    Q_OBJECT
  private:
    // One folder serves every row of the data-driven test. ThreeParts rewrites a, b and c on each
    // call, so a middle part broken by an earlier row is restored.
    QTemporaryDir m_dir;

    std::vector<std::string> ThreeParts() {
        WritePdf(m_dir.filePath("a.pdf"), {"Alpha one"});
        WritePdf(m_dir.filePath("b.pdf"), {"Bravo one", "Bravo two"});
        WritePdf(m_dir.filePath("c.pdf"), {"Charlie one"});
        return {m_dir.filePath("a.pdf").toStdString(), m_dir.filePath("b.pdf").toStdString(),
                m_dir.filePath("c.pdf").toStdString()};
    }

  private slots:
    void joinsEveryPageInOrderOverAnOldFile() {
        const std::vector<std::string> parts = ThreeParts();
        const QString target = m_dir.filePath("joined.pdf");
        QFile old(target);
        // The target is filled with "old" first, so the join must replace an existing file.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        std::string error;
        QVERIFY2(tallow::keep::JoinPdfFiles(
                     parts, target.toStdString(), [] { return true; }, error),
                 error.c_str());
        QCOMPARE(PageCount(target), 4);
        // No hidden file matching .*.part is left in the folder after the join.
        QVERIFY(QDir(m_dir.path()).entryList({".*.part"}, QDir::Hidden | QDir::Files).isEmpty());

        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed: the text order is not checked");
        QProcess run;
        run.start(pdftotext, {target, "-"});
        QVERIFY(run.waitForFinished(30000));
        // pdftotext separates pages with form feeds, so piece i holds the text of page i.
        const QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(QChar('\f'));
        const QStringList expected = {"Alpha one", "Bravo one", "Bravo two", "Charlie one"};
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(pages.value(i).contains(expected[i]), qPrintable(pages.value(i)));
    }

    void leavesNoFileOnFailureOrStop_data() {
        QTest::addColumn<QString>("brokenPart");  // written over the middle part ("" keeps it)
        QTest::addColumn<bool>("removePart");
        QTest::addColumn<int>("keepGoingCalls");  // keepGoing() turns false after this many calls; -1 never
        QTest::newRow("not a PDF") << QString("just some text\n") << false << -1;
        QTest::newRow("cut short") << QString("%PDF-1.4\n1 0 obj <<") << false << -1;
        QTest::newRow("missing") << QString() << true << -1;
        // With keepGoingCalls 1, the first keepGoing() call returns true and the second returns
        // false. With 3, the fourth call is the first to return false.
        QTest::newRow("stopped while reading") << QString() << false << 1;
        QTest::newRow("stopped while writing") << QString() << false << 3;
    }
    void leavesNoFileOnFailureOrStop() {
        QFETCH(QString, brokenPart);
        QFETCH(bool, removePart);
        QFETCH(int, keepGoingCalls);
        const std::vector<std::string> parts = ThreeParts();
        const QString middle = QString::fromStdString(parts[1]);
        // An empty string leaves the middle part intact; the "missing" row instead deletes that
        // part.
        if (!brokenPart.isEmpty()) {
            QFile file(middle);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(brokenPart.toUtf8());
        }
        if (removePart) QVERIFY(QFile::remove(middle));
        const QString target = m_dir.filePath("kept.pdf");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.write("old") == 3);
        old.close();

        int calls = 0;
        std::string error;
        const bool joined = tallow::keep::JoinPdfFiles(
            parts, target.toStdString(), [&] { return keepGoingCalls < 0 || calls++ < keepGoingCalls; }, error);
        QVERIFY(!joined);
        QVERIFY(!error.empty());
        if (keepGoingCalls >= 0) QCOMPARE(error, std::string("stopped"));
        // After a failure or a stop, the old target is left unchanged, byte for byte.
        QCOMPARE(ReadAll(target), QByteArray("old"));
        QVERIFY(QDir(m_dir.path()).entryList({".*.part"}, QDir::Hidden | QDir::Files).isEmpty());
    }
};

TALLOW_SHELL_TEST_MAIN(PdfJoinTest)
#include "PdfJoinTest.moc"
