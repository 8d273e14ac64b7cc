// The new note, loading a stored note, stepping between notes and the
// status panel with its state commands.
#include "core/danhao.h"
#include "core/dates.h"
#include "core/my_mod.h"
#include "delivery/noterecord.h"
#include "delivery/songhuodan_p.h"
#include "delivery/songhuodanmodel.h"
#include "platform/report/report.h"

#include <QDateTime>

namespace delivery {

using namespace detail;
using platform::DbError;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Red sits in the low byte of these colour values: 255 is pure red, and 16711680 is 255 * 65536,
// pure blue.
const int kRed = 255;
const int kBlue = 16711680;

// A stored time shown "yyyy-mm-dd hh:mm:ss".
QString timeText(const QString &stored) {
    // Only text in exactly this pattern is reformatted; an empty or differently written time comes
    // back unchanged, so the box still shows what is stored.
    const QDateTime t = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? core::dates::isoTime(t) : stored;
}

} // namespace

// Sets defaults only and reads no database. Each spare box starts visible, captioned with its
// column name, because get_ZiDuan2 changes nothing when the field has no settings row or the query
// fails.
SongHuoDanModel::SongHuoDanModel() {
    for (const HeaderColumn &c : kHeader)
        if (c.from == HeaderColumn::SpareBox) {
            Label8Visible[size_t(c.index)] = true;
            Label8Caption[size_t(c.index)] = QString::fromUtf8(c.column) + QStringLiteral("：");
        }
    for (QStringList &items : Combo1Items)
        items = QStringList{QString()};
    MS1.setRows(29);
}

// The result depends on the customer code in its box at the moment of the call, so proposeAgain
// calls this again after the code changes.
QString SongHuoDanModel::getDanHao2() {
    return core::danhao::proposal(clean(Text1[KeHuBianMa]), core::dates::today());
}

// The number may be edited only when the setting reads as -1; blank text, other numbers and words
// all turn editing off.
void SongHuoDanModel::set_KeXiuGai() {
    bool ok = false;
    const double v = trim(my_mod::get_DanJuCS(QStringLiteral("可修改单号"))).toDouble(&ok);
    numberEditable = ok && v == -1.0;
}

// Resets the header, status and buffer for an unsaved note; the grid and the lists are left to
// init_Grid and load_Combo. m_loaded is cleared first because proposeAgain does nothing while a
// stored note is loaded.
void SongHuoDanModel::new_DanJu() {
    m_loaded.clear();
    m_key = 0;
    Text1[DanHao] = getDanHao2();
    const QString proposed = number();
    set_KeXiuGai();
    const bool hadCode = !Text1[KeHuBianMa].isEmpty();
    // Starts after DanHao so that the number just proposed survives the clearing.
    for (size_t i = DanHao + 1; i < Text1.size(); ++i)
        Text1[i].clear();
    m_picked = {};
    // The first proposal was made with the previous note's customer code still in its box. With
    // the boxes cleared it is made again, which changes the number only under a rule containing
    // "[CN]".
    if (hadCode)
        proposeAgain();
    status.stampVisible = false;
    for (QString &l : Label)
        l.clear();
    // One reading of the clock serves both the delivery date and the creation time, so they cannot
    // fall on different sides of midnight.
    const QDateTime now = core::dates::now();
    Text4 = core::dates::iso(now.date());
    Text1[ZhiDanShiJian] = core::dates::isoTime(now);
    Text1[ZhiDanRen] = MainModule::CaoZuoYuan_MC;
    status.frmeqh = status.frmesk = status.frmezf = false;
    for (Command &c : status.commands)
        c.visible = false;
    if (hide_BianJi)
        hide_BianJi();
    // With an old key left here, MS1_EnterCell would treat the first cell entered as leaving a
    // line of the previous note and check that line.
    lastKey = currentKey = 0;
    // Lines left under the number by a run that ended unsaved belong to no note.
    noSave(proposed);
    // The second proposal may have moved the number, so the buffer is emptied under both.
    if (!sameNumber(proposed, number()))
        noSave(number());
    m_proposed = number();
    strGeShi.clear();
    for (const HeaderColumn &c : kHeader)
        if (c.from == HeaderColumn::SpareBox)
            get_ZiDuan2(QStringLiteral("T_开单_主信息"), QString::fromUtf8(c.column), c.index);
}

// Looks the state up in a table whose six commands stand in the order of buttons 22 to 27. For
// "已签回" the row {0, 1, 2, 0, 1, 0} enables 反签 and 收款, shows 作废 greyed and hides the rest. A state
// not in the table leaves the panel untouched.
void SongHuoDanModel::showStatus(const QString &state) {
    // Per state: 签回, 反签, 作废, 弃废, 收款, 反收款 as hidden (0), shown (1) or
    // shown disabled (2); the stamp colour; the frames.
    static const struct {
        const char *state;
        int commands[6];
        int colour;
        bool qh, sk, zf;
    } table[] = {
        {"未打印", {1, 0, 1, 0, 2, 0}, kRed, false, false, false},
        {"已打印", {1, 0, 1, 0, 2, 0}, kRed, false, false, false},
        {"已签回", {0, 1, 2, 0, 1, 0}, kBlue, true, false, false},
        {"已收款", {0, 2, 2, 0, 0, 1}, kBlue, true, true, false},
        {"已作废", {2, 0, 0, 1, 2, 0}, kBlue, false, false, true},
    };
    for (const auto &row : table) {
        if (state != QString::fromUtf8(row.state))
            continue;
        status.stampVisible = true;
        status.stampCaption = state;
        status.stampColour = row.colour;
        for (size_t i = 0; i < 6; ++i) {
            status.commands[i].visible = row.commands[i] != 0;
            status.commands[i].enabled = row.commands[i] == 1;
        }
        status.frmeqh = row.qh;
        status.frmesk = row.sk;
        status.frmezf = row.zf;
        return;
    }
}

// Returns false only on a database error, which makes load_data skip the lines. An unknown number
// is reported to the user and still returns true.
bool SongHuoDanModel::load_main_xx(const QString &n) {
    try {
        // Cleared up front because showStatus sets the frames only for a state it knows, and the
        // tests below rely on them.
        status.frmeqh = status.frmesk = status.frmezf = false;
        Text1[DanHao] = n;
        const platform::RecordSet rs =
            db().query(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {clean(n)});
        if (rs.empty()) {
            platform::msgbox(QStringLiteral("不存在此送货单号！请重新输入"), MsgIcon::Exclamation, MsgButtons::Ok,
                             QStringLiteral("错误"));
            return true;
        }
        const auto f = [&rs](const char *column) { return rs.text(0, QString::fromUtf8(column)); };
        Text1[DanHao] = f("送货单号");
        // From here the window holds a stored note, so proposeAgain no longer replaces its number.
        m_loaded = Text1[DanHao];
        m_key = rs.value(0, QStringLiteral("序号")).toLongLong();
        // The boxes and lists of stored header columns, by the column table.
        for (const HeaderColumn &c : kHeader) {
            if (c.from == HeaderColumn::Box || c.from == HeaderColumn::SpareBox)
                Text1[size_t(c.index)] = f(c.column);
            else if (c.from == HeaderColumn::List || c.from == HeaderColumn::TrimmedList)
                Combo1[size_t(c.index)] = f(c.column);
        }
        Label[ShuLiangHeJi] = MainModule::FormatShuLiang(f("数量"), QStringLiteral("#0.00"));
        Label[JinEHeJi] = MainModule::FormatShu(f("金额"), QStringLiteral("#0.00"));
        Label[JinEDaXie] = f("金额大写");
        Text1[ZhiDanShiJian] = timeText(f("制单时间"));
        const QString date = f("送货日期");
        // A date that cannot be read is shown as stored instead of being blanked.
        Text4 = core::dates::read(date) ? core::dates::iso(date) : date;
        // Must run before the three tests below, since it decides which frames are on. "已收款" turns
        // on both frmeqh and frmesk, so the signing and the payment details are both filled.
        showStatus(f("单据状态"));
        if (status.frmeqh) {
            Text1[QianHuiRen] = f("签回人");
            Text1[QianHuiShiJian] = timeText(f("签回时间"));
        }
        if (status.frmesk) {
            Text1[ShouKuanRen] = f("收款人");
            Text1[ShouKuanShiJian] = timeText(f("收款时间"));
        }
        if (status.frmezf) {
            Text1[ZuoFeiRen] = f("作废人");
            Text1[ZuoFeiShiJian] = timeText(f("作废时间"));
        }
        // The customer's code, for its prices; the number stays as stored.
        Text1[KeHuBianMa] =
            db().scalar(QStringLiteral("select 客户编码 from DT_客户档案 where 编号 = ?"), {Text1[KeHuBianHao]}).toString();
        // Taken once name, number and code are all in place. Text1_Change compares a retyped name
        // with this one: another name clears number and code, and typing this name again restores
        // them.
        m_picked = {Text1[KeHuMingCheng], Text1[KeHuBianHao], Text1[KeHuBianMa]};
        // Stored values replace any unsaved header edit: they are the note now.
        markHeaderShown();
        return true;
    } catch (const DbError &e) {
        routineError(QStringLiteral("load_main_xx"), e.description());
        return false;
    }
}

// Fills the grid by position: the order of kBufferColumns must match the grid columns from
// ChanPinBianHao rightwards. A note without lines counts as success.
bool SongHuoDanModel::load_mx_xx(const QString &n) {
    try {
        const platform::RecordSet rs = db().query(
            QStringLiteral("select 序号, %1 from T_开单_明细 where 送货单号 = ? order by 序号").arg(kBufferColumns),
            {clean(n)});
        if (rs.empty())
            return true;
        // Resizes to the lines plus five: 25 lines give 30 rows, that is the captions, the lines
        // and four blank ones. The row numbers are written again because added rows have none.
        if (rs.size() > 20) {
            MS1.setRows(rs.size() + 5);
            set_HangHao();
        }
        const QString quantity = my_mod::get_GeShiForEntry(QStringLiteral("数量格式"));
        const QString price = my_mod::get_GeShiForEntry(QStringLiteral("单价格式"));
        const QString amount = my_mod::get_GeShiForEntry(QStringLiteral("金额格式"));
        const QStringList columns = kBufferColumns.split(QStringLiteral(", "));
        for (int k = 0; k < rs.size(); ++k) {
            const int r = k + 1;
            int c = LineGrid::ChanPinBianHao;
            for (const QString &column : columns) {
                const QString v = rs.text(k, column);
                if (c == LineGrid::ShuLiang) // as stored: a resave keeps it
                    MS1.setText(r, c, MainModule::FormatShuLiang(v, quantity));
                else if (c == LineGrid::DanJia) // as stored: the amount was computed with it
                    MS1.setText(r, c, MainModule::FormatDanJia(v, price));
                else if (c == LineGrid::JinE)
                    MS1.setText(r, c, MainModule::FormatShu(v, amount));
                else
                    MS1.setText(r, c, v);
                // 序号 is not taken from the column list. After 备注 in column 8 the counter reaches
                // 9, the line's key is written there, and the next listed column goes to 10.
                if (++c == LineGrid::XuHao)
                    MS1.setText(r, c++, rs.text(k, QStringLiteral("序号")));
            }
        }
        return true;
    } catch (const DbError &e) {
        routineError(QStringLiteral("load_mx_xx"), e.description());
        return false;
    }
}

// load_mx_xx overwrites rows from 1 on and clears none, so callers switching to another note run
// startNewNote first.
void SongHuoDanModel::load_data(const QString &n) {
    try {
        // Every read sees the file as it stands: nothing is cached to refresh.
        // Edits of this number left in the buffer by a window that went away
        // unsaved belong to no note: the stored note is what is shown.
        noSave(n);
        if (load_main_xx(n))
            load_mx_xx(n);
    } catch (const std::exception &e) {
        routineError(QStringLiteral("load_data"), core::describe(e));
    }
    // Runs after a failed read too: whatever is on screen becomes the state noteEdited compares
    // with.
    markShown();
}

// Steps by the stored 序号, not by the note number: with 3, 7 and 9 stored, 7 leads to 3. A number
// that is not stored, as on a new note, leads to the last stored note.
void SongHuoDanModel::getqyd(const QString &n) {
    try {
        const QVariant seq = db().scalar(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {clean(n)});
        const QVariant prev =
            seq.isValid()
                ? db().scalar(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 < ? order by 序号 desc limit 1"),
                              {seq})
                : db().scalar(QStringLiteral("select 送货单号 from T_开单_主信息 order by 序号 desc limit 1"));
        if (!prev.isValid()) {
            hint(QStringLiteral("目前已经是第一条单据了！"));
            return;
        }
        startNewNote();
        load_data(prev.toString());
    } catch (const std::exception &e) {
        routineError(QStringLiteral("getqyd"), core::describe(e));
    }
}

void SongHuoDanModel::gethyd(const QString &n) {
    try {
        const QVariant seq = db().scalar(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {clean(n)});
        // A number that is not stored has nothing after it, so it ends in the same offer of a new
        // note as the last one does. Answering no leaves the window as it is.
        const QVariant next =
            seq.isValid()
                ? db().scalar(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 > ? order by 序号 limit 1"), {seq})
                : QVariant();
        if (!next.isValid()) {
            if (platform::msgbox(QStringLiteral("已经是最后一条单据了！\r\n\r\n是否要开一票新单据？"), MsgIcon::Question,
                                 MsgButtons::YesNo, QStringLiteral("询问")) == MsgResult::Yes) {
                startNewNote();
            }
            return;
        }
        startNewNote();
        load_data(next.toString());
    } catch (const std::exception &e) {
        routineError(QStringLiteral("gethyd"), core::describe(e));
    }
}

// Changing the caption is enough, because "未打印" and "已打印" have the same commands, colour and
// frames in showStatus. Any result other than Done leaves the stamp alone.
void SongHuoDanModel::Report_PrintEnd() {
    if (printEnded(loadedNote()) == StateChange::Done)
        status.stampCaption = QStringLiteral("已打印");
}

} // namespace delivery
