#pragma once
// One operator's denied functions. Every catalogued function (软件功能表)
// is listed with a tick box; a tick denies it. Closing the window, whichever
// way, replaces the operator's denials (权限表) with the ticks in one
// transaction; a failure keeps the old rows.
#include <QDialog>
#include <QMap>

class QLineEdit;
class QPushButton;
namespace platform { class Grid; }

class QuanXian : public QDialog {
    Q_OBJECT
public:
    explicit QuanXian(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("QuanXian");

    QString strBh;     // the operator's id; the opener sets it before the show
    QLineEdit *Text1_0; // the operator's name, for display
    platform::Grid *Grid1;
    QMap<int, QPushButton *> Button1; // 0 全选中, 1 全取消

    // Lists the catalogue with the operator's ticks (once; the show runs it).
    void Form_Load();
    void Button1_Click(int index);
    // Replaces the operator's denials by the ticks (once; closing runs it).
    void Form_Unload();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    bool chaxun(const QString &sql, const QVariantList &params);
    bool m_loaded = false;
    bool m_unloaded = false;
};
