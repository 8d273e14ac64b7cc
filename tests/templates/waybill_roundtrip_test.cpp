// A template made from local files is what the waybill window shows.
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "templates/kuaididandaoru.h"
#include "templates/kuaididangeshi.h"
#include "tests/templates/fixtures.h"
#include "waybill/kuaididan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using TemplateRoundTrip = HomeTest;

// Counts the layout lines stored under a template's name. The test expects 3 after the import, one
// for each CSV line, and 0 once the template is deleted.
int layoutRows(const QString &name) {
    return MainModule::db()
        .scalar(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=?"), {name})
        .toInt();
}

// Takes one template through its whole life by way of the database: the import window stores it, a
// waybill window shows it, the modify mode swaps its picture, and the management window deletes
// it.
TEST_F(TemplateRoundTrip, ImportedTemplateOpensInTheWaybillWindowThenIsModifiedAndDeleted) {
    const QString name = QStringLiteral("测试快递");
    const QStringList &tags = KuaiDiDan::fieldTags();
    // A tag's position in fieldTags() is also the index of its Text1 control, so the CSV below can
    // name the right box. A tag that is not found gives -1 and would produce Text1(-1), hence the
    // two asserts.
    const int recipient = int(tags.indexOf(QStringLiteral("收件人姓名")));
    const int sender = int(tags.indexOf(QStringLiteral("寄件人地址")));
    ASSERT_GE(recipient, 0);
    ASSERT_GE(sender, 0);
    const QString csv = fixtures::writeCsv(
        *home, QStringLiteral("布局.csv"),
        {fixtures::line(1, QStringLiteral("Image1"), KuaiDiDan::kPictureTag, 9000, 4500, 0, 0),
         fixtures::line(2, QStringLiteral("Text1(%1)").arg(recipient), tags[recipient], 1500, 300, 1200, 900),
         fixtures::line(3, QStringLiteral("Text1(%1)").arg(sender), tags[sender], 4500, 600, 3000, 1500)},
        QStringLiteral("\n")); // an LF-only file reads whole
    {
        KuaiDiDanDaoRu w;
        w.Text1[0]->setText(name);
        w.Combo1_0->setEditText(QStringLiteral("测试"));
        w.Text1[1]->setText(fixtures::writePicture(*home, QStringLiteral("red.png"), 200, 100, Qt::red));
        w.Text1[2]->setText(fixtures::writeReport(*home, QStringLiteral("r.json"), name));
        w.Text1[3]->setText(csv);
        w.PushButton_Click(0);
        ASSERT_EQ(boxes->texts(), (QStringList{QStringLiteral("导入成功！"), QStringLiteral("布局导入OK")}));
    }
    // Builds a new waybill window on each call, so that what it shows comes from the stored
    // template and not from an earlier window. Layout values are twips at 15 to the pixel: the
    // picture's 9000 x 4500 becomes 600 x 300, and the recipient box's 1500 x 300 becomes 100 x
    // 20.
    auto openWaybill = [&](const QColor &expected) {
        auto *k = new KuaiDiDan;
        k->prepare_jk2(name);
        const QPixmap pic = k->Image1->pixmap();
        EXPECT_EQ(pic.size(), QSize(200, 100));
        EXPECT_EQ(pic.toImage().pixelColor(5, 5), expected);
        EXPECT_EQ(k->twipsOf(k->Image1), QRectF(0, 0, 9000, 4500));
        EXPECT_EQ(k->Image1->size(), QSize(600, 300));
        QWidget *box = k->get_kj_by_tag(tags[recipient]);
        EXPECT_TRUE(k->isShown(box));
        EXPECT_EQ(k->twipsOf(box), QRectF(1200, 900, 1500, 300));
        EXPECT_EQ(box->geometry().size(), QSize(100, 20));
        QWidget *other = k->get_kj_by_tag(tags[sender]);
        EXPECT_TRUE(k->isShown(other));
        EXPECT_EQ(other->geometry().size(), QSize(300, 40));
        // The distance between the two boxes follows from their layout positions: (3000 - 1200) /
        // 15 = 120 across and (1500 - 900) / 15 = 40 down.
        EXPECT_EQ(other->pos() - box->pos(), QPoint(120, 40));
        // A box the layout does not name stays hidden.
        EXPECT_FALSE(k->isShown(k->get_kj_by_tag(QStringLiteral("内容"))));
        delete k;
    };
    openWaybill(QColor(Qt::red));

    // The import picked the key itself, so it is read back for the modify mode.
    const QString xh =
        MainModule::db().scalar(QStringLiteral("select 序号 from KD_快递单模板 where 模板名称=?"), {name}).toString();
    {
        KuaiDiDanDaoRu w;
        w.prepare_jk1(xh, name, QStringLiteral("测试"));
        w.Text1[1]->setText(fixtures::writePicture(*home, QStringLiteral("green.png"), 200, 100, Qt::green));
        boxes->calls.clear();
        w.PushButton_Click(2);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("底片，导入成功！")});
    }
    openWaybill(QColor(Qt::green));

    // Changing the picture alone has left the three layout rows in place.
    ASSERT_EQ(layoutRows(name), 3);
    KuaiDiDanGeShi geShi;
    // Grid rows count from 1, with row 0 holding the headings, so 0 can stand for "not found".
    int row = 0;
    for (int r = 1; r <= geShi.Grid1->maxRows(); ++r)
        if (geShi.Grid1->text(2, r) == name)
            row = r;
    ASSERT_GT(row, 0);
    geShi.Grid1->setActiveCell(2, row);
    boxes->calls.clear();
    boxes->answer = platform::MsgResult::Yes;
    geShi.Command_Click(4);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("删除成功"));
    EXPECT_EQ(layoutRows(name), 0);
    EXPECT_FALSE(MainModule::db()
                     .scalar(QStringLiteral("select 序号 from KD_快递单模板 where 模板名称=?"), {name})
                     .isValid());
}

} // namespace
