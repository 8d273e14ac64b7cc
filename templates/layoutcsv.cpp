/*
 * Carries template layouts between the table KD_界面设置 and comma-separated GBK text. writeFile
 * exports the rows of one template; readFile loads a file within fixed limits and cuts it into
 * lines. storeLines takes such lines, drops the first field of each and hands the rest to
 * storeRow, which updates or inserts one row. A bad line is reported or counted and the loop goes
 * on, so the lines before and after it are still stored.
 */
#include "templates/layoutcsv.h"

#include "core/errorbox.h"
#include "core/layoutrow.h"
#include "core/mainmodule.h"
#include "core/mod_log.h"
#include "core/sqltext.h"
#include "platform/codepage.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QProgressBar>

namespace layoutcsv {

// Accepts \r, \n and \r\n as one line end each. Blank lines are kept, and a last line needs no
// line end: "a\r\nb\n\nc" gives a, b, an empty line and c.
QStringList splitLines(const QString &text) {
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        lines << cur;
    return lines;
}

bool readFile(const QString &path, QStringList &lines, QString &error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    // Read no further than the cap, whatever size the file claims.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        error = f.errorString();
        return false;
    }
    // The one byte read beyond the cap shows that the file is too long; a file of exactly
    // kMaxFileBytes passes.
    if (bytes.size() > kMaxFileBytes) {
        error = QStringLiteral("布局数据文件太大（超过 %1 KB），无法读取").arg(kMaxFileBytes / 1024);
        return false;
    }
    lines = splitLines(platform::gbk::decode(bytes));
    if (lines.size() > kMaxLines) {
        // The caller gets no partial list along with the error.
        lines.clear();
        error = QStringLiteral("布局数据文件的行数太多（超过 %1 行），无法读取").arg(kMaxLines);
        return false;
    }
    return true;
}

bool writeFile(const QString &templateName, const QString &path, QString &error) {
    try {
        const platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select * from KD_界面设置 where 模板名称=? order by 编号"), {templateName});
        QStringList lines;
        for (const auto &row : rs.rows) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << v.toString(); // NULL gives ""
            lines << fields.join(QLatin1Char(','));
        }
        // QSaveFile replaces the target at commit, so a failed write leaves an existing file as it
        // was. The text ends with one extra empty line, which storeLines skips when reading it
        // back.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(platform::gbk::encode(lines.join(QStringLiteral("\r\n")) +
                                          (lines.isEmpty() ? QString() : QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0 ||
            !f.commit()) {
            error = f.errorString();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        error = core::describe(e);
        return false;
    }
}

// "12,A,B" gives "A,B". A line without a comma comes back whole and fails later for having too few
// fields.
QString withoutFirstField(const QString &cleanedLine) {
    const qsizetype comma = cleanedLine.indexOf(QLatin1Char(','));
    return comma < 0 ? cleanedLine : cleanedLine.mid(comma + 1);
}

QString tooFewFieldsText() { return QStringLiteral("下标越界"); }

QString skippedLinesText(int count) {
    return QStringLiteral("另有%1行也无法导入，已跳过。请确认选择的是布局数据文件。").arg(count);
}

// Part 0 is the template name written in the line and is left out; parts 1 to 8 become fields 0 to
// 7: 窗体名称, 控件名称, 附加数据, 宽度, 高度, 左部, 顶部, 显示. Further parts are ignored, and on false fields is
// unchanged.
bool parseRest(const QString &rest, QStringList &fields) {
    const QStringList parts = rest.split(QLatin1Char(','));
    if (parts.size() < 9)
        return false;
    fields = parts.mid(1, 8);
    return true;
}

// Template name and control name together identify a row. The name comes from the caller, not from
// the line, so a layout can be stored under another template.
void storeRow(const QString &rest, const QString &templateName) {
    QStringList f;
    if (!parseRest(rest, f))
        throw platform::DbError(tooFewFieldsText());
    // Fields 3 to 6 are the width, height, left and top; they are checked before the database is
    // touched.
    for (int i = 3; i <= 6; ++i)
        if (!layoutrow::storable(f[i]))
            throw platform::DbError(layoutrow::badLengthText(f[i]));
    platform::Database &db = MainModule::db();
    // Its own transaction when alone, a savepoint inside the caller's.
    db.exec(QStringLiteral("savepoint molu_layout_row"));
    try {
        // An existing row keeps its 编号 and 窗体名称; the update changes the other six values.
        const QVariant found = db.scalar(
            QStringLiteral("select 编号 from KD_界面设置 where 模板名称=? and 控件名称 = ?"), {templateName, f[1]});
        if (found.isValid()) {
            db.exec(QStringLiteral("update KD_界面设置 set 附加数据=?,宽度=?,高度=?,左部=?,顶部=?,显示=? "
                                   "where 模板名称=? and 控件名称=?"),
                    {f[2], f[3], f[4], f[5], f[6], f[7], templateName, f[1]});
        } else {
            const QVariant max = db.scalar(QStringLiteral("select max(编号) from KD_界面设置"));
            // Numbers run over the whole table, not per template: a highest 编号 of 41 gives 42, an
            // empty table gives 1.
            const qint64 next = (max.isNull() ? 0 : max.toLongLong()) + 1;
            db.exec(QStringLiteral("insert into KD_界面设置(编号, 模板名称,窗体名称,控件名称,附加数据,宽度,高度, "
                                   "左部,顶部,显示) values(?,?,?,?,?,?,?,?,?,?)"),
                    {next, templateName, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
        }
        db.exec(QStringLiteral("release molu_layout_row"));
    } catch (...) {
        // Rolling back to a savepoint leaves it open, so it is released as well. Errors in this
        // cleanup are swallowed so that the original one reaches the caller.
        try {
            db.exec(QStringLiteral("rollback to molu_layout_row"));
            db.exec(QStringLiteral("release molu_layout_row"));
        } catch (...) {
        }
        throw;
    }
}

void storeLines(const QStringList &lines, const LineLoop &loop) {
    if (loop.bar) {
        if (loop.showBar)
            loop.bar->setVisible(true);
        loop.bar->setMaximum(loop.maximum);
    }
    // A file that is no layout at all fails on every line: past the first few
    // boxes the rest are counted and told in one.
    constexpr int kBoxes = 10;
    int failed = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Keeps the windows responsive during a long import; other handlers can therefore run
        // between two lines.
        QApplication::processEvents();
        // A complete layout has more lines than the bar counts; it stays full.
        if (loop.bar)
            loop.bar->setValue(int(qMin<qsizetype>(i, loop.maximum)));
        const QString cleaned = MainModule::clean_SqlStr_bound(lines[i]);
        if (cleaned.isEmpty())
            continue;
        const QString rest = withoutFirstField(cleaned);
        try {
            // The first field is already gone, so field 0 of rest is the line's own template name:
            // "7,T,F,C" gives T.
            storeRow(rest, loop.nameFromLine ? rest.section(QLatin1Char(','), 0, 0) : loop.templateName);
        } catch (const std::exception &e) {
            const QString why = core::describe(e);
            if (loop.log)
                Mod_log::write_Log(loop.window, QStringLiteral("input_DB_set"), why);
            // Without a window name no box appears, but the line still counts as failed; logging
            // is decided separately by loop.log.
            if (!loop.window.isEmpty() && failed < kBoxes)
                core::showError(loop.window, QStringLiteral("input_DB_set"), why);
            ++failed;
        }
    }
    // With 13 failed lines the first 10 have had their own box and this one reports the other 3.
    if (!loop.window.isEmpty() && failed > kBoxes)
        platform::msgbox(skippedLinesText(failed - kBoxes), platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                         QStringLiteral("提示"));
    if (loop.bar) {
        if (loop.resetBar)
            loop.bar->setValue(0);
        if (loop.showBar)
            loop.bar->setVisible(false);
    }
    if (!loop.doneMessage.isEmpty())
        platform::msgbox(loop.doneMessage);
}

} // namespace layoutcsv
