// The waybill window's template menu and switching between templates.
#include "waybill/mubanmenu.h"

#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/windows.h"
#include "templates/kuaididandaoru.h"
#include "tests/templates/fixtures.h"
#include "waybill/kuaididan.h"
#include "waybill/tiaozheng.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

using platform::MsgResult;

namespace {

const QString kSample = QStringLiteral("通用快递单(样例)");

platform::Database &db() { return MainModule::db(); }

qint64 count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toLongLong(); }

// Returns a list and not one name, so a test sees both a missing default and two at once.
QStringList defaults() {
    auto rs = db().query(QStringLiteral("select 模板名称 from KD_快递单模板 where 默认='1' order by 序号"));
    QStringList out;
    for (int r = 0; r < rs.size(); ++r)
        out << rs.text(r, QStringLiteral("模板名称"));
    return out;
}

class MenuTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        w = new KuaiDiDan;
        w->prepare_jk2(kSample);
        // Messages from opening the window are dropped; the tests count only those they cause
        // themselves.
        boxes->calls.clear();
    }
    void TearDown() override {
        delete w;
        HomeTest::TearDown();
    }
    // A template made from local files, with a layout of a picture and two boxes.
    void importTemplate(const QString &name, const QColor &colour, bool withLayout = true) {
        // Goes through the real import window, so the template arrives with the rows and files an
        // import leaves behind.
        const QStringList &tags = KuaiDiDan::fieldTags();
        KuaiDiDanDaoRu d;
        d.Text1[0]->setText(name);
        d.Combo1_0->setEditText(QStringLiteral("测试"));
        // The counter rises once per import and the report and layout reuse it: the first import
        // writes p1.png, r1.json and l1.csv, so a second one does not overwrite them.
        d.Text1[1]->setText(fixtures::writePicture(*home, QStringLiteral("p%1.png").arg(++m_files), 200, 100, colour));
        d.Text1[2]->setText(fixtures::writeReport(*home, QStringLiteral("r%1.json").arg(m_files), name));
        // A layout line gives width, height, left and top in this order, while QRectF takes left
        // and top first: 1500, 300, 1200, 900 is expected later as QRectF(1200, 900, 1500, 300).
        if (withLayout)
            d.Text1[3]->setText(fixtures::writeCsv(
                *home, QStringLiteral("l%1.csv").arg(m_files),
                {fixtures::line(1, QStringLiteral("Image1"), KuaiDiDan::kPictureTag, 9000, 4500, 0, 0),
                 fixtures::line(2, QStringLiteral("Text1(13)"), tags[13], 1500, 300, 1200, 900),
                 fixtures::line(3, QStringLiteral("Text1(9)"), tags[9], 4500, 600, 3000, 1500)}));
        d.PushButton_Click(0);
        // A failed assertion here leaves only this helper; the calling test goes on, already
        // marked as failed.
        ASSERT_EQ(db().scalar(QStringLiteral("select count(*) from KD_快递单模板 where 模板名称=?"), {name}).toInt(), 1);
        // The menu offers only templates marked 常用 or 默认, so without this pick() would not find
        // the new one.
        db().exec(QStringLiteral("update KD_快递单模板 set 常用='1' where 模板名称=?"), {name});
        boxes->calls.clear();
    }
    // Builds the menu and picks the item with this caption.
    void pick(const QString &caption) {
        ASSERT_TRUE(w->muBanMenu->build());
        // Captions start at menu item 1 because item 0 is the hidden one. A caption that is not
        // there gives -1 + 1 = 0, which the next line rejects.
        const int index = int(w->muBanMenu->captions().indexOf(caption)) + 1;
        ASSERT_GT(index, 0) << caption.toStdString();
        w->MuBanList_Click(index);
    }
    // Null when the tagged control is not a line edit.
    QLineEdit *box(const QString &tag) { return qobject_cast<QLineEdit *>(w->get_kj_by_tag(tag)); }
    // Reads the stored pixmap, not the screen, so the size at which the picture is shown does not
    // matter. One pixel is enough to tell the plainly coloured test pictures apart.
    QColor pictureColour() { return w->Image1->pixmap().toImage().pixelColor(5, 5); }
    KuaiDiDan *w = nullptr;
    int m_files = 0;
};

// ------------------------------------------------------------------ the menu

TEST_F(MenuTest, WithoutFrequentOrDefaultTemplatesOnlyTheCentreIsOffered) {
    db().exec(QStringLiteral("update KD_快递单模板 set 常用='', 默认=''"));
    ASSERT_TRUE(w->muBanMenu->build());
    // With no templates listed there is no separator either, so the centre's entry is item 1.
    EXPECT_EQ(w->muBanMenu->captions(), QStringList{MuBanMenu::kMore});
    EXPECT_EQ(w->muBanMenu->lastIndex, 1);
    // The template centre is not part of the program yet.
    EXPECT_FALSE(w->muBanMenu->MuBanList[1]->isEnabled());
}

TEST_F(MenuTest, TemplatesAreGroupedByCourierThenNumberAndListedOnceEachTime) {
    db().exec(QStringLiteral("update KD_快递单模板 set 常用='', 默认=''"));
    // The insertion order differs from the expected order on purpose. B0 has neither flag and must
    // be missing, A0 is listed for its default flag alone, and B1 has both flags but may appear
    // only once.
    const struct {
        int xh;
        const char *name, *company, *cy, *mr;
    } rows[] = {{11, "B2", "B", "1", ""},  {12, "A1", "A", "1", ""},   {13, "B1", "B", "1", "1"},
                {14, "B0", "B", "", ""},   {15, "A0", "A", "", "1"},   {9, "B3", "B", "1", ""}};
    for (const auto &r : rows)
        db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,常用,默认) values(?,?,?,?,?)"),
                  {r.xh, QString::fromUtf8(r.name), QString::fromUtf8(r.company), QString::fromUtf8(r.cy),
                   QString::fromUtf8(r.mr)});
    // Courier A comes before B, and the numbers decide within each: 12 and 15 for A, then 9, 11
    // and 13 for B. Five templates, the separator as item 6 and the centre as item 7 make
    // lastIndex 7.
    const QStringList expected{QStringLiteral("A1"), QStringLiteral("A0"), QStringLiteral("B3"), QStringLiteral("B2"),
                               QStringLiteral("B1"), QStringLiteral("-"),  MuBanMenu::kMore};
    w->show_mblist_2();
    EXPECT_TRUE(w->muBanMenu->menu->isVisible());
    w->muBanMenu->menu->hide();
    EXPECT_EQ(w->muBanMenu->captions(), expected);
    EXPECT_TRUE(w->muBanMenu->MuBanList[6]->isSeparator());
    // The menu is built three times in all; entries left over from an earlier build would show up
    // as a longer list.
    w->show_mblist_2();
    w->muBanMenu->menu->hide();
    EXPECT_EQ(w->muBanMenu->captions(), expected);
    EXPECT_EQ(w->muBanMenu->lastIndex, 7);
    ASSERT_TRUE(w->muBanMenu->build());
    EXPECT_EQ(w->muBanMenu->captions(), expected);
    // The menu itself holds the hidden item 0 and this build's items, no more.
    EXPECT_EQ(w->muBanMenu->menu->actions().size(), 8);
    EXPECT_FALSE(w->muBanMenu->MuBanList[0]->isVisible());
}

TEST_F(MenuTest, AClickOnTheTemplateNameOrItsButtonOpensTheMenu) {
    // Only the release is sent, straight to the box, without a press before it. The events are
    // then processed, so an opening that is merely queued also counts.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(w->Text2->mapToGlobal(QPoint(4, 4))),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->Text2, &release);
    QApplication::processEvents();
    EXPECT_TRUE(w->muBanMenu->menu->isVisible());
    w->muBanMenu->menu->hide();
    w->cmd1->click();
    EXPECT_TRUE(w->muBanMenu->menu->isVisible());
    w->muBanMenu->menu->hide();
    EXPECT_EQ(w->muBanMenu->captions().first(), kSample);
}

TEST_F(MenuTest, AFailingQueryIsReportedAndNoMenuShown) {
    // Renaming the table makes the menu's query fail and keeps its rows; the name is put back at
    // the end.
    db().exec(QStringLiteral("alter table KD_快递单模板 rename to KD_旧模板"));
    w->show_mblist_2();
    EXPECT_FALSE(w->muBanMenu->menu->isVisible());
    ASSERT_EQ(boxes->calls.size(), 1u);
    // Only the start is compared, because the rest is the database's own error text.
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDan，过程：show_mblist_2,")));
    db().exec(QStringLiteral("alter table KD_旧模板 rename to KD_快递单模板"));
}

// ------------------------------------------------------------------ switching

TEST_F(MenuTest, SwitchingToAnotherTemplateAndBackRestoresEachLayoutAndPicture) {
    importTemplate(QStringLiteral("测试快递"), Qt::green);
    // Picture and position are noted before the switch, to be compared after coming back.
    const QColor samplePicture = pictureColour();
    const QRectF sampleName = w->twipsOf(box(QStringLiteral("收件人姓名")));
    ASSERT_EQ(sampleName, QRectF(7935, 1890, 1740, 360));
    // A saved waybill gives the sender that every new waybill starts with.
    box(QStringLiteral("寄件人姓名"))->setText(QStringLiteral("张三"));
    ASSERT_TRUE(w->save_data());
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("李四"));

    pick(QStringLiteral("测试快递"));
    EXPECT_EQ(w->Text2->text(), QStringLiteral("测试快递"));
    EXPECT_EQ(pictureColour(), QColor(Qt::green));
    EXPECT_EQ(w->twipsOf(w->Image1), QRectF(0, 0, 9000, 4500));
    EXPECT_EQ(w->twipsOf(box(QStringLiteral("收件人姓名"))), QRectF(1200, 900, 1500, 300));
    // The imported layout names only two boxes, so the boxes it leaves out must be hidden, even
    // those the sample template shows.
    EXPECT_TRUE(w->isShown(box(QStringLiteral("寄件人地址"))));
    EXPECT_FALSE(w->isShown(box(QStringLiteral("内容"))));
    EXPECT_FALSE(w->isShown(box(QStringLiteral("寄件人姓名"))));
    // A new waybill: typed texts gone, the sender of the last waybill back.
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QString());
    // The sender's name is filled in although its box is hidden in this layout.
    EXPECT_EQ(box(QStringLiteral("寄件人姓名"))->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->KaiDanXuHao->text(), QString());
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("测试快递")});
    // The window keeps the template it was opened with.
    EXPECT_EQ(w->templateName(), kSample);

    // The blanks around the name must not matter: the template is found, and the default is set on
    // the row with the plain name.
    w->GengHuanMuBan_jk(QStringLiteral("  ") + kSample + QStringLiteral(" "));
    EXPECT_EQ(pictureColour(), samplePicture);
    EXPECT_EQ(w->twipsOf(w->Image1), QRectF(225, 1020, 13039, 7200));
    EXPECT_EQ(w->twipsOf(box(QStringLiteral("收件人姓名"))), sampleName);
    EXPECT_TRUE(w->isShown(box(QStringLiteral("内容"))));
    EXPECT_EQ(defaults(), QStringList{kSample});
    EXPECT_TRUE(boxes->calls.empty());

    // Reopening the menu shows the default first among its courier's.
    ASSERT_TRUE(w->muBanMenu->build());
    EXPECT_TRUE(w->muBanMenu->captions().contains(kSample));
}

TEST_F(MenuTest, AnAdjustedLayoutStaysWithItsTemplateAcrossSwitches) {
    importTemplate(QStringLiteral("测试快递"), Qt::green);
    // The first click enters adjustment mode and the second leaves it, which stores the moved box
    // under the current template.
    w->TiaoZhengJieMian_Click();
    w->placeTwips(box(QStringLiteral("收件人姓名")), QRectF(8000, 2000, 2100, 375));
    w->TiaoZhengJieMian_Click();
    pick(QStringLiteral("测试快递"));
    // The imported template keeps its own position, so the adjustment was not written to it as
    // well.
    EXPECT_EQ(w->twipsOf(box(QStringLiteral("收件人姓名"))), QRectF(1200, 900, 1500, 300));
    pick(kSample);
    EXPECT_EQ(w->twipsOf(box(QStringLiteral("收件人姓名"))), QRectF(8000, 2000, 2100, 375));
}

TEST_F(MenuTest, ATemplateWithoutLayoutAnsweredNoLeavesEverything) {
    importTemplate(QStringLiteral("新快递"), Qt::blue, false);
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("李四"));
    // The answer has to be set before the pick, since the question is asked during it.
    boxes->answer = MsgResult::No;
    pick(QStringLiteral("新快递"));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("此模板名称，尚未设置界面。\r\n\r\n现在开始设计界面？"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    EXPECT_EQ(boxes->calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Question);
    EXPECT_EQ(w->Text2->text(), kSample);
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QStringLiteral("李四"));
    EXPECT_FALSE(w->adjustMode());
    // After No, not even part of a layout may be stored, or the template would count as having one
    // next time.
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称='新快递'")), 0);
    EXPECT_EQ(defaults(), QStringList{kSample});
}

TEST_F(MenuTest, ATemplateWithoutLayoutAnsweredYesStartsFromTheCurrentArrangement) {
    importTemplate(QStringLiteral("新快递"), Qt::blue, false);
    // The half twip shows that positions are stored with their fraction: the text expected below
    // is 7000.5, not a rounded number.
    w->placeTwips(box(QStringLiteral("收件人姓名")), QRectF(7000.5, 2100, 1800, 345));
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("李四"));
    boxes->answer = MsgResult::Yes;
    pick(QStringLiteral("新快递"));
    EXPECT_EQ(w->Text2->text(), QStringLiteral("新快递"));
    // Hidden controls get a row too, not just the visible ones; the comparison below checks that
    // as many are marked 显示='0' as in the sample's layout.
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称='新快递'")), 62);
    auto rs = db().query(QStringLiteral("select 左部,顶部,宽度,高度,显示 from KD_界面设置 "
                                        "where 模板名称='新快递' and 控件名称='Text1(13)'"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("左部")), QStringLiteral("7000.5"));
    EXPECT_EQ(rs.text(0, QStringLiteral("高度")), QStringLiteral("345"));
    EXPECT_EQ(rs.text(0, QStringLiteral("显示")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称='新快递' and 显示='0'")),
              count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=? and 显示='0'"), {kSample}));
    // The mode is on with the boxes naming their fields, over the new picture.
    EXPECT_TRUE(w->adjustMode());
    // Adjustment mode was started by the switch and not by the button, so the button stays
    // unchecked while the mode is on.
    EXPECT_FALSE(w->TiaoZhengJieMian->isChecked());
    EXPECT_TRUE(w->tiaoZheng->Frame1->isVisibleTo(w));
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QStringLiteral("收件人姓名"));
    EXPECT_EQ(pictureColour(), QColor(Qt::blue));
    // Starting a design does not yet make the new template the default.
    EXPECT_EQ(defaults(), QStringList{kSample});
    // The panel's × stores the new template's layout.
    w->placeTwips(box(QStringLiteral("收件人姓名")), QRectF(6000, 2100, 1800, 345));
    w->Command1_Click();
    EXPECT_EQ(db().scalar(QStringLiteral("select 左部 from KD_界面设置 where 模板名称='新快递' and 控件名称='Text1(13)'"))
                  .toString(),
              QStringLiteral("6000"));
    // The sample's stored position is still its first one: neither 7000.5 nor 6000, both set while
    // its arrangement was being reused, was written back to it.
    EXPECT_EQ(db().scalar(QStringLiteral("select 左部 from KD_界面设置 where 模板名称=? and 控件名称='Text1(13)'"),
                          {kSample})
                  .toString(),
              QStringLiteral("7935"));
}

TEST_F(MenuTest, TheCentreEntryHandsBackWithoutLayoutNothingHappens) {
    importTemplate(QStringLiteral("新快递"), Qt::blue, false);
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("李四"));
    // Unlike a pick from the menu, this entry asks no question: a template without a layout and a
    // name that matches no template are both passed over without a message.
    w->GengHuanMuBan_jk(QStringLiteral("新快递"));
    w->GengHuanMuBan_jk(QStringLiteral("没有的模板"));
    EXPECT_EQ(w->Text2->text(), kSample);
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QStringLiteral("李四"));
    EXPECT_EQ(defaults(), QStringList{kSample});
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(MenuTest, ANameWithAQuoteIsSwitchedToLikeAnyOther) {
    // A quote would end the string early in any statement that pasted the name into its SQL, so
    // this covers the import, the layout lookup and the default flag together.
    importTemplate(QStringLiteral("O'Neil快递"), Qt::green);
    pick(QStringLiteral("O'Neil快递"));
    EXPECT_EQ(w->Text2->text(), QStringLiteral("O'Neil快递"));
    EXPECT_EQ(pictureColour(), QColor(Qt::green));
    EXPECT_EQ(w->twipsOf(box(QStringLiteral("收件人姓名"))), QRectF(1200, 900, 1500, 300));
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("O'Neil快递")});
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(MenuTest, ATemplateWithoutPictureKeepsTheOldOneSilently) {
    // The row names no picture, but the layout row below gives the template one box, so the switch
    // goes through without the question about a missing layout.
    db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,常用) values(50,'无图','测试','1')"));
    db().exec(QStringLiteral("insert into KD_界面设置(编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                             "values(9001,'无图','KuaiDiDan','Text1(13)','收件人姓名','1500','300','600','600','1')"));
    // The key changes whenever another pixmap is set, so an equal key proves the old one was kept
    // and not replaced by a similar one.
    const qint64 before = w->Image1->pixmap().cacheKey();
    pick(QStringLiteral("无图"));
    EXPECT_EQ(w->Image1->pixmap().cacheKey(), before);
    // The insert above lists width and height before left and top, so 1500, 300, 600, 600 becomes
    // this rectangle.
    EXPECT_EQ(w->twipsOf(box(QStringLiteral("收件人姓名"))), QRectF(600, 600, 1500, 300));
    EXPECT_TRUE(boxes->calls.empty());
}

// ------------------------------------------------------------------ the default flag

TEST_F(MenuTest, TheDefaultIsWrittenAsOneChange) {
    importTemplate(QStringLiteral("测试快递"), Qt::green);
    // A name that matches no row leaves no default at all.
    EXPECT_TRUE(w->setMoRenMB(QStringLiteral("没有的模板")));
    // The old flag is cleared before the new one is set, so an unknown name clears it and then
    // updates no row. That is no error, and the call still returns true.
    EXPECT_EQ(defaults(), QStringList());
    EXPECT_TRUE(w->setMoRenMB(kSample));
    EXPECT_EQ(defaults(), QStringList{kSample});
    // The second statement fails: the first is undone, the old default stays.
    db().exec(QStringLiteral("create trigger locked before update on KD_快递单模板 when new.默认='1' "
                             "begin select raise(abort, '文件已锁定'); end"));
    // The trigger fires only when a row would get 默认='1'. Clearing the old default therefore
    // succeeds and setting the new one aborts, so the old default survives only if both statements
    // share one transaction.
    EXPECT_FALSE(w->setMoRenMB(QStringLiteral("测试快递")));
    EXPECT_EQ(defaults(), QStringList{kSample});
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:KuaiDiDan，过程：setMoRenMB,文件已锁定")});
    db().exec(QStringLiteral("drop trigger locked"));
}

// ------------------------------------------------------------------ the template centre

TEST_F(MenuTest, TheCentreOnceRegisteredIsOpenedAndCanHandBackATemplate) {
    importTemplate(QStringLiteral("测试快递"), Qt::green);
    // The window registry is shared by the whole process. The earlier entry, possibly none, is
    // kept and put back, because another test expects the centre's menu entry to be disabled.
    const core::windows::Factory saved = core::windows::factory(QStringLiteral("KDDMuBanZhongXin"));
    core::windows::add(QStringLiteral("KDDMuBanZhongXin"), [] {
        auto *centre = new QWidget;
        centre->setObjectName(QStringLiteral("KDDMuBanZhongXin"));
        return centre;
    });
    QString laiYuan;
    platform::setModalAnswerer([&](QWidget *centre) {
        // The centre is told by this property which window opened it, and finds that window again
        // by its object name.
        laiYuan = centre->property("strLaiYuanForm").toString();
        // What the centre does after installing a template for this window.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == laiYuan)
                QMetaObject::invokeMethod(top, "GengHuanMuBan_jk", Q_ARG(QString, QStringLiteral("测试快递")));
        return 0;
    });
    // Built only after the registration, so that the entry comes out enabled.
    ASSERT_TRUE(w->muBanMenu->build());
    EXPECT_TRUE(w->muBanMenu->MuBanList.last()->isEnabled());
    // The list includes the hidden item 0, so size minus one is the index of the last entry, the
    // centre.
    w->MuBanList_Click(int(w->muBanMenu->MuBanList.size()) - 1);
    // The answerer holds a reference to a local variable of this test and must be removed before
    // the test returns.
    platform::setModalAnswerer({});
    if (saved)
        core::windows::add(QStringLiteral("KDDMuBanZhongXin"), saved);
    else
        core::windows::remove(QStringLiteral("KDDMuBanZhongXin"));
    EXPECT_EQ(laiYuan, QStringLiteral("KuaiDiDan"));
    EXPECT_EQ(w->Text2->text(), QStringLiteral("测试快递"));
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("测试快递")});
}

TEST_F(MenuTest, AMenuPickRunsAfterTheMenuHasClosed) {
    importTemplate(QStringLiteral("测试快递"), Qt::green);
    ASSERT_TRUE(w->muBanMenu->build());
    const int index = int(w->muBanMenu->captions().indexOf(QStringLiteral("测试快递"))) + 1;
    // Triggering the action only queues the switch: the old name is still there right afterwards,
    // and the new one appears once the event loop has run.
    w->muBanMenu->MuBanList[index]->trigger();
    EXPECT_EQ(w->Text2->text(), kSample);
    QApplication::processEvents();
    EXPECT_EQ(w->Text2->text(), QStringLiteral("测试快递"));
}

} // namespace
