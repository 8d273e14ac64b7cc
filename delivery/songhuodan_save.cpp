// Saving a note: the checks, the header and the lines from the edit buffer
// in one transaction, and afterwards the customers and products the master
// data lacks.
#include "core/dates.h"
#include "core/my_mod.h"
#include "core/pinyin.h"
#include "delivery/songhuodan_p.h"
#include "delivery/songhuodanmodel.h"

#include <QDateTime>

namespace delivery {

using namespace detail;
using platform::DbError;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Header columns written by both the insert and the rewrite, in the order of
// SongHuoDanModel::headerValues().
const QStringList kHeaderColumns = {
    QStringLiteral("数量"),     QStringLiteral("金额"),     QStringLiteral("金额大写"), QStringLiteral("制单时间"),
    QStringLiteral("制单人"),   QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户地址"),
    QStringLiteral("联系人"),   QStringLiteral("联系电话"), QStringLiteral("送货车号"), QStringLiteral("送货日期"),
    QStringLiteral("业务员"),   QStringLiteral("付款方式"), QStringLiteral("合同号码"), QStringLiteral("备注"),
    QStringLiteral("预备字段1"), QStringLiteral("预备字段2"), QStringLiteral("预备字段3"), QStringLiteral("预备字段4"),
    QStringLiteral("预备字段5"), QStringLiteral("预备字段6"), QStringLiteral("预备字段7"), QStringLiteral("送货方式"),
};

// A creation time as stored: "yyyy-mm-dd hh:mm:ss"; a bare date is midnight;
// none stays none.
QVariant creationTime(const QString &text) {
    if (trim(text).isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    const QDateTime t = QDateTime::fromString(trim(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (t.isValid())
        return core::dates::isoTime(t);
    if (const auto d = core::dates::read(text))
        return core::dates::iso(*d) + QStringLiteral(" 00:00:00");
    throw DbError(QStringLiteral("制单时间不是有效的日期时间：%1").arg(text));
}

} // namespace

QVariantList SongHuoDanModel::headerValues() const {
    const QString date = core::dates::iso(Text4);
    if (date.isEmpty())
        throw DbError(QStringLiteral("送货日期不是有效日期：%1").arg(Text4));
    const QVariant quantity = trim(Label[0]).isEmpty() ? QVariant(0.0) : QVariant(toNumber(Label[0]));
    return {quantity,     Label[1],      Label[2],      creationTime(Text1[7]), Text1[8],      Text1[9],
            Text1[1],     Text1[2],      Text1[3],      Text1[4],               Combo1[0],     date,
            Combo1[1],    Combo1[2],     Text1[5],      Text1[6],               trim(Text1[16]), trim(Text1[17]),
            trim(Text1[18]), trim(Text1[19]), trim(Text1[21]), trim(Text1[22]), trim(Text1[23]), trim(Combo1[3])};
}

bool SongHuoDanModel::headerChanged(const QString &n) const {
    const platform::RecordSet rs = db().query(
        QStringLiteral("select %1 from T_开单_主信息 where 送货单号 = ?").arg(kHeaderColumns.join(QStringLiteral(", "))), {n});
    if (rs.empty())
        return false;
    QVariantList values;
    try {
        values = headerValues();
    } catch (const DbError &) {
        return true;
    }
    for (int i = 0; i < int(kHeaderColumns.size()); ++i) {
        const QString stored = rs.rows[0][size_t(i)].toString(), shown = values[i].toString();
        // The totals count as numbers: "7.5" stored is "7.50" shown.
        bool a = false, b = false;
        if (i <= 1 && stored.toDouble(&a) == shown.toDouble(&b) && a && b)
            continue;
        if (stored != shown)
            return true;
    }
    return false;
}

void SongHuoDanModel::writeHeader(bool insert, const QString &n) {
    const QVariantList values = headerValues();
    if (insert) {
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, %1, 单据状态) values (?%2, '未打印')")
                      .arg(kHeaderColumns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(int(values.size()))),
                  QVariantList{n} + values);
    } else {
        // The state and the who/when columns stay as they are.
        db().exec(QStringLiteral("update T_开单_主信息 set %1 = ? where 送货单号 = ?")
                      .arg(kHeaderColumns.join(QStringLiteral(" = ?, "))),
                  values + QVariantList{n});
    }
}

int SongHuoDanModel::insert_Main() {
    try {
        writeHeader(true, number());
        return 0;
    } catch (const DbError &e) {
        paramError(QStringLiteral("insert_Main"), e.description());
        return 1;
    }
}

int SongHuoDanModel::update_Main() {
    try {
        writeHeader(false, number());
        return 0;
    } catch (const DbError &e) {
        paramError(QStringLiteral("update_Main"), e.description());
        return 1;
    }
}

void SongHuoDanModel::applyBuffer(const QString &n) {
    // Each buffered line takes the grid row it stands in now, so new lines are
    // stored, shown and printed in the grid's order.
    for (int r = 1; r < MS1.rows(); ++r) {
        const QString k = MS1.text(r, LineGrid::XuHao);
        if (!k.isEmpty())
            db().exec(QStringLiteral("update T_开单_明细_temp set 行号 = ? where 序号 = ? and 送货单号 = ? and 行号 <> -1"),
                      {r, toKey(k), n});
    }
    const platform::RecordSet rs = db().query(
        QStringLiteral("select 序号, 行号, %1 from T_开单_明细_temp where 送货单号 = ? order by 行号, 序号 desc")
            .arg(kBufferColumns),
        {n});
    const QStringList columns = kBufferColumns.split(QStringLiteral(", "));
    QString set = QStringLiteral("送货单号 = ?");
    for (const QString &c : columns)
        set += QStringLiteral(", %1 = ?").arg(c);
    for (const auto &row : rs.rows) {
        const qint64 key = row[0].toLongLong();
        const QVariantList values(row.begin() + 2, row.end());
        if (row[1].toLongLong() == -1)
            db().exec(QStringLiteral("delete from T_开单_明细 where 序号 = ? and 送货单号 = ?"), {key, n});
        else if (key < 0)
            db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, %1) values (?%2)")
                          .arg(kBufferColumns, QStringLiteral(", ?").repeated(int(columns.size()))),
                      QVariantList{n} + values);
        else
            db().exec(QStringLiteral("update T_开单_明细 set %1 where 序号 = ?").arg(set),
                      QVariantList{n} + values + QVariantList{key});
    }
    db().exec(QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"), {n});
}

int SongHuoDanModel::saveMX() {
    try {
        platform::Transaction tx(db());
        applyBuffer(number());
        tx.commit();
        return 0;
    } catch (const DbError &e) {
        paramError(QStringLiteral("saveMX"), e.description());
        return 1;
    }
}

bool SongHuoDanModel::check_dh(const QString &n) {
    try {
        return db().scalar(QStringLiteral("select count(*) from T_开单_主信息 where 送货单号 = ?"), {clean(n)})
                   .toLongLong() > 0;
    } catch (const DbError &e) {
        routineError(QStringLiteral("check_dh"), e.description());
        return false;
    }
}

bool SongHuoDanModel::refuseOverwrite(const QString &n, bool exists) {
    if (!m_loaded.isEmpty()) {
        if (sameNumber(m_loaded, n))
            return false;
        hint(QStringLiteral("这张送货单的单号是“%1”，不能另存为“%2”。").arg(m_loaded, n));
        focus = QStringLiteral("Text1_0");
        return true;
    }
    if (!exists)
        return false;
    QString text = QStringLiteral("单号“%1”已是另一张送货单的单号，这张新单不能保存到它上面。").arg(n);
    const QString free = getDanHao2();
    numberEditable = true;
    if (!free.isEmpty() && !YesNoDanHao(free)) {
        setDanHao(free);
        text += QStringLiteral("\r\n\r\n单号已换成下一个空闲单号“%1”，请再保存一次。").arg(free);
    } else {
        text += QStringLiteral("\r\n\r\n单号规则给不出空闲的单号：请输入一个新单号，或在界面参数设置中修改单号规则。");
    }
    hint(text);
    focus = QStringLiteral("Text1_0");
    return true;
}

bool SongHuoDanModel::saveDanJu(const QString &numberText) {
    const QString n = clean(numberText);
    const bool exists = YesNoDanHao(n);
    if (refuseOverwrite(n, exists))
        return false;
    // Whatever command saves: a new note needs the right to make notes, a
    // stored one the right to change them.
    if (exists ? !my_mod::hasRight(QStringLiteral("送货单列表"), QStringLiteral("修改单据"))
               : !my_mod::hasRight(QStringLiteral("送货开单"), QStringLiteral("填制单据")))
        return false;

    QString failed = exists ? QStringLiteral("update_Main") : QStringLiteral("insert_Main");
    try {
        platform::Transaction tx(db());
        writeHeader(!exists, n);
        failed = QStringLiteral("saveMX");
        applyBuffer(n);
        failed = QStringLiteral("saveDanJu");
        tx.commit();
    } catch (const DbError &e) {
        // The transaction has rolled back: nothing of the note is written.
        if (failed == QStringLiteral("saveDanJu"))
            routineError(failed, e.description());
        else
            paramError(failed, e.description());
        return false;
    }
    m_loaded = n;
    if (my_mod::get_DanJuCS(QStringLiteral("记忆客户")) == QStringLiteral("-1"))
        save_KH(clean(Text1[1]));
    if (my_mod::get_DanJuCS(QStringLiteral("记忆产品")) == QStringLiteral("-1"))
        save_CP();
    return true;
}

bool SongHuoDanModel::check_DanJu() {
    if (trim(Text1[1]).isEmpty()) {
        hint(QStringLiteral("请填写客户名称!"));
        focus = QStringLiteral("Text1_1");
        return false;
    }
    const auto refuse = [this](int r, int c, const QString &text) {
        hint(text);
        MS1.row = r;
        MS1.col = c;
        focus = QStringLiteral("MS1");
        return false;
    };
    const int required[] = {LineGrid::ChanPinBianHao, LineGrid::ChanPinMingCheng, LineGrid::DanWei,
                            LineGrid::ShuLiang,       LineGrid::DanJia,           LineGrid::JinE};
    bool anyLine = false;
    for (int r = 1; r < MS1.rows(); ++r) {
        bool empty = true;
        for (int c : required)
            empty = empty && trim(MS1.text(r, c)).isEmpty();
        if (empty)
            continue;
        anyLine = true;
        for (int c : required)
            if (trim(MS1.text(r, c)).isEmpty())
                return refuse(r, c, QStringLiteral("第%1行,第%2列不能为空").arg(r).arg(c));
        const struct {
            int col;
            const char *name;
        } numbers[] = {{LineGrid::DanJia, "单价"}, {LineGrid::ShuLiang, "数量"}, {LineGrid::JinE, "金额"}};
        for (const auto &x : numbers)
            if (!MainModule::isShuZi(trim(MS1.text(r, x.col))))
                return refuse(r, x.col, QStringLiteral("第%1行,%2必须为数字").arg(r).arg(QString::fromUtf8(x.name)));
    }
    if (!anyLine) {
        hint(QStringLiteral("请输入至少一行产品信息。"));
        return false;
    }
    return true;
}

bool SongHuoDanModel::check_Row(const QString &key) {
    int r = 1;
    while (r < MS1.rows() && MS1.text(r, LineGrid::XuHao) != key)
        ++r;
    if (r >= MS1.rows())
        return true;
    const auto refuse = [this, r](int c, const char *text) {
        platform::msgbox(QString::fromUtf8(text), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("提示"));
        MS1.row = r;
        MS1.col = c;
        focus = QStringLiteral("MS1");
        return false;
    };
    const bool quantity = !trim(MS1.text(r, LineGrid::ShuLiang)).isEmpty();
    const bool price = !trim(MS1.text(r, LineGrid::DanJia)).isEmpty();
    const bool amount = !trim(MS1.text(r, LineGrid::JinE)).isEmpty();
    if (MS1.text(r, LineGrid::ChanPinMingCheng).isEmpty())
        return quantity && price && amount ? refuse(LineGrid::ChanPinMingCheng, "产品名称不能为空") : true;
    if (!quantity)
        return refuse(LineGrid::ShuLiang, "数量不能为空");
    if (!price)
        return refuse(LineGrid::DanJia, "单价不能为空");
    if (!amount)
        return refuse(LineGrid::JinE, "金额不能为空");
    return true;
}

void SongHuoDanModel::DanJu_BaoCun() {
    try {
        if (!my_mod::hasRight(QStringLiteral("送货开单"), QStringLiteral("填制单据")))
            return;
        if (!check_DanJu())
            return;
        const QString n = number();
        if (!saveDanJu(n)) {
            platform::msgbox(QStringLiteral("操作失败"), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("系统提示"));
            return;
        }
        if (hide_BianJi)
            hide_BianJi();
        if (platform::msgbox(QStringLiteral("单据保存成功，是否继续开新单？"), MsgIcon::Question, MsgButtons::YesNo,
                             QStringLiteral("询问")) == MsgResult::Yes) {
            new_DanJu();
            init_Grid();
            load_Combo();
        } else {
            // The saved lines come back with the keys the database gave them.
            load_data(n);
        }
    } catch (const std::exception &e) {
        routineError(QStringLiteral("DanJu_BaoCun"), core::describe(e));
    }
}

// --- remembering customers and products ---

bool SongHuoDanModel::check_kehu_exit(const QString &name) {
    try {
        return !db().query(QStringLiteral("select 编号 from DT_客户档案 where 客户名称 = ?"), {name}).empty();
    } catch (const DbError &e) {
        // Unsure whether it is known: it is not added.
        routineError(QStringLiteral("check_kehu_exit"), e.description());
        return true;
    }
}

int SongHuoDanModel::insertKeHu() {
    try {
        const QString name = clean(Text1[1]);
        db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 地址, 联系人, 联系电话, 送货车号, 业务员, 付款方式, 备注, 拼音码) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {name, clean(Text1[2]), clean(Text1[3]), clean(Text1[4]), clean(Combo1[0]), clean(Combo1[1]),
                   clean(Combo1[2]), trim(Text1[6]), MainModule::get_PinYinMa(name)});
        return 0;
    } catch (const DbError &e) {
        routineError(QStringLiteral("insertKeHu"), e.description());
        return 1;
    }
}

void SongHuoDanModel::save_KH(const QString &name) {
    if (!check_kehu_exit(name))
        insertKeHu();
}

bool SongHuoDanModel::check_CP_exit(const QString &name) {
    try {
        return !db().query(QStringLiteral("select 序号 from DT_产品档案 where 产品名称 = ?"), {name}).empty();
    } catch (const DbError &e) {
        routineError(QStringLiteral("check_CP_exit"), e.description());
        return true;
    }
}

int SongHuoDanModel::insertCP(int r) {
    try {
        const QString name = clean(MS1.text(r, LineGrid::ChanPinMingCheng));
        const QString cost = clean(MS1.text(r, LineGrid::ChengBenJia));
        db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, 备注, 状态) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, '有效')"),
                  {clean(MS1.text(r, LineGrid::ChanPinBianHao)), MainModule::get_PinYinMa(name), name,
                   clean(MS1.text(r, LineGrid::GuiGe)), clean(MS1.text(r, LineGrid::DanWei)),
                   toNumber(clean(MS1.text(r, LineGrid::DanJia))), cost.isEmpty() ? 0.0 : toNumber(cost),
                   clean(MS1.text(r, LineGrid::ChanPinLeiBie)), clean(MS1.text(r, LineGrid::BeiZhu))});
        return 0;
    } catch (const DbError &e) {
        routineError(QStringLiteral("insertCP"), e.description());
        return 1;
    }
}

void SongHuoDanModel::save_CP() {
    for (int r = 1; r < MS1.rows(); ++r) {
        const QString name = clean(MS1.text(r, LineGrid::ChanPinMingCheng));
        if (!name.isEmpty() && !check_CP_exit(name))
            insertCP(r);
    }
}

} // namespace delivery
