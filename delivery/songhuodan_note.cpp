// The new note, loading a stored note, stepping between notes and the
// status panel with its state commands.
#include "core/danhao.h"
#include "core/dates.h"
#include "core/my_mod.h"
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

const int kRed = 255;
const int kBlue = 16711680;

// A stored time shown "yyyy-mm-dd hh:mm:ss".
QString timeText(const QString &stored) {
    const QDateTime t = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? core::dates::isoTime(t) : stored;
}

} // namespace

SongHuoDanModel::SongHuoDanModel() {
    for (int i : {16, 17, 18, 19, 21, 22, 23}) {
        Label8Visible[size_t(i)] = true;
        Label8Caption[size_t(i)] = QStringLiteral("预备字段%1：").arg(i < 20 ? i - 15 : i - 16);
    }
    for (QStringList &items : Combo1Items)
        items = QStringList{QString()};
    MS1.setRows(29);
}

QString SongHuoDanModel::getDanHao2() { return core::danhao::proposal(clean(Text1[20]), core::dates::today()); }

void SongHuoDanModel::set_KeXiuGai() {
    bool ok = false;
    const double v = trim(my_mod::get_DanJuCS(QStringLiteral("可修改单号"))).toDouble(&ok);
    numberEditable = ok && v == -1.0;
}

void SongHuoDanModel::new_DanJu() {
    m_loaded.clear();
    Text1[0] = getDanHao2();
    const QString proposed = number();
    set_KeXiuGai();
    const bool hadCode = !Text1[20].isEmpty();
    for (size_t i = 1; i < Text1.size(); ++i)
        Text1[i].clear();
    if (hadCode)
        Text1_Change(20);
    status.stampVisible = false;
    for (QString &l : Label)
        l.clear();
    const QDateTime now = core::dates::now();
    Text4 = core::dates::iso(now.date());
    Text1[7] = core::dates::isoTime(now);
    Text1[8] = MainModule::CaoZuoYuan_MC;
    status.frmeqh = status.frmesk = status.frmezf = false;
    for (Command &c : status.commands)
        c.visible = false;
    if (hide_BianJi)
        hide_BianJi();
    lastKey = currentKey = 0;
    // Lines left under the number by a run that ended unsaved belong to no note.
    noSave(proposed);
    if (!sameNumber(proposed, number()))
        noSave(number());
    strGeShi.clear();
    for (int i : {16, 17, 18, 19, 21, 22, 23})
        get_ZiDuan2(QStringLiteral("T_开单_主信息"), QStringLiteral("预备字段%1").arg(i < 20 ? i - 15 : i - 16), i);
}

bool SongHuoDanModel::YesNoDanHao(const QString &n) {
    const QString key = clean(n);
    if (key.isEmpty())
        return false;
    try {
        return db().scalar(QStringLiteral("select 1 from T_开单_主信息 where 送货单号 = ?"), {key}).isValid();
    } catch (const DbError &e) {
        routineError(QStringLiteral("YesNoDanHao"), e.description());
        return false;
    }
}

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

bool SongHuoDanModel::load_main_xx(const QString &n) {
    try {
        status.frmeqh = status.frmesk = status.frmezf = false;
        Text1[0] = n;
        const platform::RecordSet rs =
            db().query(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {clean(n)});
        if (rs.empty()) {
            platform::msgbox(QStringLiteral("不存在此送货单号！请重新输入"), MsgIcon::Exclamation, MsgButtons::Ok,
                             QStringLiteral("错误"));
            return true;
        }
        const auto f = [&rs](const char *column) { return rs.text(0, QString::fromUtf8(column)); };
        Text1[0] = f("送货单号");
        m_loaded = Text1[0];
        Label[0] = MainModule::FormatShu(f("数量"), QStringLiteral("#0.00"));
        Label[1] = MainModule::FormatShu(f("金额"), QStringLiteral("#0.00"));
        Label[2] = f("金额大写");
        Text1[7] = timeText(f("制单时间"));
        Text1[8] = f("制单人");
        const QString state = f("单据状态");
        showStatus(state);
        if (status.frmeqh) {
            Text1[10] = f("签回人");
            Text1[11] = timeText(f("签回时间"));
        }
        if (status.frmesk) {
            Text1[12] = f("收款人");
            Text1[13] = timeText(f("收款时间"));
        }
        if (status.frmezf) {
            Text1[14] = f("作废人");
            Text1[15] = timeText(f("作废时间"));
        }
        Text1[9] = f("客户编号");
        // The customer's code, for its prices; the number stays as stored.
        Text1[20] = db().scalar(QStringLiteral("select 客户编码 from DT_客户档案 where 编号 = ?"), {Text1[9]})
                        .toString();
        Text1[1] = f("客户名称");
        Text1[2] = f("客户地址");
        Text1[3] = f("联系人");
        Text1[4] = f("联系电话");
        Combo1[0] = f("送货车号");
        const QString date = f("送货日期");
        Text4 = core::dates::read(date) ? core::dates::iso(date) : date;
        Combo1[1] = f("业务员");
        Combo1[2] = f("付款方式");
        Text1[5] = f("合同号码");
        Text1[6] = f("备注");
        for (int i : {16, 17, 18, 19, 21, 22, 23})
            Text1[size_t(i)] = rs.text(0, QStringLiteral("预备字段%1").arg(i < 20 ? i - 15 : i - 16));
        Combo1[3] = f("送货方式");
        return true;
    } catch (const DbError &e) {
        routineError(QStringLiteral("load_main_xx"), e.description());
        return false;
    }
}

bool SongHuoDanModel::load_mx_xx(const QString &n) {
    try {
        const platform::RecordSet rs = db().query(
            QStringLiteral("select 序号, %1 from T_开单_明细 where 送货单号 = ? order by 序号").arg(kBufferColumns),
            {clean(n)});
        if (rs.empty())
            return true;
        if (rs.size() > 20) {
            MS1.setRows(rs.size() + 5);
            set_HangHao();
        }
        const QString quantity = my_mod::get_GeShi(QStringLiteral("数量格式"));
        const QString price = my_mod::get_GeShi(QStringLiteral("单价格式"));
        const QString amount = my_mod::get_GeShi(QStringLiteral("金额格式"));
        const QStringList columns = kBufferColumns.split(QStringLiteral(", "));
        for (int k = 0; k < rs.size(); ++k) {
            const int r = k + 1;
            int c = LineGrid::ChanPinBianHao;
            for (const QString &column : columns) {
                const QString v = rs.text(k, column);
                if (c == LineGrid::ShuLiang)
                    MS1.setText(r, c, MainModule::FormatShu(v, quantity));
                else if (c == LineGrid::DanJia)
                    MS1.setText(r, c, MainModule::FormatShu(v, price));
                else if (c == LineGrid::JinE)
                    MS1.setText(r, c, MainModule::FormatShu(v, amount));
                else
                    MS1.setText(r, c, v);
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

void SongHuoDanModel::load_data(const QString &n) {
    try {
        // Every read sees the file as it stands: nothing is cached to refresh.
        if (load_main_xx(n))
            load_mx_xx(n);
    } catch (const std::exception &e) {
        routineError(QStringLiteral("load_data"), core::describe(e));
    }
}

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
        new_DanJu();
        init_Grid();
        load_Combo();
        load_data(prev.toString());
    } catch (const std::exception &e) {
        routineError(QStringLiteral("getqyd"), core::describe(e));
    }
}

void SongHuoDanModel::gethyd(const QString &n) {
    try {
        const QVariant seq = db().scalar(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {clean(n)});
        const QVariant next =
            seq.isValid()
                ? db().scalar(QStringLiteral("select 送货单号 from T_开单_主信息 where 序号 > ? order by 序号 limit 1"), {seq})
                : QVariant();
        if (!next.isValid()) {
            if (platform::msgbox(QStringLiteral("已经是最后一条单据了！\r\n\r\n是否要开一票新单据？"), MsgIcon::Question,
                                 MsgButtons::YesNo, QStringLiteral("询问")) == MsgResult::Yes) {
                new_DanJu();
                init_Grid();
                load_Combo();
            }
            return;
        }
        new_DanJu();
        init_Grid();
        load_Combo();
        load_data(next.toString());
    } catch (const std::exception &e) {
        routineError(QStringLiteral("gethyd"), core::describe(e));
    }
}

void SongHuoDanModel::Report_PrintEnd() {
    try {
        const QVariant state =
            db().scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号 = ?"), {number()});
        if (state.isValid() && state.toString() == QStringLiteral("未打印") &&
            my_mod::up_ZhuangTai(QStringLiteral("已打印"), number()) == 0)
            status.stampCaption = QStringLiteral("已打印");
    } catch (const DbError &) {
        // The end of a print job reports nothing; the note stays as it was.
    }
}

} // namespace delivery
