#pragma once
// The user's company profile (DT_公司资料, the row 序号 1) that printed
// lists, statements and delivery notes carry in their headers: eleven texts
// and a logo picture kept as the picture file's bytes.
#include "platform/controls/controls.h"

#include <QByteArray>
#include <QDialog>
#include <QMap>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class GongSiXX : public QDialog {
    Q_OBJECT
public:
    explicit GongSiXX(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("GongSiXX");

    // 公司全称, 公司简称, 英文名, 地址, 主页, 电话, 传真, 邮箱, 开户银行,
    // 银行账户, 税务号 in Text_0 … Text_10.
    std::array<QLineEdit *, 11> Text;
    QLabel *Picture1;        // the logo, 80 × 80 pixels
    QLineEdit *txtFilePath;  // the picture file chosen or last exported, never shown
    QMap<int, QPushButton *> Command; // 0 选择图标, 1 删除图标, 2 图标另存, 4 保存, 6 取消
    platform::CommonDialog CommonDialog1;

    // Shows the stored logo (nothing for none or an unreadable picture).
    void ShowPic();
    // Stores the eleven texts into the profile; true on success.
    bool update_zl();
    void Command_Click(int index);

    // The logo bytes as last read or stored.
    const QByteArray &logo() const { return m_logo; }

private:
    void Form_Load();
    void showPicture(const QByteArray &bytes);
    QVariantList texts() const;
    void save();
    void exportLogo();
    QByteArray m_logo;
};
