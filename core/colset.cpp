/*
 * Reads the stored column rows of a grid, turns them into the select list of its query and into
 * widths, alignment and hidden columns, and writes the user's layout back. Every read goes through
 * readRows; when a ColSource is given, checkedRows then drops the rows it does not allow. Rows and
 * grid columns are matched by position alone, so get_ColSQL and apply_ColSet must work from the
 * same rows and the same source. Database errors do not reach the caller from a failed read: it
 * counts as no rows, which gives an empty select list and default widths.
 */
#include "core/colset.h"

#include "core/mainmodule.h"
#include "core/mod_log.h"
#include "core/sqltext.h"
#include "platform/grid/grid.h"

#include <QMetaObject>
#include <QWidget>

namespace mdl_fpspead7 {

namespace {

const QString kModule = QStringLiteral("mdl_fpspead7");

// A name SQLite reads as an identifier without quotes and that cannot be a
// keyword: identifier characters only, not starting with a digit, and at
// least one non-ASCII character (every keyword is ASCII).
bool isPlainName(const QString &s) {
    // 模板名称 passes; "name" has no non-ASCII character and "电话(家)" holds parentheses, so both fail.
    // Failing costs nothing but quotes, since sqlName then quotes the name.
    if (s.isEmpty() || s.at(0).isDigit())
        return false;
    bool wide = false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // Non-ASCII alone is not enough: a full-width colon or blank is above 0x80 too, but is
            // no identifier character.
            if (c.isSpace() || c.isPunct() || c.isSymbol())
                return false;
            wide = true;
        } else if (!(u == '_' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))) {
            return false;
        }
    }
    return wide;
}

QString sqlName(const QString &s) {
    return isPlainName(s) ? s : platform::quoteIdent(s);
}

std::vector<ColSetting> readRows(const QString &formName, const QString &gridName, const QString &routine) {
    std::vector<ColSetting> out;
    platform::RecordSet rs;
    try {
        // 序号 breaks ties in 顺序号, so the select list and the grid layout, which read the rows
        // separately, get the same order.
        rs = MainModule::db().query(QStringLiteral("SELECT 序号,顺序号,字段名,显示名,显示,宽度 FROM KD_表格列设置"
                                                   " WHERE 窗体名 = ? AND 控件名 = ? ORDER BY 顺序号 ASC, 序号 ASC"),
                                    {formName, gridName});
    } catch (const platform::DbError &e) {
        Mod_log::write_Log(kModule, routine, e.description());
        return out;
    }
    out.reserve(size_t(rs.size()));
    for (int i = 0; i < rs.size(); ++i) {
        ColSetting s;
        s.xuHao = rs.value(i, QStringLiteral("序号")).toLongLong();
        s.shunXuHao = rs.value(i, QStringLiteral("顺序号")).toInt();
        s.field = rs.text(i, QStringLiteral("字段名"));
        s.caption = rs.text(i, QStringLiteral("显示名"));
        const QVariant shown = rs.value(i, QStringLiteral("显示"));
        // A Null or unreadable flag is not 0, so the column stays shown.
        bool ok = false;
        // "0" and "0.0" hide the column; "-1", which save_ColSet stores, shows it.
        const double flag = shown.toString().trimmed().toDouble(&ok);
        s.shown = !(ok && flag == 0);
        s.width = rs.text(i, QStringLiteral("宽度")).trimmed().toDouble(&ok);
        if (!ok)
            s.width = 0;
        out.push_back(std::move(s));
    }
    return out;
}

// The SQL text for an allowed 字段名, "" when it is not allowed.
struct Checker {
    QStringList columns;
    QStringList computed;

    // Looks the table's columns up once, so checking many rows costs one lookup.
    explicit Checker(const ColSource &source) {
        for (const QString &c : source.computed)
            computed << c.trimmed();
        if (source.table.isEmpty())
            return;
        try {
            columns = MainModule::db().columns(source.table);
        } catch (const platform::DbError &) {
            // No columns: only the computed forms pass.
        }
    }

    // Returns the source's own spelling, never the stored text, so what reaches the SELECT comes
    // from the table or the caller. Real columns are tried first and ignore case; computed forms
    // must match exactly apart from outer blanks.
    QString sql(const QString &field) const {
        const QString f = field.trimmed();
        if (f.isEmpty())
            return {};
        for (const QString &c : columns)
            if (c.compare(f, Qt::CaseInsensitive) == 0)
                return sqlName(c);
        for (const QString &c : computed)
            if (c == f)
                return c;
        return {};
    }
};

std::vector<ColSetting> checkedRows(const QString &formName, const QString &gridName, const ColSource &source,
                                    const QString &routine, QStringList *sqlOut) {
    std::vector<ColSetting> rows = readRows(formName, gridName, routine);
    // Without rows there is nothing to check, so the column lookup is spared.
    if (rows.empty())
        return rows;
    const Checker check(source);
    std::vector<ColSetting> kept;
    for (auto &r : rows) {
        const QString expr = check.sql(r.field);
        if (expr.isEmpty() || r.caption.trimmed().isEmpty()) {
            // The texts go into one arg call, so a "%1" inside a stored caption is not taken for a
            // placeholder. The numbers follow the argument order: %5 is the table, %6 the caption.
            Mod_log::write_Log(kModule, routine,
                               QStringLiteral("列设置已忽略：窗体名=%1，控件名=%2，序号=%3，字段名“%4”，显示名“%6”"
                                              "（字段名须是表 %5 的列或本窗体的计算列，显示名不能为空）")
                                   .arg(formName, gridName, QString::number(r.xuHao), r.field, source.table,
                                        r.caption));
            continue;
        }
        // The select item and the kept row are added together, which keeps both lists in step. A
        // row with 显示 = 0 is also selected; applyRows hides its column later, so the columns after
        // it keep their positions.
        if (sqlOut)
            *sqlOut << expr + QStringLiteral(" AS ") + sqlName(r.caption);
        // Must come last in the loop, because the move empties the row whose caption was used
        // above.
        kept.push_back(std::move(r));
    }
    return kept;
}

// What a column of this caption typically holds, for its width while the user
// has stored none: long free texts are cut at 12 characters.
QString typicalText(const QString &caption) {
    auto has = [&](const char *part) { return caption.contains(QString::fromUtf8(part)); };
    // The order of the tests matters, as a caption can hold several of these words: 收件人手机 must
    // meet 手机, and 收件人地址 must meet 地址, before the name test at the end sees 收件人.
    if (has("单号"))
        return QStringLiteral("123456789012345");
    if (has("序号") || has("编号") || has("流水号"))
        return QStringLiteral("123456"); // keys grow with the rows a folder keeps
    if (has("日期") || has("时间"))
        return QStringLiteral("2026-12-17 10:30:00");
    if (has("手机"))
        return QStringLiteral("13800138000");
    if (has("电话"))
        return QStringLiteral("0571-88881234"); // a landline with its longest usual area code
    if (has("邮编"))
        return QStringLiteral("100000");
    if (has("大头笔"))
        return QStringLiteral("浙江 杭州 西湖");
    if (has("地址") || has("公司") || has("单位") || has("备注"))
        return QString(12, QChar(u'国'));
    if (has("省份"))
        return QStringLiteral("黑龙江省");
    if (has("城市"))
        return QStringLiteral("哈尔滨市");
    if (has("区县"))
        return QStringLiteral("朝阳区");
    if (has("模板"))
        return QStringLiteral("通用快递单(样例)"); // the shipped template's name
    if (has("状态"))
        return QStringLiteral("未打印");
    if (has("姓名") || has("收件人") || has("寄件人"))
        return QString(4, QChar(u'国'));
    // No typical text is known, so the caller has only the caption to go by.
    return QString();
}

void applyRows(platform::Grid *grid, const std::vector<ColSetting> &rows, const TypicalTexts &typical = {}) {
    if (rows.empty()) {
        // Row 0 holds the captions, and data columns count from 1.
        for (int col = 1; col <= grid->maxCols(); ++col) {
            const QString caption = grid->text(col, 0);
            grid->fitColWidth(col, typical.contains(caption) ? typical.value(caption) : typicalText(caption));
        }
        return;
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        // Row k belongs to column k + 1: if the second of three rows was dropped by checkedRows,
        // the third one sets column 2.
        const int col = int(k) + 1;
        if (col > grid->maxCols())
            break;
        const ColSetting &r = rows[k];
        if (!r.shown) {
            grid->setColHidden(col, true);
            continue;
        }
        grid->setColWidth(col, r.width);
        // Tests the width the grid reports, not the stored one, so a width that ends up as 0 in
        // the grid also becomes 5 and the column stays visible.
        if (grid->colWidth(col) == 0)
            grid->setColWidth(col, 5);
        // Goes by the expression behind the column, not its caption, so a renamed address column
        // stays left-aligned.
        grid->setColAlignment(col, r.field.contains(QStringLiteral("地址")) ? Qt::AlignLeft | Qt::AlignVCenter
                                                                             : Qt::AlignCenter);
    }
}

} // namespace

std::vector<ColSetting> read_ColSet(const QString &formName, const QString &gridName, const ColSource *source) {
    if (!source)
        return readRows(formName, gridName, QStringLiteral("read_ColSet"));
    return checkedRows(formName, gridName, *source, QStringLiteral("read_ColSet"), nullptr);
}

QString get_ColSQL(const QString &formName, const QString &gridName, const ColSource &source) {
    QStringList items;
    // Only the select items are wanted here; the kept rows are discarded.
    checkedRows(formName, gridName, source, QStringLiteral("get_ColSQL"), &items);
    if (items.isEmpty())
        return QString();
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
}

QString get_ColSQL(const QString &formName, const platform::Grid *grid, const ColSource &source) {
    return get_ColSQL(formName, grid ? grid->objectName() : QString(), source);
}

void apply_ColSet(const QString &formName, platform::Grid *grid, const TypicalTexts &typical) {
    if (!grid)
        return;
    // No source is checked, so each stored row counts, including those get_ColSQL would leave out.
    applyRows(grid, readRows(formName, grid->objectName(), QStringLiteral("apply_ColSet")), typical);
}

void apply_ColSet(const QString &formName, platform::Grid *grid, const ColSource &source) {
    if (!grid)
        return;
    applyRows(grid, checkedRows(formName, grid->objectName(), source, QStringLiteral("apply_ColSet"), nullptr));
}

bool save_ColSet(QWidget *frm, platform::Grid *grid, const FieldOfCaption &Get_ZD_by_XSMC) {
    if (!frm || !grid)
        return true;
    const QString formName = frm->objectName();
    const QString gridName = grid->objectName();
    // Asked only when a caption has no row yet. The passed mapping goes before the window's own
    // method, which is called directly so that out is filled before the return.
    auto fieldOf = [&](const QString &caption) -> QString {
        if (Get_ZD_by_XSMC)
            return Get_ZD_by_XSMC(caption);
        QString out;
        // A window without the routine stores an empty 字段名.
        if (frm->metaObject()->indexOfMethod("Get_ZD_by_XSMC(QString)") >= 0)
            QMetaObject::invokeMethod(frm, "Get_ZD_by_XSMC", Qt::DirectConnection, Q_RETURN_ARG(QString, out),
                                      Q_ARG(QString, caption));
        return out;
    };
    platform::Database *db = nullptr;
    try {
        db = &MainModule::db();
    } catch (const platform::DbError &e) {
        Mod_log::write_Log(kModule, QStringLiteral("save_ColSet"), e.description());
        return true;
    }
    // Joins a transaction the caller already holds rather than failing to begin one.
    const bool own = !db->inTransaction();
    // Only a transaction begun here is committed or rolled back here; one that was already open is
    // left to the caller.
    if (own) {
        try {
            db->begin();
        } catch (const platform::DbError &e) {
            Mod_log::write_Log(kModule, QStringLiteral("save_ColSet"), e.description());
        }
    }
    const int n = grid->maxCols();
    for (int i = 1; i <= n; ++i) {
        const QString caption = grid->text(i, 0);
        const QString width = QString::number(grid->colWidth(i), 'g', 15);
        // Each column has its own try, so one failing statement is logged and the remaining
        // columns are still saved.
        try {
            // The caption is the key within a window and grid. Two columns with the same caption
            // therefore share one row, and the later one's width and position stay.
            const QVariant xh = db->scalar(QStringLiteral("select 序号 from KD_表格列设置 where 窗体名=? and 控件名 = ? and 显示名 = ?"),
                                           {formName, gridName, caption});
            if (xh.isValid()) {
                // 字段名 and 显示 are left alone, so saving a layout changes neither the expression nor
                // whether the column is shown.
                db->exec(QStringLiteral("UPDATE KD_表格列设置 SET 宽度=?, 顺序号=? WHERE 序号 = ?"), {width, i, xh});
            } else {
                const QString field = fieldOf(caption);
                // Read again for each insert, since the row added for an earlier column has used
                // up a number: with 41 as the highest, two new columns get 42 and 43.
                const qint32 key = MainModule::get_Max_id(QStringLiteral("序号"), QStringLiteral("KD_表格列设置")) + 1;
                db->exec(QStringLiteral("insert into KD_表格列设置(序号,顺序号,窗体名,控件名,字段名,显示名,显示,宽度)"
                                        " values(?,?,?,?,?,?,?,?)"),
                         {key, i, formName, gridName, field, caption, QStringLiteral("-1"), width});
            }
        } catch (const platform::DbError &e) {
            Mod_log::write_Log(kModule, QStringLiteral("save_ColSet"), e.description());
        }
    }
    // own stays true when begin failed, so the open transaction is tested as well; without one
    // there is nothing to commit.
    if (own && db->inTransaction()) {
        try {
            db->commit();
        } catch (const platform::DbError &e) {
            Mod_log::write_Log(kModule, QStringLiteral("save_ColSet"), e.description());
            // Ends the transaction after a failed commit, so the shared connection is not left
            // inside it. An error of the rollback itself is dropped, as the commit error is
            // already logged.
            try { db->rollback(); } catch (...) {}
        }
    }
    return true;
}

void hide_Col(platform::Grid *grid, int col) {
    // Changes the grid only: save_ColSet does not store the hidden state, and a caption new to it
    // is stored as shown.
    if (grid)
        grid->setColHidden(col, true);
}

void set_SpreadStyle(platform::Grid *grid) {
    if (!grid)
        return;
    // The mask keeps the horizontal part, so address columns that apply_ColSet aligned left stay
    // left: left and top becomes left and vertically centred.
    for (int c = 1; c <= grid->maxCols(); ++c)
        grid->setColAlignment(c, (grid->colAlignment(c) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

} // namespace mdl_fpspead7
