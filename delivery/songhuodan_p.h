#pragma once
// Helpers shared by the parts of the delivery-note model.
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <array>

namespace delivery::detail {

inline const QString kOwner = QStringLiteral("SongHuoDan2");
inline const QString kBufferColumns = QStringLiteral(
    "产品编号, 产品名称, 规格, 单位, 数量, 单价, 金额, 备注, 成本价, 产品类别, 折扣, 颜色, "
    "备用字段1, 备用字段2, 备用字段3, 备用字段4, 备用字段5, 备用字段6, 备用字段7");

inline platform::Database &db() { return MainModule::db(); }

// The edit buffer is each program's own: a TEMP table of its connection, made
// when first needed (and again after the connection was reopened), gone when
// the program ends. Its name hides the table of that name in the file, so
// the statements read as they always did.
void ensureBuffer();

// A savepoint: the statements since it roll back unless released, inside or
// outside a transaction, without taking the file's write lock by itself.
class Savepoint {
public:
    explicit Savepoint(const char *name);
    ~Savepoint();
    void release();

private:
    QString m_name;
    bool m_done = false;
};

// Where each stored header column comes from. The column list of the header
// insert, rewrite and comparison is built from this table, never matched to
// the boxes by position.
struct HeaderColumn {
    // Box and List are stored as shown; a spare field's box and the trimmed
    // list without their blanks around.
    enum From { Total, Box, SpareBox, List, TrimmedList, DeliveryDate, CreationTime };
    const char *column;
    From from;
    int index; // into Label, Text1 or Combo1
};
extern const std::array<HeaderColumn, 24> kHeader;
QStringList headerColumnNames();
// A value as it is stored: line breaks removed, cut at a NUL, trimmed.
inline QString clean(const QString &text) { return MainModule::clean_SqlStr_bound(text); }
inline QString trim(const QString &text) { return MainModule::trimBlanks(text); }

// Two note numbers name one note: the database compares them with ASCII
// letters folded (NOCASE).
inline bool sameNumber(const QString &a, const QString &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// "出错:SongHuoDan2，过程：<routine>,<description>"
inline void routineError(const QString &routine, const QString &description) {
    core::showError(kOwner, routine, description);
}
// "出错:SongHuoDan2的<routine>-参数:,<description>"
inline void paramError(const QString &routine, const QString &description) {
    platform::msgbox(QStringLiteral("出错:%1的%2-参数:,%3").arg(kOwner, routine, description), platform::MsgIcon::Critical,
                     platform::MsgButtons::Ok, QStringLiteral("提示"));
}
inline void hint(const QString &text, platform::MsgIcon icon = platform::MsgIcon::Exclamation) {
    platform::msgbox(text, icon, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

// A line key written in the grid, 64 bits wide; throws for anything else.
qint64 toKey(const QString &text);
// A number as the entry window accepts one (isPlainNumber); throws "类型不匹配".
double toNumber(const QString &text);

} // namespace delivery::detail
