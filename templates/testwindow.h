#pragma once
// The developer's test bench "打印测试": the layout rows of one template
// written to a layout CSV and read back, a sample delivery note through the
// shipped report layout, and the maker's format list page. No window opens it.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace platform::report {
class Report;
}

class test : public QDialog {
    Q_OBJECT
public:
    explicit test(QWidget *parent = nullptr);

    static inline const QString kTemplate = QStringLiteral("顺丰四日件");

    QPushButton *Command1;   // dump
    QPushButton *Command2;   // read back
    QPushButton *Command[3]; // 预览, 打印, 显示最新模板
    QPlainTextEdit *Text1;   // the fetched page
    QProgressBar *ProgressBar1;

    // The layout CSV in the program folder.
    static QString csvPath();

    void Command1_Click();
    void Command2_Click();
    void Command_Click(int index);
    // Prepares the sample report of one delivery note.
    void DaYin(const QString &number);
    // The prepared report (null before DaYin).
    platform::report::Report *report() const { return m_report; }
    QString querySql() const { return m_sql; }

private:
    void getnewBBH();

    platform::report::Report *m_report = nullptr;
    QString m_sql;
    QString m_url;
};
