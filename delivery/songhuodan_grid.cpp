// The line grid's columns and row numbers, the header lists, the amounts and
// the window's handlers that need no widget.
#include "core/daxie.h"
#include "core/my_mod.h"
#include "delivery/noterecord.h"
#include "delivery/songhuodan_p.h"
#include "delivery/songhuodanmodel.h"

#include <algorithm>
#include <cmath>

namespace delivery {

using namespace detail;
using platform::DbError;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

const char *const kFields[LineGrid::kCols] = {"",     "产品编号", "产品名称", "规格",      "单位",      "数量",
                                              "单价", "金额",     "备注",     "序号",      "成本价",    "产品类别",
                                              "折扣", "颜色",     "备用字段1", "备用字段2", "备用字段3", "备用字段4",
                                              "备用字段5", "备用字段6", "备用字段7"};
// Built-in widths in twips; the hidden columns are 0.
const int kWidths[LineGrid::kCols] = {360, 1200, 2700, 1200, 1200, 1200, 1200, 1200, 2400};

// A width in twips as 列宽 holds it; throws for text that is no number.
int twips(const QString &text) {
    bool ok = false;
    const double d = trim(text).toDouble(&ok);
    if (!ok || d < 0 || d > 1.0e7)
        throw DbError(QStringLiteral("类型不匹配"));
    return int(std::lround(d));
}

// A number typed into 数量, 单价 or 金额 shows in its format once the cell is
// left, as a loaded note shows it. The cell's text is what the line stores
// and computes with, so a format that would change the value (fewer decimals)
// leaves the text as typed, as it does any text that is no number.
void formatLeftCell(LineGrid &grid, int row, int col) {
    const char *parameter = col == LineGrid::ShuLiang ? "数量格式"
                            : col == LineGrid::DanJia ? "单价格式"
                            : col == LineGrid::JinE   ? "金额格式"
                                                      : nullptr;
    if (!parameter || row < 1 || row >= grid.rows())
        return;
    const QString typed = trim(grid.text(row, col));
    if (typed.isEmpty() || !MainModule::isPlainNumber(typed))
        return;
    const QString pattern = my_mod::get_GeShiForEntry(QString::fromUtf8(parameter));
    const QString shown = col == LineGrid::ShuLiang ? MainModule::FormatShuLiang(typed, pattern)
                          : col == LineGrid::DanJia ? MainModule::FormatDanJia(typed, pattern)
                                                    : MainModule::FormatShu(typed, pattern);
    if (MainModule::isShuZi(shown) && MainModule::Val(shown) == MainModule::Val(typed))
        grid.setText(row, col, shown);
}

} // namespace

void SongHuoDanModel::init_Grid() {
    MS1.setRows(29);
    for (int c = 0; c < LineGrid::kCols; ++c) {
        MS1.setText(0, c, QString::fromUtf8(kFields[c]));
        MS1.setWidth(c, kWidths[c]);
    }
    for (int c = 1; c < LineGrid::kCols; ++c) {
        try {
            get_ZiDuan(MS1.text(0, c), c);
        } catch (const std::exception &) {
            // A setting that cannot be used leaves the column as far as it got.
        }
    }
    set_HangHao();
    for (int r = 1; r < MS1.rows(); ++r)
        for (int c = 1; c < LineGrid::kCols; ++c)
            MS1.setText(r, c, QString());
    MS1.row = 1;
    MS1.col = 1;
}

void SongHuoDanModel::get_ZiDuan(const QString &field, int col) {
    const platform::RecordSet rs = db().query(
        QStringLiteral("select 显示名, 显示, 列宽 from DT_表字段 where 字段名 = ? order by 序号 limit 1"), {field});
    if (rs.empty() || field == QStringLiteral("序号"))
        return;
    const QString caption = rs.text(0, QStringLiteral("显示名"));
    const QString width = rs.text(0, QStringLiteral("列宽"));
    if (col <= LineGrid::ChengBenJia) {
        // Fixed columns show always; 成本价 has no built-in width, so only a
        // width of its own shows it.
        MS1.setText(0, col, caption);
        const int w = twips(width);
        if (w != 0)
            MS1.setWidth(col, w);
        else if (col != LineGrid::ChengBenJia)
            MS1.setWidth(col, kWidths[col]);
    } else if (rs.text(0, QStringLiteral("显示")) == QStringLiteral("1")) {
        MS1.setText(0, col, caption);
        MS1.setWidth(col, twips(width));
    } else {
        MS1.setWidth(col, 0);
    }
}

bool SongHuoDanModel::get_ZiDuan2(const QString &table, const QString &field, int index) {
    try {
        const platform::RecordSet rs = db().query(
            QStringLiteral("select 显示名, 显示 from DT_表字段 where 字段名 = ? and 表名 = ? order by 序号 limit 1"),
            {field, table});
        if (rs.empty())
            return true;
        const bool shown = rs.text(0, QStringLiteral("显示")) == QStringLiteral("1");
        Label8Visible.at(size_t(index)) = shown;
        if (shown)
            Label8Caption.at(size_t(index)) = rs.text(0, QStringLiteral("显示名"));
    } catch (const std::exception &) {
        // The field keeps how it was shown.
    }
    return true;
}

void SongHuoDanModel::load_Combo() {
    const QString queries[4] = {
        QStringLiteral("select 名称 from DT_基础资料 where 类别 = '送货车号' order by 序号"),
        QStringLiteral("select 姓名 from DT_业务员 order by 编号"),
        QStringLiteral("select 名称 from DT_基础资料 where 类别 = '付款方式' order by 序号"),
        QStringLiteral("select 名称 from DT_基础资料 where 类别 = '送货方式' order by 序号"),
    };
    for (size_t i = 0; i < 4; ++i) {
        const platform::RecordSet rs = db().query(queries[i]);
        Combo1Items[i] = QStringList{QString()};
        for (const auto &row : rs.rows)
            Combo1Items[i] << trim(row[0].toString());
        Combo1[i].clear();
    }
}

void SongHuoDanModel::set_HangHao() {
    for (int r = 1; r < MS1.rows(); ++r)
        MS1.setText(r, 0, QString::number(r));
}

void SongHuoDanModel::jsJinE() {
    try {
        const int r = MS1.row;
        const QString quantity = MS1.text(r, LineGrid::ShuLiang);
        const QString price = MS1.text(r, LineGrid::DanJia);
        if (clean(quantity).isEmpty() || clean(price).isEmpty())
            return;
        const double amount = MainModule::Val(quantity) * MainModule::Val(price);
        MS1.setText(r, LineGrid::JinE, MainModule::FormatShu(amount, my_mod::get_GeShiForEntry(QStringLiteral("金额格式"))));
    } catch (const std::exception &e) {
        routineError(QStringLiteral("jsJinE"), core::describe(e));
    }
}

void SongHuoDanModel::TongJiJinE() {
    // A cell counts by the number it holds; a text that is no number (the
    // save refuses it) counts for nothing rather than for what Val reads
    // at its start.
    const auto value = [this](int r, int c) {
        const QString t = trim(MS1.text(r, c));
        return MainModule::isPlainNumber(t) ? MainModule::Val(t) : 0.0;
    };
    double quantity = 0, amount = 0;
    for (int r = 1; r < MS1.rows(); ++r) {
        quantity += value(r, LineGrid::ShuLiang);
        amount += value(r, LineGrid::JinE);
    }
    // Rounded once: the figure and the capitals show the same amount; the
    // quantity keeps the decimals of its lines.
    quantity = MainModule::RoundShu(quantity, MainModule::kShuLiangDecimals);
    amount = MainModule::RoundShu(amount, 2);
    Label[0] = MainModule::FormatShuLiang(quantity, QStringLiteral("#0.00"));
    Label[1] = MainModule::FormatShu(amount, QStringLiteral("#0.00"));
    Label[2] = MainModule::get_JinEDaXie(amount);
}

// --- handlers ---

void SongHuoDanModel::Form_Load() {
    new_DanJu();
    init_Grid();
    load_Combo();
    clear_Temp();
    markShown();
}

void SongHuoDanModel::startNewNote() {
    new_DanJu();
    init_Grid();
    load_Combo();
    markShown();
}

QStringList SongHuoDanModel::headerState() const {
    QStringList state;
    for (int i = 0; i < kBoxes; ++i)
        if (i != ZhiDanShiJian && i != ZhiDanRen && (i < QianHuiRen || i > ZuoFeiShiJian))
            state << Text1[size_t(i)];
    for (const QString &c : Combo1)
        state << c;
    state << Text4;
    return state;
}

QStringList SongHuoDanModel::lineState() const {
    QStringList state;
    for (int r = 1; r < MS1.rows(); ++r) {
        QStringList cells;
        bool any = false;
        for (int c = 1; c < LineGrid::kCols; ++c) {
            if (c == LineGrid::XuHao)
                continue;
            cells << MS1.text(r, c);
            any = any || !trim(MS1.text(r, c)).isEmpty();
        }
        if (any)
            state << cells.join(QChar(0x1f));
    }
    return state;
}

void SongHuoDanModel::markShown() {
    markHeaderShown();
    m_shownLines = lineState();
}

bool SongHuoDanModel::noteEdited() {
    return headerState() != m_shownHeader || lineState() != m_shownLines || check_temp_db(Text1[DanHao]);
}

bool SongHuoDanModel::Form_QueryUnload() {
    if (!noteEdited())
        return true;
    switch (platform::msgbox(QStringLiteral("数据有变动，是否保存数据？"), MsgIcon::Question, MsgButtons::YesNoCancel,
                             QStringLiteral("询问"))) {
    case MsgResult::Yes:
        // A save that did not happen keeps the window and its lines.
        return check_DanJu() && saveDanJu(number());
    case MsgResult::No:
        noSave(Text1[DanHao]);
        return true;
    default:
        return false;
    }
}

void SongHuoDanModel::Command1_Click(int index) {
    // Each command leaves only the states it is offered in; the reversals
    // write no who/when (反收款 keeps the first signing back's).
    static const struct {
        int button;
        const char *question, *state;
        bool who;
        std::initializer_list<const char *> from;
    } commands[] = {
        {22, "确定要签回当前此单吗？", "已签回", true, {"未打印", "已打印"}},
        {23, "确定要反签回当前此单吗？", "已打印", false, {"已签回"}},
        {24, "确定要作废当前此单吗？", "已作废", true, {"未打印", "已打印"}},
        {25, "确定要反作废当前此单吗？", "未打印", false, {"已作废"}},
        {26, "确定要对当前此单收款吗？", "已收款", true, {"已签回"}},
        {27, "确定要反收款当前此单吗？", "已签回", false, {"已收款"}},
    };
    if (index == 16) {
        DanJu_BaoCun();
        return;
    }
    if (index == 20 || index == 21) {
        if (!leaveNote())
            return;
        // Read after leaving: a save under the next free number moved the box.
        const QString n = Text1[DanHao];
        index == 20 ? getqyd(n) : gethyd(n);
        return;
    }
    for (const auto &c : commands) {
        if (c.button != index)
            continue;
        if (platform::msgbox(QString::fromUtf8(c.question), MsgIcon::Question, MsgButtons::YesNo,
                             QStringLiteral("询问")) != MsgResult::Yes)
            return;
        QStringList from;
        for (const char *s : c.from)
            from << QString::fromUtf8(s);
        const NoteRef shown = loadedNote();
        try {
            const StateChange result = changeState(shown, QString::fromUtf8(c.state), from, {c.who, {}});
            if (result != StateChange::Done)
                showMoved(shown);
            // Deleted: the window keeps what it shows (a note now under its
            // number is another one); a save offers it as a new note.
            if (result == StateChange::Gone)
                return;
        } catch (const DbError &e) {
            core::showError(QStringLiteral("my_mod"), QStringLiteral("up_ZhuangTai"), e.description());
            return;
        }
        // Changed by another program: the panel shows what is stored now.
        load_main_xx(shown.number);
        return;
    }
}

bool SongHuoDanModel::leaveNote() {
    const QString n = Text1[DanHao];
    if (!noteEdited())
        return true;
    switch (platform::msgbox(QStringLiteral("是否保存数据？"), MsgIcon::Question, MsgButtons::YesNoCancel,
                             QStringLiteral("询问"))) {
    case MsgResult::Yes:
        return check_DanJu() && saveDanJu(number());
    case MsgResult::No:
        noSave(n);
        return true;
    default:
        return false;
    }
}

void SongHuoDanModel::Command2_Click(int index) {
    if (index == 0) {
        MS1.setRows(MS1.rows() + 5);
        set_HangHao();
        return;
    }
    if (platform::msgbox(QStringLiteral("你真的要删除此行数据吗?"), MsgIcon::Question, MsgButtons::YesNo,
                         QStringLiteral("提示")) != MsgResult::Yes)
        return;
    const QString key = trim(MS1.text(MS1.row, LineGrid::XuHao));
    if (key.isEmpty() || del_line(key, number())) {
        if (MS1.rows() > 2) {
            MS1.removeRow(MS1.row);
            MS1.row = std::min(MS1.row, MS1.rows() - 1);
        } else {
            for (int c = 1; c < LineGrid::kCols; ++c)
                MS1.setText(MS1.row, c, QString());
        }
    }
    if (hide_BianJi)
        hide_BianJi();
    TongJiJinE();
    set_HangHao();
}

bool SongHuoDanModel::refuseCell() {
    const QString why = numberRefusal(MS1.row, MS1.col);
    if (why.isEmpty())
        return false;
    hint(why);
    focus = QStringLiteral("MS1");
    return true;
}

void SongHuoDanModel::MS1_EnterCell(int row, int col) {
    if (row != MS1.row || col != MS1.col) {
        // A number cell is left only with a number in it (or none).
        if (refuseCell())
            return;
        formatLeftCell(MS1, MS1.row, MS1.col);
    }
    MS1.row = row;
    MS1.col = col;
    newXuHao();
    try {
        const qint64 key = toKey(MS1.text(row, LineGrid::XuHao));
        if (key == currentKey)
            return;
        // Leaving a line: it must be complete enough, else the cursor goes back.
        if (check_Row(QString::number(currentKey))) {
            lastKey = currentKey;
            currentKey = key;
        }
    } catch (const DbError &) {
        // A key cell that is no number: the line is entered unchecked.
    }
}

void SongHuoDanModel::Text3_Change(const QString &text) {
    const int c = MS1.col;
    MS1.setText(MS1.row, c, text);
    // A line cleared of all its texts leaves the buffer, blanks or not.
    if (is_RowEmpty()) {
        del_line(trim(MS1.text(MS1.row, LineGrid::XuHao)), number());
        TongJiJinE();
        return;
    }
    if ((c == LineGrid::ShuLiang || c == LineGrid::DanJia || c == LineGrid::JinE) && !trim(text).isEmpty() &&
        !MainModule::isPlainNumber(trim(text))) {
        // No figure stays that was computed from a text the cell no longer
        // holds: the line's amount goes, the totals count numbers only.
        if (c != LineGrid::JinE)
            MS1.setText(MS1.row, LineGrid::JinE, QString());
        TongJiJinE();
        hint(QStringLiteral("输入错误，只能输入数字，请重新输入"));
        return;
    }
    if (c == LineGrid::ShuLiang || c == LineGrid::DanJia) {
        // Typed: a blank quantity or price counts as 0 (a pick recomputes
        // only a filled pair, jsJinE).
        const double amount = MainModule::Val(MS1.text(MS1.row, LineGrid::ShuLiang)) *
                              MainModule::Val(MS1.text(MS1.row, LineGrid::DanJia));
        MS1.setText(MS1.row, LineGrid::JinE,
                    MainModule::FormatShu(amount, my_mod::get_GeShiForEntry(QStringLiteral("金额格式"))));
    }
    TongJiJinE();
    czDB_Temp();
}

void SongHuoDanModel::proposeAgain() {
    // A stored note keeps its number: a new one would save it as another note.
    if (m_loaded.isEmpty() && my_mod::get_DanJuCS(QStringLiteral("组合规则")).contains(QStringLiteral("[CN]"))) {
        setDanHao(getDanHao2());
        m_proposed = number();
    }
}

void SongHuoDanModel::Text1_Change(int index) {
    switch (index) {
    case KeHuBianHao: // a pick writes the name first, then the number, then the code
        m_picked = {Text1[KeHuMingCheng], Text1[KeHuBianHao], Text1[KeHuBianMa]};
        break;
    case KeHuBianMa:
        if (!m_picked.key.isEmpty() && Text1[KeHuBianHao] == m_picked.key)
            m_picked.code = Text1[KeHuBianMa];
        proposeAgain();
        break;
    case KeHuMingCheng: {
        // Another name is another customer: it gets neither the picked
        // customer's number (statistics go by it) nor its code (prices and
        // the "[CN]" part of the number go by that).
        if (m_picked.key.isEmpty())
            break;
        const bool theirs = clean(Text1[KeHuMingCheng]) == clean(m_picked.name);
        Text1[KeHuBianHao] = theirs ? m_picked.key : QString();
        const QString code = theirs ? m_picked.code : QString();
        if (Text1[KeHuBianMa] != code) {
            Text1[KeHuBianMa] = code;
            proposeAgain();
        }
        break;
    }
    default:
        break;
    }
}

void SongHuoDanModel::find_DanJu(const QString &answer) {
    const QString n = trim(answer);
    if (n.isEmpty())
        return;
    if (!check_dh(n)) {
        hint(QStringLiteral("此单号不存在，请重新输入"));
        return;
    }
    if (!leaveNote())
        return;
    startNewNote();
    load_data(n);
}

bool SongHuoDanModel::check_DaYin() {
    try {
        if (check_temp_db(Text1[DanHao])) {
            if (platform::msgbox(QStringLiteral("数据已改动，是否保存数据？"), MsgIcon::Question, MsgButtons::YesNoCancel,
                                 QStringLiteral("询问")) != MsgResult::Yes)
                return false;
            if (!check_DanJu() || !saveDanJu(number()))
                return false;
            load_data(m_loaded);
            return true;
        }
        if (!check_DanJu())
            return false;
        // Deleted meanwhile: nothing of another note under its number is
        // written or printed.
        if (!m_loaded.isEmpty() && !printable(loadedNote()))
            return false;
        // The boxes are written again only when they changed the stored
        // header, and that is a change of the note like any other; the
        // rewrite remembers the customer with the header.
        if (headerChanged(number())) {
            if (!my_mod::hasRight(QStringLiteral("送货单列表"), QStringLiteral("修改单据")) || update_Main() != 0)
                return false;
        } else if (my_mod::get_DanJuCS(QStringLiteral("记忆客户")) == QStringLiteral("-1")) {
            save_KH(clean(Text1[KeHuMingCheng]));
        }
        markHeaderShown();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace delivery
