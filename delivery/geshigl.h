#pragma once
// The library of delivery-note print formats (GeShiGL, "打印格式管理") and
// the download of formats from the maker's list page (XiaZaiGeShi,
// "最新格式列表").
#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace delivery {

class GeShiGL : public QDialog {
    Q_OBJECT
public:
    explicit GeShiGL(QWidget *parent = nullptr);

    QTableWidget *MS1;      // 编号, 格式名称, 默认 (tick); newest first, defaults red
    QLineEdit *txtFilePath; // the file imported last
    QList<QPushButton *> Command; // 0 打开本地格式, 1 删除, 2 保存为文档, 3 下载最新格式

    // Imports the file at path (core::geshi::load_new_gs) and lists the library again.
    bool load_new_gs(const QString &path);
    void Command_Click(int index);
    void loadList();
    // The formats ticked as default, in list order.
    QList<qint64> ticked() const;

    // Closing writes the ticks as the default marks; a failed write keeps the window open.
    void done(int r) override;

private:
    void save_GeShiFile();
    void onTick(int row, int col);
    qint64 currentId() const;
    bool m_filling = false;
};

class XiaZaiGeShi : public QDialog {
    Q_OBJECT
public:
    // library: the library window to import into (and refresh); may be null.
    explicit XiaZaiGeShi(GeShiGL *library = nullptr, QWidget *parent = nullptr);

    QTableWidget *MS1; // 序号, 格式名称, 下载路径 (hidden)
    QLabel *Label1;    // status
    QList<QPushButton *> Command; // 0 确定下载 (hidden), 1 刷新网络...

    // Fetches the list page (at most 20000 bytes, GBK) and lists its rows.
    void load_WangLuo();
    // Downloads the current row's format into the template folder's
    // "download" and imports it. True when both succeeded.
    bool downloadfile();
    // A double-click: download, and close after a success.
    void MS1_DblClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    void activated();
    QPointer<GeShiGL> m_library;
    bool m_started = false; // a download was started: no more fetching on activation
    bool m_fetching = false;
};

} // namespace delivery
