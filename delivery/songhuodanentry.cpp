/*
 * Builds a product-entry dialog in code and keeps its grid calculating. buildUi creates the
 * widgets and connects the signals, then SpreadSetUp gives the grid its columns and unit list.
 * Edits reach jsJinE through the grid model's dataChanged signal. A double-click wraps the clicked
 * row in an EntryLines adapter, through which the product picker writes back into the same grid.
 * Keys pressed in the grid pass through eventFilter first, which adds rows at the end.
 */
#include "delivery/songhuodanentry.h"

#include "core/mainmodule.h"
#include "core/notelines.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Grid columns, counted from 1. The dataChanged handler treats kQuantity to kPrice as one range,
// so these two must stay neighbours in this order.
constexpr int kPinYinMa = 2, kQuantity = 6, kPrice = 7, kAmount = 8;

// Twips to grid width units (120 twips each).
double widthUnits(int twips) { return twips / 120.0; }

// This window's grid as the delivery-note lines the product picker writes:
// the note's line columns (1 产品编号, 2 产品名称, 3 规格, 4 单位, 5 数量,
// 6 单价, 7 金额, 8 备注) sit here as they are, with 拼音码 after 产品编号;
// 成本价 and 产品类别 have no column and are dropped. There are no totals,
// no drop-down and no buffer.
class EntryLines : public core::NoteLines {
public:
    EntryLines(SongHuoDan &w, int row) : m_w(w), m_row(row) {}
    QString lineText(int row, int col) const override {
        // A line column without a grid column maps to 0; reading it gives an empty string and
        // writing it does nothing.
        const int c = gridCol(col);
        return c ? m_w.fpSpread1->text(c, row) : QString();
    }
    void setLineText(int row, int col, const QString &text) override {
        if (const int c = gridCol(col))
            m_w.fpSpread1->setText(c, row, text);
    }
    // Writes its grid column directly, because gridCol never yields 2.
    void setPinYinMa(int row, const QString &pinYinMa) override { m_w.fpSpread1->setText(kPinYinMa, row, pinYinMa); }
    // The interface passes no row here, so the row given at construction is the one calculated.
    void jsJinE() override { m_w.jsJinE(m_row); }
    void TongJiJinE() override {}
    void hideProductList() override {}
    void czDB_Temp() override {}

private:
    // Columns from 2 on move right by one to make room for 拼音码: 5 becomes 6 and 8 becomes 9, while
    // 1 stays 1 and 9 gives 0.
    static int gridCol(int col) {
        if (col == 1)
            return 1;
        return col >= 2 && col <= 8 ? col + 1 : 0;
    }
    // Held by reference, so an EntryLines must not outlive its window.
    SongHuoDan &m_w;
    int m_row;
};

} // namespace

SongHuoDan::SongHuoDan(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("送货单"));
    // Has to run before SpreadSetUp, which works on the grid created here.
    buildUi();
    SpreadSetUp();
}

void SongHuoDan::buildUi() {
    auto *outer = new QVBoxLayout(this);
    auto *commands = new QFrame(this);
    commands->setObjectName(QStringLiteral("SSFrame1"));
    auto *row = new QHBoxLayout(commands);
    const char *const captions[] = {"新建", "编辑", "删除", "首单", "前一单", "后一单", "末单", "签回",
                                    "作废", "收款", "保存", "取消", "预览", "打印", "查找", "关闭"};
    for (int i = 0; i < 16; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), commands);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Every button is created and stored under its index, shown or not; hiding seven leaves 3
        // to 9, 12 and 13 visible.
        b->setVisible(i != 0 && i != 1 && i != 2 && i != 10 && i != 11 && i != 14 && i != 15);
        row->addWidget(b);
        Command1.insert(i, b);
    }
    row->addStretch();
    outer->addWidget(commands);

    auto *header = new QGridLayout;
    // The label goes into column c and the box into c + 1, so callers step c by two. The index is
    // the key in Text1 and says nothing about the position: box 10 stands between 0 and 1.
    auto addBox = [this, header](int index, const char *label, int r, int c) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(index));
        header->addWidget(new QLabel(QString::fromUtf8(label), this), r, c);
        header->addWidget(box, r, c + 1);
        Text1.insert(index, box);
    };
    addBox(0, "送货单号", 0, 0);
    // Text1[0] exists only after addBox(0); on a missing key QMap would insert and return a null
    // pointer.
    Text1[0]->setText(QStringLiteral("系统自动生成"));
    Text1[0]->setReadOnly(true);
    addBox(10, "客户编号", 0, 2);
    addBox(1, "客户名称", 0, 4);
    header->addWidget(new QLabel(QStringLiteral("送货日期"), this), 0, 6);
    addBox(2, "客户地址", 1, 0);
    addBox(3, "联系人", 1, 2);
    addBox(4, "联系电话", 1, 4);
    const char *const drops[] = {"送货车号", "业务员", "付款方式"};
    for (int i = 0; i < 3; ++i) {
        Combo1[i] = new QComboBox(this);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->setEditable(true);
        // Label and list take a pair of columns each: list 2 has its label in column 4 and itself
        // in column 5.
        header->addWidget(new QLabel(QString::fromUtf8(drops[i]), this), 2, i * 2);
        header->addWidget(Combo1[i], 2, i * 2 + 1);
    }
    addBox(5, "合同号码", 3, 0);
    addBox(6, "备注", 3, 2);
    outer->addLayout(header);

    auto *middle = new QHBoxLayout;
    fpSpread1 = new platform::Grid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    middle->addWidget(fpSpread1, 1);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *side = new QVBoxLayout(Frame1);
    const char *const lineCaptions[] = {"+ 添加行", "- 删除行"};
    for (int i = 0; i < 2; ++i) {
        Command2[i] = new QPushButton(QString::fromUtf8(lineCaptions[i]), Frame1);
        Command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        side->addWidget(Command2[i]);
    }
    side->addStretch();
    middle->addWidget(Frame1);
    outer->addLayout(middle, 1);

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *bottom = new QHBoxLayout(Frame2);
    // These two boxes belong to Frame2 and a row layout, so addBox does not fit, but they join the
    // same Text1 map.
    for (auto [index, label] : {std::pair{7, "制单时间"}, {8, "制单人"}}) {
        auto *box = new QLineEdit(Frame2);
        box->setObjectName(QStringLiteral("Text1_%1").arg(index));
        bottom->addWidget(new QLabel(QString::fromUtf8(label), Frame2));
        bottom->addWidget(box);
        Text1.insert(index, box);
    }
    bottom->addStretch();
    outer->addWidget(Frame2);

    // No box rides over the grid: it would cover the cell a click chose.
    fpSpread1->installEventFilter(this);
    connect(fpSpread1, &platform::Grid::cellDoubleClicked, this, &SongHuoDan::fpSpread1_DblClick);
    // Recalculates each changed row when the changed range touches 数量 or 单价. A write to 金额 starts
    // at column 8, beyond kPrice, and is dropped, so the result written by jsJinE does not trigger
    // another calculation. A change over model rows 0 to 2 recalculates grid rows 1 to 3.
    connect(fpSpread1->gridModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // Columns are 1-based in the grid, 0-based in the model.
                if (from.column() + 1 > kPrice || to.column() + 1 < kQuantity)
                    return;
                for (int r = from.row() + 1; r <= to.row() + 1; ++r)
                    jsJinE(r);
            });
    resize(952, 566);
}

void SongHuoDan::SpreadSetUp() {
    fpSpread1->setMaxCols(9);
    fpSpread1->setMaxRows(5);
    fpSpread1->setEditable(true);
    const std::pair<const char *, int> columns[] = {{"产品编号", 1000}, {"拼音码", 1000}, {"产品名称", 2500},
                                                    {"规格", 1500},     {"单位", 1000},   {"数量", 1000},
                                                    {"单价", 1000},     {"金额", 1500},   {"备注", 1000}};
    for (int c = 1; c <= 9; ++c) {
        fpSpread1->setHeaderText(c, QString::fromUtf8(columns[c - 1].first));
        // Widths are listed in twips: 2500 become about 20.8 grid units.
        fpSpread1->setColWidth(c, widthUnits(columns[c - 1].second));
    }
    fpSpread1->setCellType(5, platform::CellType::ComboBox);
    QStringList units;
    try {
        const platform::RecordSet rs =
            MainModule::db().query(QStringLiteral("select 名称 from DT_基础资料 where 类别 = '计量单位' order by 序号"));
        for (int r = 0; r < rs.size(); ++r)
            units << MainModule::trimBlanks(rs.text(r, QStringLiteral("名称")));
    } catch (const std::exception &) {
        // No units: the drop-down stays empty.
    }
    // The items travel as one string separated by tabs, in the order of 序号.
    fpSpread1->addComboItems(5, units.join(QLatin1Char('\t')));
}

void SongHuoDan::jsJinE(int row) {
    const double amount = MainModule::Val(fpSpread1->text(kQuantity, row)) * MainModule::Val(fpSpread1->text(kPrice, row));
    // Fifteen significant digits hide binary rounding: 3 × 0.1 is written as 0.3, not
    // 0.30000000000000004.
    fpSpread1->setText(kAmount, row, QString::number(amount, 'g', 15));
}

void SongHuoDan::fpSpread1_DblClick(int, int row) {
    // Data rows start at 1; a double-click above them picks nothing.
    if (row < 1)
        return;
    // The unique_ptr deletes the list on every way out. A null window and one that is no
    // ProductPicker both end at the check below.
    std::unique_ptr<QWidget> list(core::windows::create(QStringLiteral("ChanPin")));
    auto *picker = dynamic_cast<core::ProductPicker *>(list.get());
    if (!picker)
        return;
    // The header's customer boxes have no behaviour, so no customer prices
    // the pick: the per-customer and last-sale rules give 0.
    EntryLines lines(*this, row);
    // Both lines and list end with this function, so the pick must be complete when this call
    // returns.
    picker->pickIntoLine(&lines, row, QString(), QString());
}

void SongHuoDan::Command2_Click(int index) {
    if (index == 0) {
        // Inserting one past the last row appends.
        fpSpread1->insertRows(fpSpread1->maxRows() + 1);
    } else if (index == 1) {
        fpSpread1->deleteRows(fpSpread1->activeRow());
    }
}

bool SongHuoDan::eventFilter(QObject *watched, QEvent *event) {
    if (watched == fpSpread1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = fpSpread1->activeRow(), col = fpSpread1->activeCol();
        const int lastRow = fpSpread1->maxRows(), lastCol = fpSpread1->maxCols();
        // The key is not consumed, so after the new row is added the grid still gets Down and has
        // a row to move to.
        if (key->key() == Qt::Key_Down && row == lastRow) {
            fpSpread1->insertRows(lastRow + 1);
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Only the very last cell grows the grid: with 5 rows and 9 columns, Enter in column 9
            // of row 5 adds row 6 and moves to its first cell. The row must exist before
            // setActiveCell goes there.
            if (row == lastRow && col == lastCol)
                fpSpread1->insertRows(lastRow + 1);
            // Enter moves on as Tab does: the next cell, then the next row.
            if (col < lastCol)
                fpSpread1->setActiveCell(col + 1, row);
            else
                fpSpread1->setActiveCell(1, row + 1);
            // Consumed, so that neither the grid nor the dialog, where Enter can press a default
            // button, acts on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
