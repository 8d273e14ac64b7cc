// The edit buffer: each complete grid line is written at once under its key
// and the note number; a removed saved line leaves a deletion mark.
#include "delivery/songhuodan_p.h"
#include "delivery/songhuodanmodel.h"

#include <algorithm>

namespace delivery {

using namespace detail;
using platform::DbError;

namespace detail {

// Empty or blank text fails the conversion too, so a missing key throws DbError just as letters
// do; callers must be ready to catch it.
qint64 toKey(const QString &text) {
    bool ok = false;
    const qint64 key = trim(text).toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("类型不匹配"));
    return key;
}

// Text must pass both the plain-number test and Qt's conversion. Blank text throws rather than
// counting as zero.
double toNumber(const QString &text) {
    if (!MainModule::isPlainNumber(text))
        throw DbError(QStringLiteral("类型不匹配"));
    bool ok = false;
    const double d = trim(text).toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("类型不匹配"));
    return d;
}

// A temp table belongs to its connection and vanishes with it, so each routine that touches the
// buffer calls this first; once the table exists the call changes nothing. Only 序号 and 送货单号 are
// NOT NULL, and a length check passes on NULL, which lets del_line insert a mark with no line
// data.
void ensureBuffer() {
    db().exec(QStringLiteral(
        "create temp table if not exists T_开单_明细_temp ("
        "序号 INTEGER NOT NULL, 行号 INTEGER, 送货单号 TEXT NOT NULL COLLATE NOCASE, 产品编号 TEXT, 产品名称 TEXT, "
        "规格 TEXT, 单位 TEXT, 数量 REAL, 单价 TEXT, 金额 TEXT, 备注 TEXT, 成本价 TEXT, 产品类别 TEXT, "
        "折扣 TEXT CHECK (length(折扣) <= 50), 颜色 TEXT CHECK (length(颜色) <= 50), "
        "备用字段1 TEXT CHECK (length(备用字段1) <= 50), 备用字段2 TEXT CHECK (length(备用字段2) <= 50), "
        "备用字段3 TEXT CHECK (length(备用字段3) <= 50), 备用字段4 TEXT CHECK (length(备用字段4) <= 50), "
        "备用字段5 TEXT CHECK (length(备用字段5) <= 50), 备用字段6 TEXT CHECK (length(备用字段6) <= 50), "
        "备用字段7 TEXT CHECK (length(备用字段7) <= 50), PRIMARY KEY (序号, 送货单号))"));
}

// The name is pasted into the SQL text, so it must be a plain identifier.
Savepoint::Savepoint(const char *name) : m_name(QString::fromLatin1(name)) {
    db().exec(QStringLiteral("savepoint ") + m_name);
}

// Without release(), leaving the scope undoes the work. "rollback to" keeps the savepoint open,
// hence the release after it. Errors are swallowed because this may run while another exception
// unwinds, and a second one would end the program.
Savepoint::~Savepoint() {
    if (m_done)
        return;
    try {
        db().exec(QStringLiteral("rollback to ") + m_name);
        db().exec(QStringLiteral("release ") + m_name);
    } catch (...) {
    }
}

// m_done is set only once the statement has succeeded; if it throws, the destructor still rolls
// back.
void Savepoint::release() {
    db().exec(QStringLiteral("release ") + m_name);
    m_done = true;
}

} // namespace detail

QString SongHuoDanModel::number() const { return clean(Text1[DanHao]); }

// Tests only that the four cells hold something: a quantity of "abc" passes here and is refused
// later by toNumber.
bool SongHuoDanModel::is_RowFull() const {
    for (int c : {LineGrid::ChanPinMingCheng, LineGrid::ShuLiang, LineGrid::DanJia, LineGrid::JinE})
        if (trim(MS1.text(MS1.row, c)).isEmpty())
            return false;
    return true;
}

bool SongHuoDanModel::is_RowEmpty() const {
    for (int c = LineGrid::ChanPinBianHao; c <= LineGrid::BeiZhu; ++c)
        if (!trim(MS1.text(MS1.row, c)).isEmpty())
            return false;
    return true;
}

// Gives the current row a negative key, one below the lowest in the grid, which marks it as not
// yet saved. Keys 12, -1 and -2 give -3; 12 and 13 alone give -1, since the search starts at 0. A
// row that has a key keeps it.
void SongHuoDanModel::newXuHao() {
    if (!MS1.text(MS1.row, LineGrid::XuHao).isEmpty())
        return;
    try {
        qint64 m = 0;
        for (int r = 1; r < MS1.rows(); ++r) {
            const QString k = MS1.text(r, LineGrid::XuHao);
            if (!k.isEmpty())
                m = std::min(m, toKey(k));
        }
        MS1.setText(MS1.row, LineGrid::XuHao, QString::number(m - 1));
    } catch (const DbError &e) {
        routineError(QStringLiteral("newXuHao"), e.description());
    }
}

// A deletion mark counts as existing as well, so a line written again under that key is updated,
// not inserted.
bool SongHuoDanModel::exist_temp(qint64 key, const QString &number) {
    ensureBuffer();
    return db().scalar(QStringLiteral("select 1 from T_开单_明细_temp where 序号 = ? and 送货单号 = ?"),
                       {key, clean(number)})
        .isValid();
}

// Writes the current grid row and lets DbError through to insertMX or updateMX, which turn it into
// a return code.
void SongHuoDanModel::writeBufferRow(bool insert) {
    ensureBuffer();
    const int r = MS1.row;
    const qint64 key = toKey(MS1.text(r, LineGrid::XuHao));
    QVariantList values;
    // The values are bound by position, so the grid's column order without 序号 must match the order
    // of kBufferColumns. The key is bound separately.
    for (int c = LineGrid::ChanPinBianHao; c < LineGrid::kCols; ++c) {
        if (c == LineGrid::XuHao)
            continue;
        QString v = clean(MS1.text(r, c));
        if (c == LineGrid::ShuLiang) // kept to the decimals a reload shows
            values << MainModule::RoundShu(toNumber(v), MainModule::kShuLiangDecimals);
        else if (c == LineGrid::ChengBenJia && v.isEmpty())
            values << QStringLiteral("0");
        else if (c == LineGrid::ZheKou && v.isEmpty())
            values << QStringLiteral("1");
        else
            values << v;
    }
    if (insert) {
        db().exec(QStringLiteral("insert into T_开单_明细_temp (序号, 行号, 送货单号, %1) values (?, ?, ?%2)")
                      .arg(kBufferColumns, QStringLiteral(", ?").repeated(int(values.size()))),
                  QVariantList{key, r, number()} + values);
    } else {
        // Writing the line again lifts a deletion mark: the line is in the grid.
        QString set = QStringLiteral("行号 = ?");
        // The names are split at exactly comma and space; the list must keep that separator.
        for (const QString &c : kBufferColumns.split(QStringLiteral(", ")))
            set += QStringLiteral(", %1 = ?").arg(c);
        db().exec(QStringLiteral("update T_开单_明细_temp set %1 where 序号 = ? and 送货单号 = ?").arg(set),
                  QVariantList{r} + values + QVariantList{key, number()});
    }
}

int SongHuoDanModel::insertMX() {
    try {
        writeBufferRow(true);
        return 0;
    } catch (const DbError &e) {
        paramError(QStringLiteral("insertMX"), e.description());
        return 1;
    }
}

// An update that matches no row also returns 0, so czDB_Temp asks exist_temp before choosing it.
int SongHuoDanModel::updateMX() {
    try {
        writeBufferRow(false);
        return 0;
    } catch (const DbError &e) {
        paramError(QStringLiteral("updateMX"), e.description());
        return 1;
    }
}

void SongHuoDanModel::czDB_Temp() {
    if (!is_RowFull())
        return;
    try {
        // A line picked into a row never entered still needs its key.
        newXuHao();
        // If newXuHao failed, it has already reported that and left the cell empty; toKey then
        // throws and nothing is written.
        const qint64 key = toKey(MS1.text(MS1.row, LineGrid::XuHao));
        const int rc = exist_temp(key, number()) ? updateMX() : insertMX();
        if (rc != 0)
            platform::msgbox(QStringLiteral("输入的数据格式不对。"), platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                             QStringLiteral("出错信息"));
    } catch (const DbError &e) {
        routineError(QStringLiteral("czDB_Temp"), e.description());
    }
}

// The sign of the key decides: -2 was never saved, so its buffer row is simply deleted; 57 is a
// saved line and needs a mark with 行号 -1. Key 0 changes nothing and still returns true, while an
// empty key is reported and returns false.
bool SongHuoDanModel::del_line(const QString &keyText, const QString &numberText) {
    try {
        const qint64 key = toKey(keyText);
        const QString n = clean(numberText);
        ensureBuffer();
        if (key < 0) {
            db().exec(QStringLiteral("delete from T_开单_明细_temp where 序号 = ? and 送货单号 = ?"), {key, n});
        } else if (key > 0) {
            // A changed saved line becomes its own deletion; an untouched one gets a bare mark.
            if (exist_temp(key, n))
                db().exec(QStringLiteral("update T_开单_明细_temp set 行号 = -1 where 序号 = ? and 送货单号 = ?"), {key, n});
            else
                db().exec(QStringLiteral("insert into T_开单_明细_temp (序号, 行号, 送货单号) values (?, -1, ?)"), {key, n});
        }
        return true;
    } catch (const DbError &e) {
        routineError(QStringLiteral("del_line"), e.description());
        return false;
    }
}

// Deletion marks are counted, so removing one saved line is enough for true. A database error
// gives false after its message.
bool SongHuoDanModel::check_temp_db(const QString &number) {
    try {
        ensureBuffer();
        return db().scalar(QStringLiteral("select count(*) from T_开单_明细_temp where 送货单号 = ?"), {clean(number)})
                   .toLongLong() > 0;
    } catch (const DbError &e) {
        routineError(QStringLiteral("check_temp_db"), e.description());
        return false;
    }
}

// Drops edits and deletion marks alike for the number passed in; clear_Temp does the same for the
// note's current number.
void SongHuoDanModel::noSave(const QString &number) {
    try {
        ensureBuffer();
        db().exec(QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"), {clean(number)});
    } catch (const DbError &e) {
        routineError(QStringLiteral("noSave"), e.description());
    }
}

void SongHuoDanModel::clear_Temp() {
    try {
        ensureBuffer();
        db().exec(QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"), {number()});
    } catch (const DbError &e) {
        routineError(QStringLiteral("clear_Temp"), e.description());
    }
}

// The delete must come first: both numbers may hold a line with key -1, and the update would then
// break the primary key. Never call it with equal numbers, as the delete would take the very rows
// to be moved.
void SongHuoDanModel::moveBuffer(const QString &from, const QString &to) {
    ensureBuffer();
    // Rows already under the new number belong to no open note: this
    // program's buffer holds one note's lines at a time.
    db().exec(QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"), {to});
    db().exec(QStringLiteral("update T_开单_明细_temp set 送货单号 = ? where 送货单号 = ?"), {to, from});
}

void SongHuoDanModel::setDanHao(const QString &text) {
    // Read before Text1 changes, as number() is taken from that field.
    const QString from = number();
    Text1[DanHao] = text;
    const QString to = number();
    if (sameNumber(from, to))
        return;
    try {
        // Keeps the delete and the update together: if the second fails, the rows removed by the
        // first come back.
        Savepoint sp("buffer_number");
        moveBuffer(from, to);
        sp.release();
    } catch (const DbError &e) {
        routineError(QStringLiteral("setDanHao"), e.description());
    }
}

} // namespace delivery
