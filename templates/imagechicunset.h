#pragma once
// "图片尺寸设置": width and height of a template's picture behind the waybill
// boxes. Every step (±100) and 确定 store both values into the template row
// (图片宽度, 图片高度, numbers) and resize the caller's picture at once.
#include <QDialog>
#include <QSizeF>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class imageChiCunSet : public QDialog {
    Q_OBJECT
public:
    // The caller's picture control, in the caller's units (twips in the
    // waybill window): its current size and how to resize it.
    struct PictureControl {
        std::function<QSizeF()> size;
        std::function<void(const QSizeF &)> resize;
    };

    explicit imageChiCunSet(QWidget *parent = nullptr);

    QLabel *Label3;
    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Text1[2];     // 0 width, 1 height
    QPushButton *Command1[5]; // 0 确定, 1/2 width + and -, 3/4 height + and -

    // Fills the boxes for template mbmc and shows the dialog modal over
    // objform; returns when it has closed.
    void jk(QWidget *objform, const PictureControl &objimage, const QString &mbmc);
    // The part of jk before the dialog is shown.
    void prepare(const PictureControl &objimage, const QString &mbmc);

    void Command1_Click(int index);
    // Stores both boxes into the template row and resizes the picture; false
    // (and nothing stored or applied) when a box holds no number above zero.
    bool store_and_apply();

    static QString numberText(double v);

private:
    PictureControl m_image;
    QString m_mbmc;
};
