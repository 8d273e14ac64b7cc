#pragma once
// The batch printing window: one waybill for each ticked recipient of the
// batch list (KD_批量_收件人), each joined with the batch's common record
// (KD_批量_共通) and printed on the template chosen in the waybill window.
//
// A run prints at most the count chosen in the parameters dialog, the first
// ticked rows in grid order. The first waybill goes through the print options
// dialog; the later ones reuse its options. A recipient is marked "已打印"
// at the end of its own job; the next waybill starts from a queued call once
// the end-of-print handling has returned. A failed job or closing the window
// ends the run there: rows already marked stay marked, the rest keep their
// state. A row another program deleted is passed over, and the run's end
// says how many were printed and which rows were not. With
// "打印完成后，自动转移到已打印。" ticked, the list is loaded again at the end
// of a run that marked rows, as a click on a status box does.
#include "core/loadedrow.h"
#include "platform/report/printers.h"

#include <QDialog>
#include <QString>
#include <QVector>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class Grid;
namespace report { class Report; }
} // namespace platform

class KuaiDiDan_PL : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("KuaiDiDan_PL");
    // Grid columns the window addresses by position.
    static constexpr int kColTick = 1, kColXuHao = 2, kColState = 11, kColCount = 13;

    explicit KuaiDiDan_PL(QWidget *parent = nullptr);
    ~KuaiDiDan_PL() override;

    // Opens the window modal over aa for template mbmc and common record gtxh;
    // returns when it is closed.
    static void jk(QWidget *aa, const QString &mbmc, const QString &gtxh);
    // The steps of jk before the window shows: load, caption, template label.
    void setUp(const QString &mbmc, const QString &gtxh);

    QString strMoBanMC; // template name
    QString GongTongXH; // 序号 of the common record

    // ---- listing
    void Form_Load();
    void init_grid();
    // Lists the recipients in the ticked states; a failed query is shown
    // and leaves the rows as they were (false).
    bool jiazai();
    void set_check_col();
    bool has_status_ticked() const;
    // A click on a status box (the box's tick already changed).
    void SSCheck_Click(int index);
    // Clears the list and loads it again for the ticked states.
    void reload();

    // ---- rows
    // A check-box click in column 1 recolours that row.
    void Grid1_ButtonClicked(int col, int row, int state);
    void set_all_ticks(bool ticked);
    int tickedCount() const;
    bool isTicked(int row) const;
    // Deletes the ticked rows after asking, in one transaction; true when
    // the list is to be reloaded.
    bool delDB();
    void Button1_Click(int index);

    // ---- printing
    // Writes the template's report layout into the template folder; false
    // (after saying why) when nothing usable was written.
    bool tiquFile(const QString &name);
    // One run: asks, takes the count, trims the ticks to it and prints the
    // first ticked row.
    void pl_print();
    void keep_first_selected(int N);
    // Where one waybill of a run stands: handed to the printer; passed over,
    // its row deleted elsewhere (the run goes on and names it at its end);
    // or the run ends here (cancelled or failed, said so).
    enum class Step { Printing, Gone, Stopped };
    Step print_one(const QString &XuHao);
    // A new report on the row of the current list row.
    Step DaYin(const QString &XuHao);
    // Prints the current report; the first of a run after the print options
    // dialog, which the row is read again after.
    Step ReportSetAndPrint();
    void Report_PrintEnd();
    // Prints the next ticked row after lastRow that stands; the run ends
    // when none is left.
    void print_next_one(int lastRow);
    // Shows the print progress panel with value of max (max 0 keeps the
    // maximum) or hides it. A run shows it from its first waybill to its end.
    void show_progress(bool show, int value, int max);
    // Ends a running run after the current job (closing the window does this).
    void stopRun();
    bool isRunning() const { return m_running; }
    int printedCount() const { return m_printedCount; }
    int targetCount() const { return m_targetCount; }

    // The field behind a grid caption: the caption itself.
    Q_INVOKABLE QString Get_ZD_by_XSMC(const QString &XianShiMC) const;

    // The query of one waybill: a recipient row joined with the common record.
    static QString joinQuery();
    // A batch row is named by its key, its entry stamp and its recipient's
    // name, as the list loaded them.
    static const core::RowKind &rowKind();
    // The stored row a list row showed when the list was loaded.
    std::optional<core::LoadedRow> loadedRow(int row) const;
    // "序号 收件人姓名" of a list row, as a box lists it.
    QString rowName(int row) const;

    // ---- controls (object names SSCheck_0, Button1_1, Grid1 …)
    QFrame *SSPanel;
    QVector<QCheckBox *> SSCheck;    // 0 未打印, 1 已打印, 2..4 hidden
    QVector<QPushButton *> Button1;  // 0 删除选中行, 1 立即打印, 2 全选中, 3 全取消, 4..6 hidden
    QLabel *Label1;                  // row count
    QLabel *Label2;                  // template name
    QFrame *Frame;                   // holds 立即打印
    platform::Grid *Grid1;
    QFrame *Frame5;                  // deleting
    QLabel *Label4;
    QProgressBar *ProgressBar2;
    QFrame *Frame2;                  // print progress
    QFrame *DaYinJinDuTiao;
    QLabel *Label3;
    QProgressBar *ProgressBar1;

    // The report of the waybill being printed; replaced for every waybill.
    platform::report::Report *Report = nullptr;

signals:
    // A run has ended (all printed, cancelled, failed or stopped).
    void runFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void endRun();
    // Reads the current list row's waybill into the report, while that row
    // stands as loaded.
    Step readRow(const QVariant &xuHao);
    // Marks the row 已打印 when it still is 未打印 and stands as loaded, in
    // one statement; a row deleted meanwhile is named at the run's end.
    void markPrinted(qint64 xuHao, int row);
    void setRunControls(bool running);
    void placeProgressPanel();
    void colourRow(int row, bool ticked);

    // Run state
    QString m_dayinsl;
    bool m_zhuanYi = true;
    bool m_isFirstPrint = false;
    int m_printedCount = 0;
    int m_targetCount = 0;
    int m_curRow = 0;
    qint64 m_curXuHao = 0;
    bool m_running = false;
    quint64 m_runId = 0;
    QString m_reportFile;
    platform::report::PrinterSettings m_kept; // options of the run's first waybill
    // A run into one PDF file: the rows printed into it (key, list row), marked
    // once the file is written.
    std::vector<std::pair<qint64, int>> m_inFile;
    // "序号 收件人姓名" of the run's rows deleted elsewhere: before they were
    // drawn, and after they were printed but before they were marked.
    QStringList m_gone, m_goneAfterPrint;
};
