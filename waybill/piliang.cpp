/*
 * Stores what a batch of waybills shares and opens the batch windows. connectPanel ties the
 * buttons to PushButton1_Click, except import, which opens its window directly. For printing,
 * saveGongTongXX must succeed first, since KuaiDiDan_PL::jk is given the record number it leaves
 * in lblGongTongBianHao. That label is the state between clicks: empty means no record yet, a
 * number means the next save updates that record.
 */
#include "waybill/piliang.h"

#include "templates/templatestore.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/db.h"
#include "platform/seams.h"
#include "waybill/kuaididan.h"
#include "waybill/piliangdayin.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTime>

#include <memory>

using core::describe;
using platform::quoteIdent;
using platform::MsgButtons;
using platform::MsgIcon;

namespace piliang {

namespace {

QString tagOf(const QWidget *w) { return w->property("tag").toString(); }

const QString kBatchRecognition = QStringLiteral("KuaiDiDanPLSBDZ");

} // namespace

void connectPanel(KuaiDiDan &w) {
    QPushButton *print = w.PushButton1.value(0);
    if (!print)
        return;
    print->setEnabled(true);
    QObject::connect(print, &QPushButton::clicked, &w, [&w] { PushButton1_Click(w, 0); });
    if (QPushButton *import = w.PushButton1.value(1); import && core::windows::has(QStringLiteral("KuaiDiDan_xls_DaoRu"))) {
        import->setEnabled(true);
        QObject::connect(import, &QPushButton::clicked, &w, [] {
            QWidget *window = core::windows::create(QStringLiteral("KuaiDiDan_xls_DaoRu"));
            platform::showModal(window);
            delete window;
        });
    }
    if (QPushButton *recognise = w.PushButton1.value(2)) {
        recognise->setEnabled(core::windows::has(kBatchRecognition));
        QObject::connect(recognise, &QPushButton::clicked, &w, [&w] { PushButton1_Click(w, 2); });
    }
}

// Whole names are compared for the fixed list, but 代收 and 备用 exclude a tag wherever they occur:
// 代收金额 and 备用字段1 fail, while 收件人姓名 passes and is left to the caller.
bool is_gongtong_field(const QString &tag) {
    static const QStringList never{QStringLiteral("内容"), QStringLiteral("数量"), QStringLiteral("大头笔"),
                                   QStringLiteral("快递单号")};
    if (never.contains(tag))
        return false;
    return !tag.contains(QStringLiteral("代收")) && !tag.contains(QStringLiteral("备用"));
}

bool saveGongTongXX(KuaiDiDan &w) {
    const QString d = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString t = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    const QString name = MainModule::clean_SqlStr_bound(w.Text2->text());
    bool numbered = false;
    try {
        platform::Database &db = MainModule::db();
        platform::Transaction tx(db);
        if (w.lblGongTongBianHao->text().isEmpty()) {
            // One above the highest number, so 42 after 41, and 1 in an empty table.
            const qint64 id =
                db.scalar(QStringLiteral("select ifnull(max(序号),0)+1 from KD_批量_共通")).toLongLong();
            w.lblGongTongBianHao->setText(QString::number(id));
            numbered = true;
            db.exec(QStringLiteral("insert into KD_批量_共通 (序号,模板名称,编辑中,单据状态,开单日期,开单时间) "
                                   "values(?,?,'否','未打印',?,?)"),
                    {id, name, d, t});
        }
        const QVariant key = w.lblGongTongBianHao->text().trimmed().toLongLong();

        // Only what the layout shows is written: a hidden box keeps the value
        // of an earlier save.
        QStringList sets{QStringLiteral("模板名称=?")};
        // Each further entry in sets adds its value to vals in the same step, so the ? marks line
        // up; the key goes last for the where clause. The template name keeps the set list from
        // being empty.
        QVariantList vals{name};
        for (QLineEdit *box : w.Text1) {
            const QString tag = tagOf(box);
            if (!w.isShown(box) || tag.contains(QStringLiteral("收件人")) || !is_gongtong_field(tag))
                continue;
            sets << quoteIdent(tag) + QStringLiteral("=?");
            vals << MainModule::clean_SqlStr_bound(box->text());
        }
        for (QCheckBox *tick : w.CheckBox2) {
            if (!w.isShown(tick))
                continue;
            sets << quoteIdent(tagOf(tick)) + QStringLiteral("=?");
            // An unticked box is written as well, which removes the √ of an earlier save.
            vals << (tick->isChecked() ? QStringLiteral("√") : QString(QLatin1String("")));
        }
        vals << key;
        // Any count but 1 throws before the commit, for example when the numbered record has been
        // deleted since.
        if (db.exec(QStringLiteral("update KD_批量_共通 set %1 where 序号=?").arg(sets.join(QLatin1Char(','))),
                    vals) != 1)
            throw platform::DbError(QStringLiteral("共通信息不存在：%1").arg(key.toString()));
        tx.commit();
        return true;
    } catch (const std::exception &e) {
        // Only a number given by this call is cleared. Its insert was rolled back, so keeping it
        // would make the next save update a record that does not exist.
        if (numbered)
            w.lblGongTongBianHao->clear();
        core::showError(KuaiDiDan::kName, QStringLiteral("saveGongTongXX"), describe(e));
        return false;
    }
}

void PushButton1_Click(KuaiDiDan &w, int index) {
    if (index == 2) {
        if (std::unique_ptr<QWidget> recognition{core::windows::create(kBatchRecognition)}) {
            // setParent without flags would turn the window into an embedded child; passing its
            // own flags keeps it a separate window.
            recognition->setParent(&w, recognition->windowFlags());
            platform::showModal(recognition.get());
        }
        return;
    }
    if (index != 0)
        return;
    // Without its common record the batch would print no sender.
    if (!saveGongTongXX(w))
        return;
    try {
        // The record is already stored here. Without a default template the click ends after
        // askForDefaultTemplate, and a later save updates the same record.
        if (!templatestore::defaultTemplate()) {
            templatestore::askForDefaultTemplate();
            return;
        }
        KuaiDiDan_PL::jk(&w, MainModule::clean_SqlStr_bound(w.Text2->text()),
                         MainModule::clean_SqlStr_bound(w.lblGongTongBianHao->text()));
    } catch (const std::exception &e) {
        core::showError(KuaiDiDan::kName, QStringLiteral("PushButton1_Click"), describe(e));
    }
}

} // namespace piliang
