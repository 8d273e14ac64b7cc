#pragma once
// "设计模板": the report designer on a template's print layout. The waybill
// window writes the layout out, sets the three properties and shows it modal;
// 保存 writes the file and stores it into the template's 格式文件, 另存为...
// writes another file only.
#include "platform/controls/controls.h"
#include "platform/report/layout.h"

#include <QDialog>
#include <QString>

class QMenu;
class QPushButton;
namespace platform::report {
class Designer;
}

class SheJiGeShi : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString strMbmc MEMBER strMbmc)
    Q_PROPERTY(QString strFile MEMBER strFile)
    Q_PROPERTY(QString main_sql MEMBER main_sql)
public:
    explicit SheJiGeShi(QWidget *parent = nullptr);

    // Set by the opener; emptied when the window closes.
    QString strMbmc;  // the template's own name
    QString strFile;  // the layout file written out for it (empty: template folder + name)
    QString main_sql; // the rows whose columns are the fields to place

    platform::report::Designer *GRDesigner1;
    QPushButton *cmdSave[2]; // 0 放弃修改, 1 保存
    QPushButton *cmdSaveAs;
    QPushButton *PushButton; // 教程
    QMenu *JiaoCheng;
    platform::CommonDialog CommonDialog1;

    // Loads the layout, the template's picture and the fields; runs once,
    // when the window is first shown (or when called first).
    void Form_Load();
    void cmdSave_Click(int index);
    // 保存; false after saying why when the file or the field was not written.
    bool save();
    void cmdSaveAs_Click();
    void PushButton_Click();

    // The file 保存 writes.
    QString reportFile() const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    // An empty layout for a new courier form: the template's picture is the paper.
    platform::report::Layout newLayout(const QSizeF &pictureCm) const;

    bool m_loaded = false;
};
