#pragma once
// The print preview window "打印预览": shows a waybill report built by its
// caller and prints that same report object through the print options, so
// the print ends in the caller's print-end handling.
#include <QDialog>
#include <QString>
#include <QVector>

class QPushButton;

namespace platform::report {
class PrintViewer;
class Report;
} // namespace platform::report

class PublicPrinter_view : public QDialog {
    Q_OBJECT
public:
    explicit PublicPrinter_view(QWidget *parent = nullptr);

    // Shows rpt modal over aa until the user closes the window; strGeShi is
    // the print options' settings section.
    static void jk(QWidget *aa, platform::report::Report *rpt, const QString &strGeShi);

    // The steps of jk before the window shows: the viewer gets the report
    // itself and displays it.
    void setUp(platform::report::Report *rpt, const QString &strGeShi);
    // 0 立即打印, 1 修改模板 (no action).
    void Command_Click(int index);
    QString templateName() const { return m_strGeShi; }

    platform::report::PrintViewer *GRPrintViewer1;
    QVector<QPushButton *> Command;

private:
    QString m_strGeShi;
};
