/*
 * Holds three dialogs: signing back a list of scanned notes, printing many notes in one run, and
 * setting the default printer. PiLiangHK checks each number as it is entered, keeps its row and
 * key side by side, and changes the stored states only on 确定. PiLiangDaYin lists notes by state
 * and prints the ticked ones one after another; the member current names the note in work, and
 * Report_PrintEnd reads it to mark that note. Printer_set hands the chosen name to the lpoptions
 * program.
 */
#include "delivery/piliangcl.h"

#include "core/dates.h"
#include "core/errorbox.h"
#include "core/listwindow.h"
#include "core/mainmodule.h"
#include "delivery/geshilist.h"
#include "delivery/noteprint.h"
#include "delivery/noterecord.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/printerlist.h"
#include "platform/report/printchoice.h"
#include "platform/report/report.h"
#include "platform/seams.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace delivery {

namespace {
// Turns twips into pixels at 15 to the pixel, dropping the fraction: 12000 gives 800, and 200
// gives 13.
constexpr int twips(int t) { return t / 15; }

} // namespace

// ---------------------------------------------------------------- PiLiangHK

PiLiangHK::PiLiangHK(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("批量签回单据录入"));
    const char *labels[] = {"在输入框内，输入(送货单号)，按回车键，或使用扫描枪读取(送货单号)，最后按确定开始处理！", "签回日期",
                            "记录数"};
    for (int i = 0; i < 3; ++i) {
        Label[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        Label[i]->setObjectName(QStringLiteral("Label_%1").arg(i));
    }
    Label[0]->setWordWrap(true);
    text = new QLineEdit(this);
    text->setObjectName(QStringLiteral("text"));
    Text4 = new QLineEdit(this);
    Text4->setObjectName(QStringLiteral("Text4"));
    Command5 = platform::plainButton(this, QStringLiteral("Command5"), QStringLiteral("▼"));
    Command5->setFixedWidth(24);
    for (int i = 0; i < 2; ++i)
        Command[i] = platform::plainButton(this, QStringLiteral("Command_%1").arg(i), i == 0 ? QStringLiteral("确定") : QStringLiteral("取消"));

    fpSpread1 = new platform::Grid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setRowSelectMode(true);
    fpSpread1->setRowHeight(-1, 15);
    fpSpread1->setRowHeight(0, 17);
    // Sets up the columns and captions here, and empties the list again after each finished run.
    resetList();

    SSFrame1 = new QFrame(this);
    SSFrame1->setObjectName(QStringLiteral("SSFrame1"));
    SSFrame1->setFrameShape(QFrame::Box);
    rq1 = new QCalendarWidget(SSFrame1);
    rq1->setObjectName(QStringLiteral("rq1"));
    auto *frameLayout = new QVBoxLayout(SSFrame1);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->addWidget(rq1);
    SSFrame1->hide();
    rq1->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(text, 2);
    top->addWidget(Label[1]);
    top->addWidget(Text4, 1);
    top->addWidget(Command5);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label[2]);
    bottom->addStretch();
    bottom->addWidget(Command[0]);
    bottom->addWidget(Command[1]);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label[0]);
    v->addLayout(top);
    v->addWidget(fpSpread1, 1);
    v->addLayout(bottom);
    resize(620, 460);

    const QDate today = core::dates::today();
    // Text4 is what text_Enter reads. The calendar only writes into it, so a date typed by hand
    // counts without the calendar following.
    Text4->setText(core::dates::iso(today));
    rq1->setSelectedDate(today);

    connect(text, &QLineEdit::returnPressed, this, &PiLiangHK::text_Enter);
    connect(Command5, &QPushButton::clicked, this, &PiLiangHK::Command5_Click);
    connect(rq1, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        Text4->setText(core::dates::iso(d));
        SSFrame1->hide();
    });
    for (int i = 0; i < 2; ++i)
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
}

// Grid rows, m_keys and m_signed describe the same list and must be emptied together. A key left
// behind would make text_Enter refuse a note that is no longer listed, and would shift the keys
// against their rows.
void PiLiangHK::resetList() {
    m_signed.clear();
    m_keys.clear();
    fpSpread1->clearSheet();
    fpSpread1->setMaxCols(3);
    const std::pair<const char *, double> cols[] = {{"送货单号", 20}, {"送货日期", 15}, {"签回日期", 15}};
    for (int c = 0; c < 3; ++c) {
        fpSpread1->setHeaderText(c + 1, QString::fromUtf8(cols[c].first));
        fpSpread1->setColWidth(c + 1, cols[c].second);
    }
}

void PiLiangHK::Command5_Click() {
    if (SSFrame1->isHidden()) {
        // The frame is in no layout, so it is placed by hand below the button with both right
        // edges in line: a button at x 500, 24 wide, puts the frame at 264, ending at 524. It
        // covers part of the list, hence raise().
        SSFrame1->setGeometry(Command5->x() + Command5->width() - 260, Command5->y() + Command5->height(), 260, 200);
        SSFrame1->raise();
        SSFrame1->show();
        rq1->show();
        rq1->setFocus();
    } else {
        SSFrame1->hide();
    }
}

void PiLiangHK::mousePressEvent(QMouseEvent *e) {
    // A press on the dialog's own surface closes the calendar; presses that a child widget accepts
    // do not arrive here.
    SSFrame1->hide();
    QDialog::mousePressEvent(e);
}

// Adds one scanned note to the list. The order of the tests matters: check_DanHao fills
// m_checkedKey and m_checkedDate, so it must succeed before the duplicate test and the new row use
// them. Nothing is written to the database here.
void PiLiangHK::text_Enter() {
    const QString number = text->text().trimmed();
    if (!number.isEmpty()) {
        // The date goes into the note as the clerk reads it: a real day, "yyyy-mm-dd".
        const QString date = core::dates::iso(Text4->text());
        if (date.isEmpty()) {
            platform::msgbox(QStringLiteral("日期格式不正确！"), MsgIcon::Information, MsgButtons::Ok,
                             QStringLiteral("系统信息"));
        } else if (!check_DanHao(number)) {
            // Its box said why.
        } else if (m_keys.contains(m_checkedKey)) {
            // Scanned twice: the note stands in the list once and is counted once.
            platform::msgbox(QStringLiteral("该单号已在列表中"), MsgIcon::Information, MsgButtons::Ok,
                             QStringLiteral("系统信息"));
        } else {
            // Row numbers start at 1 and m_keys at 0, so the key appended below for row 3 stands
            // at index 2. Command_Click depends on this when it pairs them.
            const int row = fpSpread1->maxRows() + 1;
            fpSpread1->setMaxRows(row);
            fpSpread1->setText(1, row, number);
            fpSpread1->setText(2, row, m_checkedDate);
            // The date is fixed per row at the scan; changing Text4 afterwards affects only notes
            // scanned later.
            fpSpread1->setText(3, row, date);
            m_keys.append(m_checkedKey);
            Label[2]->setText(QStringLiteral("记录数是：%1条").arg(row));
        }
    }
    // The next scan replaces what stands in the box.
    text->selectAll();
}

// Looks the number up and refuses it with a box when no note has it or when its state is one of
// the three named below. On success it leaves the note's delivery date and key in the members for
// text_Enter; after a refusal or an error those still hold the values of an earlier scan.
bool PiLiangHK::check_DanHao(const QString &number) {
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(
            QStringLiteral("select 序号, 送货单号, 送货日期, 单据状态 from T_开单_主信息 where 送货单号 = ? limit 1"),
            {number});
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("check_DanHao"), core::describe(e));
        return false;
    }
    QString refusal;
    if (rs.empty()) {
        refusal = QStringLiteral("不存在的单号");
    } else {
        const QString state = rs.text(0, QStringLiteral("单据状态"));
        for (const char *s : {"已签回", "已收款", "已作废"})
            if (state == QString::fromUtf8(s))
                refusal = QStringLiteral("该单号") + state;
    }
    if (!refusal.isEmpty()) {
        platform::msgbox(refusal, MsgIcon::Information, MsgButtons::Ok, QStringLiteral("系统信息"));
        return false;
    }
    m_checkedDate = rs.text(0, QStringLiteral("送货日期"));
    m_checkedKey = rs.value(0, QStringLiteral("序号")).toLongLong();
    return true;
}

// Returns 0 when the note was signed back, 1 after the box of a database error, 2 when its state
// had changed meanwhile, and 3 when it was deleted. Command_Click stops the run only on 1.
int PiLiangHK::up_ZhuangTai(const QString &state, const NoteRef &note, const QString &date) {
    // The note was accepted as 未打印 or 已打印 when it was scanned; it is
    // signed back only while it still is (or was signed back by this list).
    QStringList from{QStringLiteral("未打印"), QStringLiteral("已打印")};
    // Matters when a run broke off. If rows 1 and 2 were signed back and row 3 failed, the next 确定
    // starts at row 1 again; without this the first two would be reported as changed elsewhere.
    if (m_signed.contains(note.key))
        from << state;
    try {
        // The row's own date is written as 签回时间, not the present time. It is not empty, because
        // text_Enter lists no row without a valid date.
        switch (changeState(note, state, from, {true, date})) {
        case StateChange::Moved:
            return 2;
        case StateChange::Gone:
            return 3;
        case StateChange::Done:
            break;
        }
        // Recorded only after the update took effect, so a note signed back elsewhere is still
        // reported and not taken as this list's own work.
        m_signed.insert(note.key);
        return 0;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("up_ZhuangTai"), core::describe(e));
        return 1;
    }
}

void PiLiangHK::Command_Click(int index) {
    if (index != 0) {
        close();
        return;
    }
    const int n = fpSpread1->maxRows();
    int done = 0;
    QStringList moved, gone;
    for (int r = 1; r <= n; ++r) {
        const QString number = fpSpread1->text(1, r);
        const int rc = up_ZhuangTai(QStringLiteral("已签回"), {m_keys.value(r - 1), number}, fpSpread1->text(3, r));
        if (rc == 1)
            return; // the rows before stay signed back; the list stays for another try
        // Changed and deleted notes do not end the run; their numbers are collected for the
        // closing box.
        if (rc == 0)
            ++done;
        else
            (rc == 2 ? moved : gone) << number;
    }
    QString summary = QStringLiteral("处理完成\r\n本次共处理%1张单据").arg(done);
    if (!moved.isEmpty())
        summary += QStringLiteral("\r\n\r\n以下单据的状态在录入后已在别处被改动，没有签回：\r\n") +
                   moved.join(QStringLiteral("\r\n"));
    if (!gone.isEmpty())
        summary += QStringLiteral("\r\n\r\n以下单据在录入后已在别处被删除，没有签回：\r\n") + gone.join(QStringLiteral("\r\n"));
    platform::msgbox(summary, MsgIcon::Information, MsgButtons::Ok, QStringLiteral("成功"));
    // The whole list goes, including the notes that were not signed back; the box above is the
    // last place that names them.
    text->clear();
    resetList();
    Label[2]->setText(QStringLiteral("记录数"));
}

// ---------------------------------------------------------------- PiLiangDaYin

PiLiangDaYin::PiLiangDaYin(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("批量打印"));
    setSizeGripEnabled(true);
    Frame = new QFrame(this);
    Frame->setObjectName(QStringLiteral("Frame"));
    auto *bar = new QHBoxLayout(Frame);
    bar->addWidget(new QLabel(QStringLiteral("单据状态："), Frame));
    const char *states[] = {"未打印", "已打印", "已签回", "已收款"};
    for (int i = 0; i < 4; ++i) {
        SSCheck[i] = new QCheckBox(QString::fromUtf8(states[i]), Frame);
        SSCheck[i]->setObjectName(QStringLiteral("SSCheck_%1").arg(i));
        bar->addWidget(SSCheck[i]);
        // clicked answers the user only, not setChecked. The tick set below therefore starts no
        // query while Grid1 does not exist yet.
        connect(SSCheck[i], &QCheckBox::clicked, this, &PiLiangDaYin::SSCheck_Click);
    }
    SSCheck[0]->setChecked(true);
    const char *captions[] = {"查询", "立即打印", "全选中", "全取消", "设置默认打印机"};
    for (int i = 0; i < 5; ++i) {
        Button1[i] = platform::plainButton(Frame, QStringLiteral("Button1_%1").arg(i), QString::fromUtf8(captions[i]));
        bar->addWidget(Button1[i]);
        connect(Button1[i], &QPushButton::clicked, this, [this, i] { Button1_Click(i); });
    }
    Label1 = new QLabel(QStringLiteral("记录数"), Frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: blue;"));
    // Room for a seven-digit count is kept from the start, so the longer text set after a query is
    // not cut.
    Label1->setMinimumWidth(Label1->fontMetrics().horizontalAdvance(QStringLiteral("0000000条单据")));
    bar->addWidget(Label1);
    bar->addStretch();

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(Qt::white, Qt::black, QColor(242, 242, 242), Qt::black);
    Grid1->setEditable(true);
    // Never narrower than the button row, so no caption is cut.
    ensurePolished();
    // Measured after the style is applied, as that can change the font and so the button widths.
    // The frame is 13 pixels narrower than the window, which are added back here.
    setMinimumWidth(Frame->minimumSizeHint().width() + twips(200));
    resize(qMax(twips(12000), minimumWidth()), twips(7500));
    // Frame and grid are in no layout of the dialog. The frame needs its height first, because
    // layoutGrid places the grid below it; resizeEvent keeps the same order.
    Frame->setGeometry(0, 0, width() - twips(200), bar->sizeHint().height());
    layoutGrid();
    rebuild();
}

PiLiangDaYin::~PiLiangDaYin() = default;

// Gives the grid what the button row leaves. In a window of 800 by 500 with a row 40 high, the
// grid starts at y 46 and is 787 wide and 410 high. When no positive size remains, the old
// geometry stays.
void PiLiangDaYin::layoutGrid() {
    const int w = width() - twips(200), h = height() - Frame->height() - twips(750);
    if (w > 0 && h > 0)
        Grid1->setGeometry(0, Frame->y() + Frame->height() + twips(100), w, h);
}

void PiLiangDaYin::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    Frame->resize(qMax(1, width() - twips(200)), Frame->height());
    layoutGrid();
}

// Guards the reloads started by the user, since without a tick the state list of the query would
// be empty. The constructor needs no such test, as it ticks 未打印 itself.
bool PiLiangDaYin::anyTicked() const {
    for (const QCheckBox *c : SSCheck)
        if (c->isChecked())
            return true;
    return false;
}

void PiLiangDaYin::rebuild() {
    // Painting is off while the data and columns change. jiazai catches the query's failure
    // itself, so the line that turns painting on again is still reached.
    Grid1->setRedraw(false);
    jiazai();
    Grid1->setRedraw(true);
}

void PiLiangDaYin::jiazai() {
    QStringList marks;
    QVariantList states;
    for (const QCheckBox *c : SSCheck)
        if (c->isChecked()) {
            // One placeholder per ticked box: 未打印 and 已签回 give "IN (?,?)". The captions of the
            // boxes are themselves the values compared with 单据状态, so rewording one would change
            // what is found.
            marks << QStringLiteral("?");
            states << c->text().trimmed();
        }
    // The tick column comes first, empty (unticked) in every row.
    const QString sql = QStringLiteral("SELECT '' AS 选择, 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单日期, 单据状态 "
                                       "FROM DV_送货单列表 WHERE 单据状态 IN (") +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')');
    try {
        Grid1->setDataSource(MainModule::db().query(sql, states));
    } catch (const std::exception &) {
        return; // the list stays as it was
    }
    Grid1->setMaxRows(Grid1->dataRowCnt());
    core::fitColumns(Grid1);
    // Comes after fitColumns, so that the narrow width set for the tick column is the one that
    // stands.
    Grid1->setCellType(1, platform::CellType::CheckBox);
    Grid1->setColAlignment(1, Qt::AlignCenter);
    Grid1->setColWidth(1, 5);
    Label1->setText(QString::number(Grid1->maxRows()) + QStringLiteral("条单据"));
}

void PiLiangDaYin::SSCheck_Click() {
    Label1->clear();
    // Cleared before the test, so removing the last tick leaves an empty list instead of rows that
    // match no box.
    Grid1->clearSheet();
    if (anyTicked())
        rebuild();
}

void PiLiangDaYin::Button1_Click(int index) {
    switch (index) {
    case 0:
        if (anyTicked())
            rebuild();
        return;
    case 1:
        strGeShi.clear();
        XSDanJia.clear();
        // The format and price flag are asked for once and hold for the whole run. An empty name
        // means that none was chosen or its file could not be written, and nothing prints.
        GeShiList::jk2(this, strGeShi, XSDanJia);
        if (!strGeShi.isEmpty())
            pl_print();
        return;
    case 2:
    case 3:
        // "1" is the text pl_print looks for in a ticked row; 全取消 writes an empty one.
        for (int r = 1; r <= Grid1->maxRows(); ++r)
            Grid1->setText(1, r, index == 2 ? QStringLiteral("1") : QString());
        return;
    case 4: {
        Printer_set w;
        platform::showModal(&w);
        return;
    }
    default:
        return;
    }
}

// Prints the ticked rows in list order: it asks for confirmation and a printer, then builds and
// prints one report per note. On a printer each note is marked as its print ends; for a file the
// marks follow after the loop.
void PiLiangDaYin::pl_print() {
    QList<int> ticked;
    // Row numbers are gathered before printing. They stay valid during the run because
    // Report_PrintEnd changes a row's state text and colour but neither removes nor reorders rows.
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        if (Grid1->text(1, r) == QLatin1String("1"))
            ticked << r;
    if (platform::msgbox(QStringLiteral("已选中了 %1 条单据\r\n\r\n确定要批量打印吗？").arg(ticked.size()), MsgIcon::Question,
                         MsgButtons::OkCancel, QStringLiteral("询问")) != MsgResult::Ok)
        return;
    if (ticked.isEmpty())
        return;
    // One printer choice for the whole run, the default printer first; into
    // "PDF 文件" the run is one file, a page per note in print order.
    platform::report::PrinterSettings chosen;
    if (!platform::report::choosePrinter(this, &chosen, QStringLiteral("送货单")))
        return;
    // Stays null for a real printer. Below, its being set is what selects the handling for a file.
    std::shared_ptr<platform::report::PdfBatch> pdf;
    if (!chosen.pdfFile.isEmpty()) {
        pdf = std::make_shared<platform::report::PdfBatch>(chosen.pdfFile);
        chosen.pdfFile.clear();
    }
    // Printing is synchronous: a note's print and its end handling are over
    // before the next note's report replaces this one. The notes of a file
    // are marked once the file is written: a file that fails leaves them as
    // they were.
    QList<NoteRef> inFile;
    QString failure;
    for (int r : ticked) {
        // Must be set before print(), because the handlers of printEnd read it to know which note
        // has ended.
        current = {Grid1->text(2, r).toLongLong(), Grid1->text(3, r)};
        if (!printable(current))
            continue;
        // Built without a parent, since the member Report owns it. Replacing it destroys the
        // previous note's report along with its connections.
        Report.reset(DaYin(nullptr, current, strGeShi, XSDanJia));
        if (pdf)
            connect(Report.get(), &platform::report::Report::printEnd, this, [this, &inFile] { inFile << current; });
        else
            connect(Report.get(), &platform::report::Report::printEnd, this, &PiLiangDaYin::Report_PrintEnd);
        // A reference, so the assignments below reach the report's own settings. Every report of a
        // file run gets the same PdfBatch, which is how their pages end up in one file.
        platform::report::PrinterSettings &settings = Report->printer();
        settings.printerName = chosen.printerName;
        settings.copies = chosen.copies;
        settings.pdfBatch = pdf;
        if (!Report->print()) {
            // Deleted since the check above: its box has said so; the run goes on.
            if (Report->lastError().isEmpty())
                continue;
            // A real error ends the run: later notes are not tried, and those already printed are
            // still handled below.
            failure = Report->lastError();
            break;
        }
    }
    // The file holds the notes printed, also when the run stopped early.
    QString why;
    // finish() also runs after an early stop. If it fails, no note is marked; its message is used
    // only when pages were printed and no earlier error is known. A printer run takes the other
    // branch, where inFile is empty and nothing is marked twice.
    if (pdf && !pdf->finish(&why)) {
        if (pdf->pageCount() > 0 && failure.isEmpty())
            failure = why;
    } else {
        for (const NoteRef &note : std::as_const(inFile)) {
            // Report_PrintEnd takes the note from current, which after the loop still names the
            // last one tried.
            current = note;
            Report_PrintEnd();
        }
    }
    if (!failure.isEmpty())
        core::showError(kName, QStringLiteral("pl_print"), failure);
}

// Marks the note in the database first and on screen only when its state really changed.
// Reprinting a note that is already 已打印 gives Moved, so its row stays as it is. The row is found
// by key and altered in place, which keeps the other ticks; it remains listed until the next
// query, even if 已打印 is not among the ticked states.
void PiLiangDaYin::Report_PrintEnd() {
    if (printEnded(current) != StateChange::Done)
        return;
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        if (Grid1->text(2, r).toLongLong() == current.key) {
            Grid1->setText(9, r, QStringLiteral("已打印"));
            Grid1->setColor(-1, r, QColor(), QColor(255, 0, 0));
            return;
        }
}

// ---------------------------------------------------------------- Printer_set

Printer_set::Printer_set(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Printer_set"));
    setWindowTitle(QStringLiteral("设置默认打印机"));
    Label[0] = new QLabel(QStringLiteral("选择一个有效的打印机："), this);
    // The running program keeps the printer it started with.
    Label[1] = new QLabel(QStringLiteral("设置完毕后，重启本软件后生效！"), this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(platform::printerEntries());
    if (Combo1->count() > 0)
        Combo1->setCurrentIndex(0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Label[i]->setObjectName(QStringLiteral("Label_%1").arg(i));
        Command[i] = platform::plainButton(this, QStringLiteral("Command_%1").arg(i), i == 0 ? QStringLiteral("设为默认") : QStringLiteral("关闭"));
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
        buttons->addWidget(Command[i]);
    }
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label[0]);
    v->addWidget(Combo1);
    v->addWidget(Label[1]);
    v->addLayout(buttons);
}

void Printer_set::Command_Click(int index) {
    if (index != 0) {
        close();
        return;
    }
    // The name is the part of the entry before the first comma: "Office,Second floor" gives
    // "Office". Without any printer the text is empty and the button does nothing.
    const QString name = Combo1->currentText().section(QLatin1Char(','), 0, 0);
    if (name.isEmpty())
        return;
    // lpoptions -d sets the default destination of CUPS. An exit code of 0 counts as success, and
    // any other is shown in the box.
    const int rc = platform::runProgram(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name});
    if (rc == 0)
        platform::msgbox(QStringLiteral("设置成功,重启本软件后有效！"), MsgIcon::Information, MsgButtons::Ok,
                         QStringLiteral("提示"));
    else
        platform::msgbox(QStringLiteral("设置默认打印机失败（lpoptions 返回 %1）").arg(rc), MsgIcon::Critical, MsgButtons::Ok,
                         QStringLiteral("提示"));
}

} // namespace delivery
