#include "core/printrecord.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/db.h"

#include <QDate>
#include <QTime>

using platform::quoteIdent;

namespace my_mod {

namespace {

short setStatus(const char *routine, const QString &column, const QString &table, const QString &status,
                const QString &key) {
    try {
        bool ok = false;
        const qint64 k = key.trimmed().toLongLong(&ok);
        if (!ok)
            throw platform::DbError(QStringLiteral("序号“%1”不是数字").arg(key));
        MainModule::db().exec(QStringLiteral("update %1 set %2 = ? where  序号 = ?").arg(quoteIdent(table), column),
                              {status, k});
        return 0;
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("my_mod"), QString::fromLatin1(routine), e.description());
        return 1;
    }
}

} // namespace

short up_ZhuangTai2(const QString &table, const QString &status, const QString &key) {
    return setStatus("up_ZhuangTai2", QStringLiteral("单据状态"), table, status, key);
}

short up_ZhuangTai3(const QString &table, const QString &status, const QString &key) {
    return setStatus("up_ZhuangTai3", QStringLiteral("状态"), table, status, key);
}

const QStringList &historyCopiedColumns() {
    static const QStringList cols = [] {
        QStringList c{QStringLiteral("寄件人编码"),     QStringLiteral("寄件人公司名称"), QStringLiteral("寄件人姓名"),
                      QStringLiteral("寄件人手机"),     QStringLiteral("寄件人电话"),     QStringLiteral("寄件人邮编"),
                      QStringLiteral("寄件人省份"),     QStringLiteral("寄件人城市"),     QStringLiteral("寄件人区县"),
                      QStringLiteral("寄件人地址"),     QStringLiteral("寄件人备注"),     QStringLiteral("收件人编码"),
                      QStringLiteral("收件人公司名称"), QStringLiteral("收件人姓名"),     QStringLiteral("收件人手机"),
                      QStringLiteral("收件人电话"),     QStringLiteral("收件人邮编"),     QStringLiteral("收件人地址"),
                      QStringLiteral("收件人省份"),     QStringLiteral("收件人城市"),     QStringLiteral("收件人区县"),
                      QStringLiteral("收件人备注"),     QStringLiteral("收件人类型"),     QStringLiteral("内容")};
        for (int n = 1; n <= 16; ++n)
            c << QStringLiteral("自定义%1").arg(n);
        for (int n = 1; n <= 14; ++n)
            c << QStringLiteral("勾选%1").arg(n);
        c << QStringLiteral("备用字段1") << QStringLiteral("备用字段2") << QStringLiteral("单据状态")
          << QStringLiteral("编辑中") << QStringLiteral("快递单号") << QStringLiteral("代收金额")
          << QStringLiteral("代收金额大写1") << QStringLiteral("代收金额大写2") << QStringLiteral("数量")
          << QStringLiteral("卡号") << QStringLiteral("大头笔");
        return c;
    }();
    return cols;
}

void copy_db_to_db(qint64 xuHao) {
    try {
        platform::Database &db = MainModule::db();
        const platform::RecordSet rs =
            db.query(QStringLiteral("select * from KD_业务_快递_开单 where  序号 = ?"), {xuHao});
        if (rs.empty())
            return;
        const QString d = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString t = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        const qint64 n =
            db.scalar(QStringLiteral("select ifnull(max(序号),0) from KD_业务_快递_开单_OK")).toLongLong() + 1;

        QStringList cols{QStringLiteral("序号"),       QStringLiteral("模板名称"),     QStringLiteral("开单日期"),
                         QStringLiteral("开单时间"),   QStringLiteral("最后修改日期"), QStringLiteral("最后修改时间")};
        QVariantList vals{n, MainModule::clean_SqlStr_bound(rs.text(0, QStringLiteral("模板名称"))), d, t, d, t};
        for (const QString &c : historyCopiedColumns()) {
            cols << quoteIdent(c);
            // NULL arrives as the empty text; bound values keep their quotes.
            vals << MainModule::clean_SqlStr_bound(rs.text(0, c));
        }
        QStringList marks(cols.size(), QStringLiteral("?"));
        db.exec(QStringLiteral("insert into KD_业务_快递_开单_OK (%1) values(%2)")
                    .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                vals);
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("KuaiDiDan"), QStringLiteral("copy_db_to_db"), e.description());
    }
}

} // namespace my_mod
