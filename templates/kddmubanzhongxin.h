#pragma once
// The template centre: the waybill templates the template server offers, a
// preview of their forms, and the download and installation of one of them
// into the template store, as one transaction.
#include <QDialog>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class FlatEdit;
class Grid;
} // namespace platform

class KDDMuBanZhongXin : public QDialog {
    Q_OBJECT
    // The window that opened the centre: "KuaiDiDan" gets the installed
    // template handed over, any other opener gets the success messages.
    Q_PROPERTY(QString strLaiYuanForm MEMBER strLaiYuanForm)
public:
    explicit KDDMuBanZhongXin(QWidget *parent = nullptr);

    QString strLaiYuanForm;

    platform::FlatEdit *FlatEdit1; // courier company filter
    QPushButton *PushButton1[4];   // 确定下载, 关闭, 筛选, 放大显示
    QPushButton *Command_0;        // 刷新网络...
    QLabel *Label;                 // status line
    QLabel *Label2;                // preview caption
    QLabel *Label4;                // support contact
    QLabel *Label5;                // installation step
    QLabel *Image1;                // preview picture
    QFrame *Frame1, *Frame3, *Frame4; // preview, installation and list loading panels
    QProgressBar *ProgressBar1;    // layout import
    platform::Grid *Grid1;

    // Grid columns of a list row.
    enum Column { ColXh = 1, ColName, ColTime, ColCompany, ColSize };

    // The list reply's size limit: a longer reply is no list.
    static constexpr qint64 kListBytes = 4 * 1024 * 1024;

    // "[12]圆通 [尺寸：230*127]"
    static QString previewCaption(const QString &xh, const QString &name, const QString &size);

    // The first activation loads the whole list (later ones nothing).
    void Form_Activate();
    void initGrid();
    // One list request (the whole list for an empty address) into the grid;
    // ignored while another runs.
    void loadList(const QString &url);
    bool listing() const { return m_listing; }

    void PushButton1_Click(int index);
    void Command_Click(int index);
    void FlatEdit1_KeyPress(int ascii);
    // A click on a list row shows that template's form.
    void Grid1_Click(int col, int row);

    // True when no template has this name.
    bool checkName(const QString &name);
    // Downloads url into the template folder's download folder as fileName;
    // check may refuse the complete file (its reason is kept in *refusal).
    bool downloadfile(const QString &url, const QString &fileName,
                      const std::function<QString(const QString &)> &check = {}, QString *refusal = nullptr);
    // Stores a downloaded template (new row or the existing one, picture,
    // report layout, screen layout, flags) in one transaction.
    bool load_file_in_DB(const QString &company, const QString &name, const QString &picture,
                         const QString &report, const QString &layout);

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void install();
    void handOver(const QString &name);
    void setStatus(const QString &text, const QColor &color);

    bool m_firstActivation = true;
    bool m_listing = false;
    bool m_previewing = false;
    QString m_replyText;
    QString m_listUrl;
};
