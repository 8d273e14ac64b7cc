#pragma once
// Template picture previews: the stored picture of one template, and the
// enlarged preview picture that the template centre downloaded.
#include "platform/db.h"

#include <QDialog>

class QLabel;

// Shows the 图片 of the template whose 序号 is xh, stretched over the window.
class KuaiDiDanPicShow : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanPicShow(QWidget *parent = nullptr);

    qint32 xh = 0;  // set before showing
    QLabel *Image1;

    // Reads the template row of xh and shows its picture (done when shown).
    void Form_Load();
    // Shows the picture of the row read; a missing or unreadable picture
    // leaves the control as it was.
    void ShowPic();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void done(int r) override;

private:
    platform::RecordSet m_rs;
    bool m_loaded = false;
};

// Shows tmp.jpg of the program folder, stretched over the window.
class PictureShowMax : public QDialog {
    Q_OBJECT
public:
    explicit PictureShowMax(QWidget *parent = nullptr);
    QLabel *Image1;

protected:
    void resizeEvent(QResizeEvent *e) override;
};
