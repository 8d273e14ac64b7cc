#pragma once
// "未打印数量统计": per template, how many waybills of the work table are
// still unprinted, and the templates present in it. No window opens it yet;
// a double click on either list does nothing.
#include <QDialog>

class QFrame;
class QLabel;
class QTabWidget;

namespace platform { class Grid; }

class PiLiangList : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("PiLiangList");

    explicit PiLiangList(QWidget *parent = nullptr);

    // Counts of unprinted waybills per template into Grid1, most first. The
    // argument is unused: no caller hands in SQL text.
    void jiazai1(const QString &sql);
    // Every template of the work table into Grid2 (the argument is unused).
    void jiazai2(const QString &sql);
    // Loads the query's rows into the grid; a failing query leaves it empty.
    static void fun_ChaXun(const QString &sql, platform::Grid *grid);

    QTabWidget *TabControl1; // "未打印", "全部显示"
    platform::Grid *Grid1;
    platform::Grid *Grid2;
    QFrame *SSFrame1;
    QLabel *Image1;
    QLabel *Label2;

protected:
    bool event(QEvent *e) override;
};
