#pragma once
// Compaction of the database file: a fresh keyed copy without the free pages,
// checked, then renamed over db.mdb.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace ComprimirAccess2000 {

// "1023 bytes", "1.50 Kb", "5.00 Mb", "1.00 Gb"; a file that cannot be
// measured counts as 0 bytes.
QString FileSizeText(const QString &path);
QString sizeText(qint64 bytes);

// Compacts the file at path in place (every connection to it closed). True
// when the compact copy replaced the file; on any failure the file is left as
// it was and Temporal.mdb is removed again.
bool CompactDB(const QString &path, bool showMessages, const QString &password);

// Test seam: called with "exported" when Temporal.mdb is written and with
// "checked" just before it replaces the database; throwing aborts the work.
using StageHook = std::function<void(const QString &stage)>;
void setStageHook(StageHook hook);

} // namespace ComprimirAccess2000

namespace MainModule {
// Closes the shared connection, compacts, reopens. True when the connection
// is open again; compacted (when given) tells whether the file was replaced.
bool yasuo(const QString &path, const QString &password, bool *compacted = nullptr);
} // namespace MainModule

class YaSuoDB : public QDialog {
    Q_OBJECT
public:
    explicit YaSuoDB(QWidget *parent = nullptr);

    QLabel *Label_0, *Label_1, *Label_2;
    QLabel *SSPanel_0, *SSPanel_1, *SSPanel_2, *SSPanel_3;
    QPushButton *PushButton_0, *PushButton_1;

public slots:
    // "开始优化！". True when the database was compacted and reopened.
    bool PushButton_0_Click();

private:
    QString m_path;
    QString m_password;
};
