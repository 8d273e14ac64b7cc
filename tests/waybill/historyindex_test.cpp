// The history's keyword index through the windows that write history rows:
// a printed waybill, a typed tracking number, a deleted row, the clearing.
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "tests/common/historyindex.h"
#include "tests/common/testenv.h"
#include "waybill/kuaididan.h"
#include "waybill/kuaididanclear.h"
#include "waybill/kuaididandanhao.h"
#include "waybill/kuaididanlist.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using platform::MsgResult;

namespace {

const QString kSample = QStringLiteral("通用快递单(样例)");

platform::Database &db() { return MainModule::db(); }

class HistoryIndexTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        MainModule::MuBan_LuJing = home->path(QStringLiteral("template468")) + QLatin1Char('/');
    }

    // Prints one waybill to the recipient `name` on `phone` as the waybill window does.
    void print(const QString &name, const QString &phone) {
        platform::report::PdfPrinters printers;
        KuaiDiDan w;
        w.prepare_jk2(kSample);
        for (const auto &[tag, text] : {std::pair{"收件人姓名", name}, std::pair{"收件人手机", phone}})
            if (auto *b = qobject_cast<QLineEdit *>(w.get_kj_by_tag(QString::fromUtf8(tag))))
                b->setText(text);
        w.save_data();
        ASSERT_TRUE(w.tiquFile(kSample));
        w.DaYin(w.KaiDanXuHao->text());
        ASSERT_TRUE(w.Report->print());
    }

    // Keys the history window lists for keyword over the whole history.
    QStringList search(const QString &keyword) {
        KuaiDiDanList w;
        w.DateTimePicker1[0]->setDate(QDate::currentDate().addYears(-1));
        w.Text1->setText(keyword);
        w.ChaXun();
        QStringList keys;
        for (int r = 1; r <= w.Grid1->dataRowCnt(); ++r)
            keys << w.Grid1->fieldText(r, QStringLiteral("流水号"));
        return keys;
    }

    void expectInStep() {
        const QStringList kept = testenv::historyIndexCaughtUp(db());
        EXPECT_EQ(kept, testenv::historyIndexRebuilt(db()));
    }
};

TEST_F(HistoryIndexTest, PrintingTrackingNumbersDeletingAndClearingKeepTheSearchInStep) {
    print(QStringLiteral("张三丰"), QStringLiteral("13905710001"));
    print(QStringLiteral("李四"), QStringLiteral("13905710002"));
    print(QStringLiteral("王五"), QStringLiteral("13800000003"));
    EXPECT_EQ(search(QStringLiteral("0571")), (QStringList{"2", "1"}));
    EXPECT_EQ(search(QStringLiteral("三丰")), QStringList{"1"});
    expectInStep();
    EXPECT_FALSE(testenv::historyIndexRows(db()).isEmpty());

    { // the tracking number of row 2, typed in the list's tracking-number window
        KuaiDiDanList list;
        list.DateTimePicker1[0]->setDate(QDate::currentDate().addYears(-1));
        list.ChaXun();
        KuaiDiDanDanHao dh(&list);
        dh.prepare_jk2(&list);
        dh.Command1_Click(0); // from the newest row, key 3, to key 2
        ASSERT_EQ(dh.Text1->text(), QStringLiteral("2"));
        dh.FlatEdit1->setText(QStringLiteral("SF8800571"));
        dh.PushButton_Click(0);
    }
    EXPECT_EQ(search(QStringLiteral("sf880")), QStringList{"2"});
    EXPECT_EQ(search(QStringLiteral("0571")), (QStringList{"2", "1"}));
    expectInStep();

    { // row 1 deleted from the list
        KuaiDiDanList list;
        list.DateTimePicker1[0]->setDate(QDate::currentDate().addYears(-1));
        list.Text1->setText(QStringLiteral("张三丰"));
        list.ChaXun();
        boxes->answer = MsgResult::Yes;
        list.Command1_Click(2);
    }
    EXPECT_EQ(search(QStringLiteral("张三丰")), QStringList());
    EXPECT_EQ(search(QStringLiteral("0571")), QStringList{"2"});
    expectInStep();

    KuaiDiDanClear clear;
    boxes->answer = MsgResult::Yes;
    clear.Command1_Click(2);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_业务_快递_开单_OK")).toInt(), 0);
    EXPECT_EQ(testenv::historyIndexRows(db()), QStringList());
    // The next print starts the history again, under key 1, and is found.
    print(QStringLiteral("赵六"), QStringLiteral("13905719999"));
    EXPECT_EQ(search(QStringLiteral("0571")), QStringList{"1"});
    expectInStep();
}

} // namespace
