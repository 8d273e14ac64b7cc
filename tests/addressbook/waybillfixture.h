#pragma once
// A waybill window on the sample template whose layout shows exactly the
// chosen sender, recipient and routing-mark boxes, each holding "旧".
#include "app/registry.h"
#include "core/mainmodule.h"
#include "tests/common/testenv.h"
#include "waybill/kuaididan.h"

#include <QLineEdit>
#include <QStringList>

class WaybillTest : public HomeTest {
protected:
    static inline const QString kSample = QStringLiteral("通用快递单(样例)");
    static inline const QString kOld = QStringLiteral("旧");

    // The boxes another window may write, and the routing mark it refreshes.
    static bool isPersonTag(const QString &tag) {
        return tag.startsWith(QStringLiteral("收件人")) || tag.startsWith(QStringLiteral("寄件人")) ||
               tag == QStringLiteral("大头笔");
    }

    void SetUp() override {
        HomeTest::SetUp();
        // The waybill opens other windows through the window registry.
        app::registerWindows();
        w = new KuaiDiDan;
    }
    void TearDown() override {
        delete w;
        HomeTest::TearDown();
    }

    void showOnly(const QStringList &shown) {
        platform::Database &db = MainModule::db();
        const QStringList &tags = KuaiDiDan::fieldTags();
        for (int i = 0; i < tags.size(); ++i) {
            const QString &tag = tags[i];
            if (!isPersonTag(tag))
                continue;
            const QString flag = shown.contains(tag) ? QStringLiteral("1") : QStringLiteral("0");
            if (db.exec(QStringLiteral("update KD_界面设置 set 显示=? where 模板名称=? and 附加数据=?"),
                        {flag, kSample, tag}) == 0) {
                const qint64 key = db.scalar(QStringLiteral("select ifnull(max(编号),0)+1 from KD_界面设置")).toLongLong();
                db.exec(QStringLiteral("insert into KD_界面设置 values (?,?,'KuaiDiDan',?,?,'1500','300','600',?,?)"),
                        {key, kSample, QStringLiteral("Text1(%1)").arg(i), tag, QString::number(600 + i * 300), flag});
            }
        }
        w->prepare_jk2(kSample);
        for (const QString &tag : tags)
            if (isPersonTag(tag))
                box(tag)->setText(kOld);
        boxes->calls.clear();
    }
    QLineEdit *box(const QString &tag) { return qobject_cast<QLineEdit *>(w->get_kj_by_tag(tag)); }
    QString text(const char *tag) { return box(QString::fromUtf8(tag))->text(); }

    KuaiDiDan *w = nullptr;
};
