#pragma once
// The about window: product title, running version and the maker's web site,
// and on its second tab the version check against the update server with the
// upgrade button that downloads and starts the updater.
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class about : public QDialog {
    Q_OBJECT
public:
    explicit about(QWidget *parent = nullptr);

    // The running version ("3.2.15"); tests may set another before the load.
    QString currentVersion;

    QFrame *SSPanel;
    QLabel *Label1;
    QTabWidget *SSIndexTab;
    QLabel *Label_0, *Label_1, *Label_3, *Label_4, *Label_5, *Label_6, *Label_7, *Label_8, *Label_9;
    QPushButton *SSCommand2_3;
    QCheckBox *SSCheck;
    QPushButton *Command_0, *Command_1;
    QPlainTextEdit *Text1; // hidden: the decoded page

    // The version between the markers "最新版本" and "结束" of the page,
    // untrimmed; false when a marker is missing or "结束" comes first.
    static bool latestVersion(const QString &page, QString &version);

    void Form_Load();
    // Each activation: shows the version and runs the check (never two at once).
    void Form_Activate();
    void checkVersion();
    bool checking() const { return m_checking; }

public slots:
    void Command_Click(int index);
    void SSCommand2_Click(int index);

protected:
    bool event(QEvent *e) override;

private:
    void upgrade();
    bool m_loaded = false;
    bool m_checking = false;
};
