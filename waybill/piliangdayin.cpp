#include "waybill/piliangdayin.h"

#include "core/colset.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/printrecord.h"
#include "core/sqltext.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/report/report.h"
#include "platform/seams.h"
#include "waybill/piliangdayincs.h"
#include "waybill/printing.h"
#include "waybill/printoptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using core::describe;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

const QString kKey = QStringLiteral("缓存最大值");
constexpr int kDefaultCount = 200;
// Rows scanned between two looks at the message loop.
constexpr int kYieldEvery = 2000;
// The print progress panel is at least this high, in pixels: label and bar.
constexpr int kPanelMinHeight = 80;

// Lets the window repaint during long loops without taking clicks that would
// change the list under the loop.
void yieldPaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

QVariant keyOf(const QString &text) {
    bool ok = false;
    const qint64 k = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(k) : QVariant();
}

// 收件人手机 holds the mobile and the telephone joined with ",".
const mdl_fpspead7::TypicalTexts &typicalValues() {
    // The routing mark: the longest three-level mark the shipped region rows give.
    static const mdl_fpspead7::TypicalTexts t{{QStringLiteral("收件人手机"), QStringLiteral("13800138000,0571-88881234")},
                                              {QStringLiteral("大头笔"), QStringLiteral("内蒙古 阿拉善 内蒙古阿拉善高新技术产业开发")}};
    return t;
}

const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kBlue(0, 0, 255), kRed(255, 0, 0), kGrey(242, 242, 242);

} // namespace

KuaiDiDan_PL::KuaiDiDan_PL(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("批量打印"));
    resize(1000, 600);

    SSPanel = new QFrame(this);
    SSPanel->setObjectName(QStringLiteral("SSPanel"));
    SSPanel->setGeometry(10, 8, 480, 30);
    auto *stateLabel = new QLabel(QStringLiteral("单据状态："), SSPanel);
    stateLabel->setGeometry(6, 4, 70, 22);
    const QStringList states{QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已发货"),
                             QStringLiteral("已签收"), QStringLiteral("已退回")};
    for (int i = 0; i < states.size(); ++i) {
        auto *box = new QCheckBox(states[i], SSPanel);
        box->setObjectName(QStringLiteral("SSCheck_%1").arg(i));
        box->setGeometry(80 + i * 80, 4, 76, 22);
        box->setVisible(i < 2);
        connect(box, &QCheckBox::clicked, this, [this, i] { SSCheck_Click(i); });
        SSCheck << box;
    }
    SSCheck[0]->setChecked(true);

    const QStringList captions{QStringLiteral("删除选中行"), QStringLiteral("立即打印"), QStringLiteral("全选中"),
                               QStringLiteral("全取消"),     QStringLiteral("筛选"),     QStringLiteral("导出"),
                               QStringLiteral("单号回填")};
    Frame = new QFrame(this);
    Frame->setObjectName(QStringLiteral("Frame"));
    Frame->setFrameShape(QFrame::StyledPanel);
    Frame->setGeometry(10, 44, 980, 44);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(captions[i], i == 1 ? static_cast<QWidget *>(Frame) : this);
        b->setObjectName(QStringLiteral("Button1_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { Button1_Click(i); });
        Button1 << b;
    }
    Button1[1]->setGeometry(8, 7, 110, 30);
    Button1[2]->setGeometry(500, 8, 70, 28);
    Button1[3]->setGeometry(576, 8, 70, 28);
    Button1[0]->setGeometry(652, 8, 90, 28);
    for (int i = 4; i < Button1.size(); ++i)
        Button1[i]->hide();

    Label2 = new QLabel(Frame);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(130, 7, 400, 30);
    Label1 = new QLabel(QStringLiteral("记录数"), Frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(560, 7, 200, 30);

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(10, 94, 980, 496);
    connect(Grid1, &platform::Grid::buttonClicked, this, &KuaiDiDan_PL::Grid1_ButtonClicked);
    // A drag fires many width changes; the settings are stored once it rests.
    auto *saveColumns = new QTimer(this);
    saveColumns->setSingleShot(true);
    saveColumns->setInterval(300);
    connect(saveColumns, &QTimer::timeout, this, [this] { mdl_fpspead7::save_ColSet(this, Grid1); });
    connect(Grid1, &platform::Grid::colWidthChanged, saveColumns, qOverload<>(&QTimer::start));

    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setFrameShape(QFrame::Box);
    Frame5->setAutoFillBackground(true); // the list must not show through
    Frame5->setGeometry(300, 250, 400, 80);
    Label4 = new QLabel(QStringLiteral("数据较多，正在删除中，请耐心等待....."), Frame5);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(10, 8, 380, 24);
    ProgressBar2 = new QProgressBar(Frame5);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->setGeometry(10, 40, 380, 24);
    Frame5->hide();

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::Box);
    Frame2->setAutoFillBackground(true); // the list must not show through
    Frame2->setGeometry(300, 250, 400, kPanelMinHeight);
    auto *frame2Layout = new QVBoxLayout(Frame2);
    frame2Layout->setContentsMargins(1, 1, 1, 1);
    DaYinJinDuTiao = new QFrame(Frame2);
    DaYinJinDuTiao->setObjectName(QStringLiteral("DaYinJinDuTiao"));
    DaYinJinDuTiao->setAutoFillBackground(true);
    frame2Layout->addWidget(DaYinJinDuTiao);
    Label3 = new QLabel(QStringLiteral("正在向打印机传送数据>>>>>>>>"), DaYinJinDuTiao);
    Label3->setObjectName(QStringLiteral("Label3"));
    ProgressBar1 = new QProgressBar(DaYinJinDuTiao);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The label and the bar stay in the middle however many rows the panel spans.
    auto *page = new QVBoxLayout(DaYinJinDuTiao);
    page->setContentsMargins(9, 0, 9, 0);
    page->addStretch(1);
    page->addWidget(Label3);
    page->addWidget(ProgressBar1);
    page->addStretch(1);
    Frame2->hide();

    // While a run prints, clicks in the list would change the ticks it reads.
    Grid1->viewport()->installEventFilter(this);
    connect(Grid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (Frame2->isVisibleTo(this))
            placeProgressPanel();
    });
}

KuaiDiDan_PL::~KuaiDiDan_PL() = default;

void KuaiDiDan_PL::jk(QWidget *aa, const QString &mbmc, const QString &gtxh) {
    KuaiDiDan_PL w(aa);
    w.setUp(mbmc, gtxh);
    platform::showModal(&w);
}

void KuaiDiDan_PL::setUp(const QString &mbmc, const QString &gtxh) {
    strMoBanMC = mbmc;
    GongTongXH = gtxh;
    Form_Load();
    setWindowTitle(QStringLiteral("批量打印-") + mbmc);
    Label2->setText(mbmc);
}

// ---------------------------------------------------------------- listing

void KuaiDiDan_PL::Form_Load() {
    init_grid();
    jiazai();
    mdl_fpspead7::apply_ColSet(kName, Grid1, typicalValues());
    set_check_col();
    show_progress(false, 1, 0);
}

void KuaiDiDan_PL::init_grid() {
    Grid1->clearSheet();
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(kWhite, kBlack, kGrey, kBlack);
}

bool KuaiDiDan_PL::has_status_ticked() const {
    for (const QCheckBox *box : SSCheck)
        if (box->isChecked())
            return true;
    return false;
}

bool KuaiDiDan_PL::jiazai() {
    // The states are the boxes' own captions, bound as values.
    QStringList terms;
    QVariantList states;
    for (const QCheckBox *box : SSCheck) {
        if (!box->isChecked())
            continue;
        terms << QStringLiteral("(状态 = ?)");
        states << box->text().trimmed();
    }
    const QString filter =
        terms.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND ( %1)").arg(terms.join(QStringLiteral(" OR ")));
    const QString sql =
        QStringLiteral("SELECT '' as 选择,序号,收件人姓名,收件人公司名称, "
                       "(ifnull(收件人手机,'') || ',' || ifnull(收件人电话,'')) as 收件人手机, "
                       "收件人地址,内容,数量,代收金额,大头笔,状态,录入日期,录入时间"
                       " FROM KD_批量_收件人 WHERE 1=1 ") +
        filter + QStringLiteral(" ORDER BY 序号 ASC");
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(sql, states);
    } catch (const std::exception &e) {
        // A list that cannot be read is no empty list: say so, keep the rows shown.
        core::showError(kName, QStringLiteral("jiazai"), describe(e));
        return false;
    }
    Grid1->setDataSource(std::move(rs));
    Label1->setStyleSheet(QStringLiteral("color: #0000ff;"));
    Label1->setText(QString::number(Grid1->maxRows()) + QStringLiteral("条"));
    return true;
}

void KuaiDiDan_PL::set_check_col() {
    if (Grid1->maxCols() < kColTick)
        return;
    Grid1->setCellType(kColTick, platform::CellType::CheckBox);
    Grid1->setColAlignment(kColTick, Qt::AlignCenter);
}

void KuaiDiDan_PL::reload() {
    if (!has_status_ticked()) {
        Label1->clear();
        Grid1->setDataSource(std::shared_ptr<const platform::RecordSet>());
        return;
    }
    // The new list replaces the old one only once it has been read.
    Grid1->setRedraw(false);
    if (jiazai()) {
        mdl_fpspead7::apply_ColSet(kName, Grid1, typicalValues());
        set_check_col();
    }
    Grid1->setRedraw(true);
}

void KuaiDiDan_PL::SSCheck_Click(int) { reload(); }

// ---------------------------------------------------------------- rows

bool KuaiDiDan_PL::isTicked(int row) const { return Grid1->text(kColTick, row) == QLatin1String("1"); }

int KuaiDiDan_PL::tickedCount() const {
    int n = 0;
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        if (isTicked(r))
            ++n;
    return n;
}

void KuaiDiDan_PL::colourRow(int row, bool ticked) {
    if (ticked)
        Grid1->setColor(-1, row, kBlue, kWhite);
    else
        Grid1->setColor(-1, row, kWhite, kBlack);
}

void KuaiDiDan_PL::Grid1_ButtonClicked(int col, int row, int) {
    if (col != kColTick || row < 1)
        return;
    Grid1->setRedraw(false);
    colourRow(row, isTicked(row));
    Grid1->setRedraw(true);
}

void KuaiDiDan_PL::set_all_ticks(bool ticked) {
    if (Grid1->maxRows() > 0)
        Grid1->setText(kColTick, -1, ticked ? QStringLiteral("1") : QString());
}

bool KuaiDiDan_PL::delDB() {
    const int n = tickedCount();
    if (platform::msgbox(QStringLiteral("已选中了 %1 条单据\r\n\r\n确定要全部删除吗？").arg(n), MsgIcon::Question,
                         MsgButtons::OkCancel, QStringLiteral("询问")) != MsgResult::Ok)
        return false;
    const int rows = Grid1->maxRows();
    Frame5->show();
    ProgressBar2->setMaximum(qMax(rows, 1));
    ProgressBar2->setValue(0);
    QStringList gone; // "序号 收件人姓名" of the ticked rows deleted elsewhere
    try {
        platform::Database &db = MainModule::db();
        platform::Transaction tx(db);
        for (int r = 1; r <= rows; ++r) {
            if (r % kYieldEvery == 0) {
                ProgressBar2->setValue(r);
                yieldPaint();
            }
            if (!isTicked(r))
                continue;
            const std::optional<core::LoadedRow> loaded = loadedRow(r);
            if (!loaded)
                throw platform::DbError(QStringLiteral("第 %1 行没有序号").arg(r));
            if (!core::deleteLoaded(db, rowKind(), *loaded))
                gone << rowName(r);
        }
        tx.commit();
    } catch (const std::exception &e) {
        Frame5->hide();
        core::showError(kName, QStringLiteral("delDB"), describe(e));
        return false;
    }
    Frame5->hide();
    if (!gone.isEmpty())
        platform::msgbox(QStringLiteral("以下单据已在别处被删除，本次操作没有执行：\r\n") + gone.join(QStringLiteral("\r\n")),
                         MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
    return true;
}

void KuaiDiDan_PL::Button1_Click(int index) {
    switch (index) {
    case 0:
        if (m_running)
            return;
        if (delDB())
            reload();
        break;
    case 1:
        if (m_running)
            return;
        strMoBanMC = MainModule::clean_SqlStr_bound(strMoBanMC);
        if (tiquFile(strMoBanMC))
            pl_print();
        break;
    case 2:
        set_all_ticks(true);
        break;
    case 3:
        set_all_ticks(false);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- printing

bool KuaiDiDan_PL::tiquFile(const QString &name) {
    m_reportFile.clear();
    return waybill_print::tiquFile(kName, name, &m_reportFile);
}

void KuaiDiDan_PL::pl_print() {
    QString kaiShiDanHao;
    m_dayinsl = QStringLiteral("3");
    m_zhuanYi = true;

    // A stored count that is not one the dialog accepts is offered as the
    // default again, so a hand-edited file cannot block every run.
    QString stored;
    int size = 0;
    if (mod_ini::read_PiLiangDaYin_ini(kKey, stored))
        size = PiLiangDaYinCS::countOf(stored);
    if (size == 0) {
        size = kDefaultCount;
        mod_ini::write_PiLiangDaYin_ini(kKey, QString::number(size));
    }

    const int n = tickedCount();
    if (platform::msgbox(QStringLiteral("已选中了 %1 条单据\r\n\r\n确定要批量打印吗？").arg(n), MsgIcon::Question,
                         MsgButtons::OkCancel, QStringLiteral("询问")) != MsgResult::Ok)
        return;
    m_dayinsl = QString::number(size);
    if (!PiLiangDaYinCS::jk1(this, kaiShiDanHao, m_dayinsl, m_zhuanYi))
        return;
    mod_ini::write_PiLiangDaYin_ini(kKey, m_dayinsl);

    // The dialog hands back only whole numbers from 1 to its maximum.
    const int count = PiLiangDaYinCS::countOf(m_dayinsl);
    m_printedCount = 0;
    m_targetCount = qMin(n, count);
    m_gone.clear();
    m_goneAfterPrint.clear();
    setRunControls(true);
    keep_first_selected(count);

    for (int r = 1; r <= Grid1->maxRows(); ++r) {
        if (!isTicked(r))
            continue;
        m_running = true;
        ++m_runId;
        // The print options are asked with the first waybill that stands.
        m_isFirstPrint = true;
        // The panel stays up from the first waybill to the end of the run.
        show_progress(true, 0, m_targetCount);
        print_next_one(r - 1);
        return;
    }
    setRunControls(false);
}

void KuaiDiDan_PL::keep_first_selected(int N) {
    const int rows = Grid1->maxRows();
    int seen = 0;
    for (int r = 1; r <= rows; ++r) {
        if (r % kYieldEvery == 0)
            yieldPaint();
        if (!isTicked(r))
            continue;
        if (++seen == N + 1) {
            // Colours stay: the rows beyond the run keep their look.
            for (int k = r; k <= rows; ++k)
                Grid1->setText(kColTick, k, QStringLiteral("0"));
            return;
        }
    }
}

const core::RowKind &KuaiDiDan_PL::rowKind() {
    static const core::RowKind k{QStringLiteral("KD_批量_收件人"), QStringLiteral("序号"),
                                 {QStringLiteral("录入日期"), QStringLiteral("录入时间"), QStringLiteral("收件人姓名")}};
    return k;
}

std::optional<core::LoadedRow> KuaiDiDan_PL::loadedRow(int row) const {
    const auto rs = Grid1->dataSource();
    if (!rs)
        return std::nullopt;
    return core::loadedRow(*rs, Grid1->recordOfRow(row), rowKind());
}

QString KuaiDiDan_PL::rowName(int row) const {
    return Grid1->text(kColXuHao, row).trimmed() + QLatin1Char(' ') + Grid1->fieldText(row, QStringLiteral("收件人姓名"));
}

QString KuaiDiDan_PL::joinQuery() {
    return QStringLiteral("SELECT KD_批量_收件人.*, KD_批量_共通.*"
                          " FROM KD_批量_收件人 , KD_批量_共通 WHERE KD_批量_收件人.序号=? AND KD_批量_共通.序号=?");
}

KuaiDiDan_PL::Step KuaiDiDan_PL::print_one(const QString &XuHao) {
    const Step read = DaYin(XuHao);
    return read == Step::Printing ? ReportSetAndPrint() : read;
}

KuaiDiDan_PL::Step KuaiDiDan_PL::DaYin(const QString &XuHao) {
    // Never called from inside the old report's own notification: the next
    // waybill always starts from a queued call.
    delete Report;
    Report = new platform::report::Report(this);
    connect(Report, &platform::report::Report::printEnd, this, &KuaiDiDan_PL::Report_PrintEnd);
    // A layout that does not load leaves an empty report, which still prints.
    Report->loadFromFile(m_reportFile.isEmpty() ? waybill_print::reportFilePath(strMoBanMC) : m_reportFile);
    const Step read = readRow(keyOf(XuHao));
    if (read != Step::Printing) {
        delete Report;
        Report = nullptr;
        return read;
    }
    Report->setTitle(QStringLiteral("快递单"));
    return read;
}

KuaiDiDan_PL::Step KuaiDiDan_PL::readRow(const QVariant &xuHao) {
    // Read once: what is printed is what this step read, whatever another
    // program writes while the job runs.
    try {
        platform::Database &db = MainModule::db();
        platform::RecordSet rs = db.query(joinQuery(), {xuHao, keyOf(GongTongXH)});
        // Then the row as the list loaded it must still stand: a row deleted
        // before or while it was read, whose key a new row may carry now, is
        // not printed.
        const std::optional<core::LoadedRow> loaded = loadedRow(m_curRow);
        if (loaded && loaded->key == xuHao.toLongLong() && !core::rowStands(db, rowKind(), *loaded))
            return Step::Gone;
        Report->setRecordSet(rs);
    } catch (const platform::DbError &e) {
        core::showError(kName, QStringLiteral("DaYin"), e.description());
        return Step::Stopped;
    }
    return Step::Printing;
}

KuaiDiDan_PL::Step KuaiDiDan_PL::ReportSetAndPrint() {
    if (!Report)
        return Step::Stopped; // its rows could not be read, which was shown
    if (m_isFirstPrint) {
        bool daYinTag = false;
        PublicPrinterSet::jk(this, Report, daYinTag, strMoBanMC);
        if (!daYinTag)
            return Step::Stopped;
        m_isFirstPrint = false;
        m_kept = Report->printer();
        // A run into a PDF file: one file, a page per waybill in print order.
        if (!m_kept.pdfFile.isEmpty()) {
            m_kept.pdfBatch = std::make_shared<platform::report::PdfBatch>(m_kept.pdfFile);
            m_kept.pdfFile.clear();
        }
        // The row waited with the options and the file question: it is read
        // again before anything is drawn.
        if (const Step read = readRow(keyOf(Grid1->text(kColXuHao, m_curRow))); read != Step::Printing)
            return read;
    }
    Report->printer() = m_kept;
    if (!Report->print()) {
        core::showError(kName, QStringLiteral("ReportSetAndPrint"), Report->lastError());
        return Step::Stopped;
    }
    return Step::Printing;
}

void KuaiDiDan_PL::Report_PrintEnd() {
    if (!m_running)
        return;
    try {
        if (m_kept.pdfBatch)
            m_inFile.emplace_back(m_curXuHao, m_curRow);
        else
            markPrinted(m_curXuHao, m_curRow);
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Report_PrintEnd"), describe(e));
        endRun();
        return;
    }
    ++m_printedCount;
    show_progress(true, m_printedCount, 0);

    // The next step runs once this notification has returned.
    const quint64 run = m_runId;
    QTimer::singleShot(0, this, [this, run] {
        if (!m_running || run != m_runId)
            return;
        // With the transfer ticked the run ends at its count; endRun reloads
        // the list once every waybill of the run is marked.
        if (m_printedCount >= m_targetCount && m_zhuanYi) {
            endRun();
            return;
        }
        print_next_one(m_curRow);
    });
}

void KuaiDiDan_PL::print_next_one(int lastRow) {
    if (!m_running)
        return;
    for (int r = lastRow + 1; r <= Grid1->maxRows(); ++r) {
        if (!isTicked(r))
            continue;
        m_curRow = r;
        m_curXuHao = Grid1->text(kColXuHao, r).trimmed().toLongLong();
        switch (print_one(Grid1->text(kColXuHao, r))) {
        case Step::Printing:
            return;
        case Step::Gone:
            // Passed over; the end of the run names it.
            m_gone << rowName(r);
            continue;
        case Step::Stopped:
            endRun();
            return;
        }
    }
    endRun();
}

void KuaiDiDan_PL::show_progress(bool show, int value, int max) {
    if (max != 0)
        ProgressBar1->setMaximum(max);
    ProgressBar1->setValue(qMin(value, ProgressBar1->maximum()));
    if (show) {
        if (!Frame2->isVisibleTo(this)) {
            placeProgressPanel();
            Frame2->show();
            Frame2->raise();
        }
        // Painted now: the next waybill is built before the loop runs again.
        Frame2->repaint();
    } else {
        Frame2->hide();
    }
}

void KuaiDiDan_PL::placeProgressPanel() {
    // Centred as the window lays it out, then moved and stretched to whole
    // rows of the list: its edges fall between rows, so no row shows cut in half.
    const int w = width(), h = height();
    int top = h / 2 + Frame->y() - kPanelMinHeight / 2;
    int height = kPanelMinHeight;
    const int viewTop = Grid1->viewport()->mapTo(this, QPoint(0, 0)).y();
    const int first = Grid1->rowAt(qMax(0, top - viewTop));
    if (first >= 0) {
        top = viewTop + Grid1->rowViewportPosition(first);
        const int last = Grid1->rowAt(top - viewTop + kPanelMinHeight - 1);
        if (last >= 0)
            height = Grid1->rowViewportPosition(last) + Grid1->rowHeight(last) - (top - viewTop);
    }
    Frame2->setGeometry((w - Frame2->width()) / 2, top, Frame2->width(), height);
}

void KuaiDiDan_PL::setRunControls(bool running) {
    // Reloading, deleting or changing the ticks under a run would point it at
    // other rows; a second run would print the same rows twice.
    SSPanel->setEnabled(!running);
    for (int i : {0, 1, 2, 3})
        Button1[i]->setEnabled(!running);
}

void KuaiDiDan_PL::markPrinted(qint64 xuHao, int row) {
    std::optional<core::LoadedRow> loaded = loadedRow(row);
    if (!loaded || loaded->key != xuHao)
        throw platform::DbError(QStringLiteral("列表中没有序号为 %1 的单据").arg(xuHao));
    platform::Database &db = MainModule::db();
    if (core::updateLoaded(db, rowKind(), *loaded, QStringLiteral("状态 = '已打印'"), {}, QStringLiteral("状态 = '未打印'"))) {
        Grid1->setText(kColState, row, QStringLiteral("已打印"));
        Grid1->setColor(-1, row, kWhite, kRed);
    } else if (!core::rowStands(db, rowKind(), *loaded)) {
        // What was printed is no stored row any more: the end of the run
        // names it.
        m_goneAfterPrint << rowName(row);
    }
    // A row another program marked meanwhile, or printed again, stays as it is.
}

void KuaiDiDan_PL::endRun() {
    const bool was = m_running;
    m_running = false;
    show_progress(false, m_printedCount, 0);
    setRunControls(false);
    int printed = m_printedCount;
    // The run's PDF file holds the waybills printed so far; they are marked
    // printed once it is written, and a file that fails leaves them as they were.
    if (const auto batch = std::exchange(m_kept.pdfBatch, nullptr)) {
        const auto inFile = std::exchange(m_inFile, {});
        QString why;
        if (!batch->finish(&why)) {
            printed = 0;
            if (batch->pageCount() > 0)
                core::showError(kName, QStringLiteral("ReportSetAndPrint"), why);
        } else {
            try {
                for (const auto &[xuHao, row] : inFile)
                    markPrinted(xuHao, row);
            } catch (const std::exception &e) {
                core::showError(kName, QStringLiteral("Report_PrintEnd"), describe(e));
            }
        }
    }
    // With the transfer ticked the list is loaded again however the run
    // ended (failed, cancelled, or marking nothing because its rows were
    // 已打印 already): the list and its count are what the status boxes give,
    // so no printed row stays ticked under 未打印 for the next run.
    if (was && m_zhuanYi)
        reload();
    // Rows another program deleted during the run: what was printed and what not.
    if (was && (!m_gone.isEmpty() || !m_goneAfterPrint.isEmpty())) {
        QStringList parts;
        if (!m_gone.isEmpty())
            parts << QStringLiteral("以下单据已在别处被删除，没有打印：\r\n") + m_gone.join(QStringLiteral("\r\n"));
        if (!m_goneAfterPrint.isEmpty())
            parts << QStringLiteral("以下单据打印后已在别处被删除，没有标记为已打印：\r\n") +
                         m_goneAfterPrint.join(QStringLiteral("\r\n"));
        m_gone.clear();
        m_goneAfterPrint.clear();
        platform::msgbox(QStringLiteral("已打印 %1 张；").arg(printed) + parts.join(QStringLiteral("\r\n\r\n")),
                         MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
    }
    if (was)
        emit runFinished();
}

bool KuaiDiDan_PL::eventFilter(QObject *watched, QEvent *e) {
    if (watched == Grid1->viewport() && m_running) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true; // the list scrolls, its ticks wait for the run's end
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void KuaiDiDan_PL::stopRun() { endRun(); }

QString KuaiDiDan_PL::Get_ZD_by_XSMC(const QString &XianShiMC) const {
    return MainModule::clean_SqlStr_bound(XianShiMC);
}

// ---------------------------------------------------------------- window

void KuaiDiDan_PL::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    if (isMinimized())
        return;
    const int w = width(), h = height();
    Frame->setGeometry(Frame->x(), Frame->y(), qMax(200, w - Frame->x() - 10), Frame->height());
    Grid1->setGeometry(Grid1->x(), Grid1->y(), qMax(100, w - Grid1->x() - 10), qMax(100, h - Grid1->y() - 10));
    placeProgressPanel();
    Frame5->move((w - Frame5->width()) / 2, (h - Frame5->height()) / 2);
}

void KuaiDiDan_PL::closeEvent(QCloseEvent *e) {
    stopRun();
    QDialog::closeEvent(e);
}
