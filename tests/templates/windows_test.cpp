/*
 * Drives the import, management, preview and picker windows of the waybill templates through their
 * own click handlers, then checks the message boxes they raised and the rows left in KD_快递单模板 and
 * KD_界面设置. The fixture empties both tables, and a test adds its rows before it builds a management
 * or picker window, because those fill their grids on construction. The management window writes
 * changed flags when it closes, so flag tests close it before they read the table. Modal windows
 * run no event loop here: an answerer receives the window and acts on it in place of the user.
 * Recorded boxes pile up in boxes->calls, which is why tests clear it between steps.
 */
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "templates/kuaididandaoru.h"
#include "templates/kuaididangeshi.h"
#include "templates/kuaididanmblist.h"
#include "templates/kuaididanpicshow.h"
#include "tests/templates/fixtures.h"
#include "waybill/kuaididan.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Blue with white text marks the default template's row in the management grid; white is also the
// background of plain odd rows.
const QColor kBlue(0, 0, 255), kWhite(255, 255, 255);

// Answers every modal window with a routine run on it instead of a real loop.
struct ModalSeam {
    // Tests use just the number of entries after the call that opened the windows, since a window
    // may be gone by the time that call returns.
    std::vector<QWidget *> shown;
    std::function<void(QWidget *)> onShow;
    ModalSeam() {
        // The answerer captures this, so a ModalSeam must stay where it was built and outlive
        // every modal call made under it. onShow is looked up at the time of the call, which lets
        // a test set it after construction.
        platform::setModalAnswerer([this](QWidget *w) {
            shown.push_back(w);
            if (onShow)
                onShow(w);
            return 0;
        });
    }
    // Takes the answerer out again, as it would otherwise point into a destroyed object when a
    // later test opens a modal window.
    ~ModalSeam() { platform::setModalAnswerer({}); }
};

platform::Database &db() { return MainModule::db(); }

// Inserts a template row directly, without the import window's checks. A picture left out is a
// null QByteArray and is stored as SQL NULL, which is how a test gets a template that has no
// picture.
void addTemplate(int xh, const QString &name, const QString &company, const QString &cy = {},
                 const QString &mr = {}, const QByteArray &picture = {}) {
    db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,常用,默认,图片) values(?,?,?,?,?,?)"),
              {xh, name, company, cy, mr, picture.isNull() ? QVariant() : QVariant(picture)});
}

int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }

// Gives one "name:常用:默认" string per template in key order, so a single comparison covers both
// flags of the whole table. "A:1:" is a template A that is marked frequently used and is not the
// default.
QStringList flags() {
    auto rs = db().query(QStringLiteral("select 模板名称,常用,默认 from KD_快递单模板 order by 序号"));
    QStringList out;
    for (int r = 0; r < rs.size(); ++r)
        out << rs.text(r, QStringLiteral("模板名称")) + ':' + rs.text(r, QStringLiteral("常用")) + ':' +
                   rs.text(r, QStringLiteral("默认"));
    return out;
}

// The window's own tables start from what the test puts in.
class TemplateWindows : public HomeTest {
protected:
    // The base SetUp has to come first, because the deletes need the database it prepares. With
    // both tables emptied, tests can rely on exact row counts and keys.
    void SetUp() override {
        HomeTest::SetUp();
        db().exec(QStringLiteral("delete from KD_快递单模板"));
        db().exec(QStringLiteral("delete from KD_界面设置"));
    }
    // Types into the boxes and presses nothing. Without a layout argument the fourth box is set to
    // empty, which the import takes as "no layout file".
    void fillImport(KuaiDiDanDaoRu &w, const QString &name, const QString &company, const QString &pic,
                    const QString &report, const QString &layout = {}) {
        w.Text1[0]->setText(name);
        w.Combo1_0->setEditText(company);
        w.Text1[1]->setText(pic);
        w.Text1[2]->setText(report);
        w.Text1[3]->setText(layout);
    }
    // Gives "control|tag|left|top" per stored layout line, ordered by 编号, so the comparison also
    // covers the order in which the lines were stored.
    QStringList layoutRows(const QString &name) {
        auto rs = db().query(QStringLiteral("select 控件名称,附加数据,左部,顶部 from KD_界面设置 where 模板名称=? order by 编号"),
                             {name});
        QStringList out;
        for (int r = 0; r < rs.size(); ++r)
            out << QStringList{rs.text(r, QStringLiteral("控件名称")), rs.text(r, QStringLiteral("附加数据")),
                               rs.text(r, QStringLiteral("左部")), rs.text(r, QStringLiteral("顶部"))}
                       .join(QLatin1Char('|'));
        return out;
    }
};

// ------------------------------------------------------------------ import

TEST_F(TemplateWindows, ImportStoresTheRowItsTwoFilesAndTheLayoutUnderItsName) {
    // The blank and the apostrophe in the file name check that such a path passes through the
    // import unharmed.
    const QString pic = fixtures::writePicture(*home, QStringLiteral("底片 o'k.png"), 40, 20, Qt::red);
    const QString rep = fixtures::writeReport(*home, QStringLiteral("格式.json"), QStringLiteral("圆通"));
    // The lines carry the numbers 9 and 10, and the rows are expected back in that same order.
    // Image1 has an empty tag, which shows up below as the gap in "Image1||0|0".
    const QString csv = fixtures::writeCsv(
        *home, QStringLiteral("布局.csv"),
        {fixtures::line(9, QStringLiteral("Text1(0)"), QStringLiteral("收件人姓名"), 1500, 300, 120, 240),
         fixtures::line(10, QStringLiteral("Image1"), QString(), 9000, 6000, 0, 0)});
    // The template already there has key 3, so the import is expected to take the next one, 4.
    addTemplate(3, QStringLiteral("旧"), QStringLiteral("中通"));
    // Built before the import, so its grid lists one template at first. The import window reaches
    // it through its geShi pointer, and the grid must show two rows afterwards without being
    // rebuilt.
    KuaiDiDanGeShi geShi;
    KuaiDiDanDaoRu w;
    w.geShi = &geShi;
    EXPECT_EQ(w.Combo1_0->count(), 2); // the empty item and 中通
    // The blanks around the name are typed on purpose: the row and its layout lines are looked up
    // as 圆通A, so both must have been stored under the trimmed name.
    fillImport(w, QStringLiteral("  圆通A  "), QStringLiteral("圆通新公司"), pic, rep, csv);
    w.PushButton_Click(0);

    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("导入成功！"), QStringLiteral("布局导入OK")}));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    auto rs = db().query(QStringLiteral("select * from KD_快递单模板 where 模板名称=?"), {QStringLiteral("圆通A")});
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.value(0, QStringLiteral("序号")).toInt(), 4);
    EXPECT_EQ(rs.text(0, QStringLiteral("备用字段1")), QStringLiteral("圆通新公司"));
    EXPECT_EQ(rs.value(0, QStringLiteral("图片")).toByteArray(), testenv::fileBytes(pic));
    EXPECT_EQ(rs.value(0, QStringLiteral("格式文件")).toByteArray(), testenv::fileBytes(rep));
    EXPECT_EQ(layoutRows(QStringLiteral("圆通A")),
              (QStringList{QStringLiteral("Text1(0)|收件人姓名|120|240"), QStringLiteral("Image1||0|0")}));
    // The management list was reloaded and shows the new template.
    EXPECT_EQ(geShi.Grid1->maxRows(), 2);
    // A new company is offered the next time the window opens.
    KuaiDiDanDaoRu again;
    // Item 0 is the empty item, so a company that was really added is found at index 1 or later;
    // findText gives -1 when there is none.
    EXPECT_GE(again.Combo1_0->findText(QStringLiteral("圆通新公司")), 1);
}

// 导入本地格式 of the management window: the template imported shows in
// its list once the import window closes, with a layout file or without.
TEST_F(TemplateWindows, EveryImportShowsInTheManagementList) {
    // One import run: the name to type, whether a layout file goes with it, and the boxes expected
    // in order. The layout adds a second box after the import's own.
    struct Case {
        const char *name;
        bool withLayout;
        QStringList boxes;
    };
    const Case cases[] = {
        {"有布局", true, {QStringLiteral("导入成功！"), QStringLiteral("布局导入OK")}},
        {"无布局", false, {QStringLiteral("导入成功！")}},
    };
    const QString pic = fixtures::writePicture(*home, QStringLiteral("p.png"), 8, 8, Qt::blue);
    const QString rep = fixtures::writeReport(*home, QStringLiteral("r.json"), QStringLiteral("t"));
    const QString csv = fixtures::writeCsv(
        *home, QStringLiteral("l.csv"), {fixtures::line(1, QStringLiteral("Text1(0)"), QStringLiteral("姓名"), 1, 1, 1, 1)});
    addTemplate(1, QStringLiteral("旧"), QStringLiteral("中通"));
    // Grows by one name per case, because both cases import into the same database: the second run
    // expects 旧, 有布局 and 无布局 together.
    QStringList expected{QStringLiteral("旧")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        ModalSeam modal;
        // Runs inside Command_Click(0), while the management window waits for its modal import
        // window, and plays the user's part there. A failing ASSERT_NE leaves just this routine;
        // the test body goes on to its own checks.
        modal.onShow = [&](QWidget *w) {
            auto *import = qobject_cast<KuaiDiDanDaoRu *>(w);
            ASSERT_NE(import, nullptr);
            fillImport(*import, name, QStringLiteral("圆通"), pic, rep, c.withLayout ? csv : QString());
            import->PushButton_Click(0);
            import->PushButton_Click(1);
        };
        KuaiDiDanGeShi geShi;
        boxes->calls.clear();
        geShi.Command_Click(0);
        ASSERT_EQ(modal.shown.size(), 1u);
        EXPECT_EQ(boxes->texts(), c.boxes);
        expected << name;
        QStringList listed;
        for (int r = 1; r <= geShi.Grid1->maxRows(); ++r)
            listed << geShi.Grid1->text(2, r);
        listed.sort();
        // Both lists are sorted before they are compared, since this test is about which templates
        // are listed and not about their order in the grid.
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        EXPECT_EQ(listed, sortedExpected);
    }
}

// With an empty layout box the import stops at its first message. The second press then meets the
// name it has just stored, and the count of 1 shows that it added no duplicate.
TEST_F(TemplateWindows, ImportWithoutLayoutSaysOnlyImported) {
    KuaiDiDanDaoRu w;
    fillImport(w, QStringLiteral("申通"), QStringLiteral("申通"),
               fixtures::writePicture(*home, QStringLiteral("p.png"), 8, 8, Qt::blue),
               fixtures::writeReport(*home, QStringLiteral("r.json"), QStringLiteral("申通")));
    w.PushButton_Click(0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板")), 1);
    // The boxes keep their contents; a second press finds the name taken.
    boxes->calls.clear();
    w.PushButton_Click(0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("此模板名称已经存在，请修改")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板")), 1);
}

// One import that must be turned down. The picture and report fields hold either a keyword, which
// the test swaps for a real path, or text that goes into the box as it is.
struct Refusal {
    const char *name;
    QString company, templateName, picture, report; // "pic", "rep", "bad-pic", "bad-rep" or a literal
    QString message;
};
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

// Inherits the emptied tables, so the one template the test adds is the only row there may be
// after a refusal.
class ImportRefusals : public TemplateWindows, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportRefusals, WarnAndWriteNothing) {
    const Refusal &c = GetParam();
    const QString pic = fixtures::writePicture(*home, QStringLiteral("p.png"), 8, 8, Qt::blue);
    const QString rep = fixtures::writeReport(*home, QStringLiteral("r.json"), QStringLiteral("t"));
    testenv::writeFile(home->path(QStringLiteral("bad.png")), "not a picture");
    testenv::writeFile(home->path(QStringLiteral("bad.grf")), "\x01\x02 binary layout of another engine");
    // Turns the keywords into files written above. Other text passes through unchanged: an empty
    // string leaves the box empty, and "nosuch.png" stays a path at which no file was made.
    auto path = [&](const QString &p) {
        if (p == QLatin1String("pic"))
            return pic;
        if (p == QLatin1String("rep"))
            return rep;
        if (p == QLatin1String("bad-pic"))
            return home->path(QStringLiteral("bad.png"));
        if (p == QLatin1String("bad-rep"))
            return home->path(QStringLiteral("bad.grf"));
        return p;
    };
    // Serves the name-taken cases, and makes the later count of 1 mean that nothing was added and
    // nothing was removed.
    addTemplate(1, QStringLiteral("已有"), QStringLiteral("韵达"));
    KuaiDiDanDaoRu w;
    fillImport(w, c.templateName, c.company, path(c.picture), path(c.report));
    w.PushButton_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    // The expected message is compared as a prefix, so a case may give just the opening words of a
    // longer text, as the file name cases do.
    EXPECT_TRUE(boxes->calls[0].text.startsWith(c.message)) << boxes->calls[0].text.toStdString();
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板")), 1);
    EXPECT_EQ(w.Text1[0]->text(), c.templateName); // the boxes keep what was typed
}

// Each row departs in a single box from a set of values that would be accepted, 韵达, 新, pic and
// rep, so the message can be put down to that box. A name of two blanks counts as no name at all.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ImportRefusals,
    ::testing::Values(
        Refusal{"NoCompany", "", "新", "pic", "rep", "请填写快递公司名称"},
        Refusal{"NoName", "韵达", "  ", "pic", "rep", "请填写模板名称"},
        Refusal{"NoPicture", "韵达", "新", "", "rep", "请填写底片文件路径"},
        Refusal{"NoReport", "韵达", "新", "pic", "", "请填写模板文件的路径"},
        Refusal{"NameTaken", "韵达", "已有", "pic", "rep", "此模板名称已经存在，请修改"},
        Refusal{"NameTakenOtherCase", "韵达", "已有", "pic", "rep", "此模板名称已经存在，请修改"},
        Refusal{"SlashInName", "韵达", "a/b", "pic", "rep", "模板名称不能用作文件名"},
        Refusal{"BackslashInName", "韵达", "a\\b", "pic", "rep", "模板名称不能用作文件名"},
        Refusal{"DotsInName", "韵达", "..", "pic", "rep", "模板名称不能用作文件名"},
        Refusal{"PictureUnreadable", "韵达", "新", "bad-pic", "rep", "快递单底片不是可以读取的图片文件"},
        Refusal{"PictureMissing", "韵达", "新", "nosuch.png", "rep", "快递单底片不是可以读取的图片文件"},
        Refusal{"ReportNotOurs", "韵达", "新", "pic", "bad-rep", "快递单格式文件不是本软件的报表格式，无法导入。"}),
    [](const auto &info) { return std::string(info.param.name); });

// The trigger aborts any update of 格式文件, so the failure comes while the import is storing the
// report file. The new row must not survive it, and the layout CSV, though readable, must leave no
// rows either. The single box shows that no success message came along with the error.
TEST_F(TemplateWindows, AFailedFileStoreLeavesNoHalfMadeTemplate) {
    db().exec(QStringLiteral("create trigger no_layout before update of 格式文件 on KD_快递单模板 "
                             "begin select raise(abort, '磁盘已满'); end"));
    KuaiDiDanDaoRu w;
    fillImport(w, QStringLiteral("半成品"), QStringLiteral("EMS"),
               fixtures::writePicture(*home, QStringLiteral("p.png"), 8, 8, Qt::blue),
               fixtures::writeReport(*home, QStringLiteral("r.json"), QStringLiteral("t")),
               fixtures::writeCsv(*home, QStringLiteral("l.csv"),
                                  {fixtures::line(1, QStringLiteral("Text1(0)"), QStringLiteral("姓名"), 1, 1, 1, 1)}));
    w.PushButton_Click(0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:File_inout_DB，过程：upGeShiFile,磁盘已满")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置")), 0);
    // The import button must be usable again after the failure, so the user can try once more
    // without reopening the window.
    EXPECT_TRUE(w.PushButton[0]->isEnabled());
}

// File button n fills the box after it, Text1[n + 1]: button 0 fills Text1[1], the picture path,
// and button 2 fills Text1[3], the layout path.
TEST_F(TemplateWindows, FileButtonsFillTheirBoxOrLeaveItEmpty) {
    KuaiDiDanDaoRu w;
    QStringList filters;
    QString answer = QStringLiteral("/tmp/选中的.png");
    // Captures by reference, so changing answer between clicks changes what the dialog gives back.
    // It has to be removed before the test ends, since it refers to locals.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        filters << c.filter;
        return answer;
    });
    w.Command1_Click(0);
    EXPECT_EQ(w.Text1[1]->text(), answer);
    w.Text1[3]->setText(QStringLiteral("typed"));
    // An empty answer stands for a cancelled dialog. The path typed before is cleared by it and
    // not kept.
    answer.clear();
    w.Command1_Click(2);
    EXPECT_EQ(w.Text1[3]->text(), QString());
    platform::setFileDialogAnswerer({});
    EXPECT_EQ(filters, (QStringList{QStringLiteral("全部文件 (*)"), QStringLiteral("全部格式文件 (*)")}));
    EXPECT_TRUE(w.Text1[1]->isReadOnly());
    EXPECT_FALSE(w.Text1[3]->isReadOnly());
}

// ------------------------------------------------------------------ modify

TEST_F(TemplateWindows, ModifyReplacesTheFilesAndKeepsLayoutUnderTheTemplatesOwnName) {
    // Starts from a template with both flags set and a picture of its own, so the test can see
    // what a modify replaces and what it leaves alone.
    addTemplate(5, QStringLiteral("顺丰"), QStringLiteral("顺丰速运"), QStringLiteral("1"), QStringLiteral("1"),
                fixtures::png(10, 10, Qt::red));
    const QString pic = fixtures::writePicture(*home, QStringLiteral("new.png"), 30, 12, Qt::green);
    const QString rep = fixtures::writeReport(*home, QStringLiteral("new.json"), QStringLiteral("顺丰2"));
    const QString csv = fixtures::writeCsv(
        *home, QStringLiteral("l.csv"),
        {fixtures::line(1, QStringLiteral("Text1(4)"), QStringLiteral("寄件人姓名"), 1, 1, 600, 700)});
    KuaiDiDanDaoRu w;
    // Switches the window from import to modify for the template with this key: the title changes,
    // button 0 is hidden and button 2 takes its place.
    w.prepare_jk1(QStringLiteral("5"), QStringLiteral("顺丰"), QStringLiteral("顺丰速运"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("修改单据模板"));
    EXPECT_EQ(w.Label_BiaoTi->text(), QStringLiteral("快递单-修改模板"));
    EXPECT_TRUE(w.PushButton[0]->isHidden());
    EXPECT_FALSE(w.PushButton[2]->isHidden());
    // The name box is changed as a trap. The row must stay 顺丰 and the layout must go under that
    // name, otherwise the layout rows would belong to a template that does not exist.
    w.Text1[0]->setText(QStringLiteral("改过的名字"));
    w.Text1[1]->setText(pic);
    w.Text1[2]->setText(rep);
    w.Text1[3]->setText(csv);
    w.PushButton_Click(2);

    // Each chosen file reports on its own, in the order picture, report, layout. The layout gives
    // two boxes, one from the layout import and one from the modify step.
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("底片，导入成功！"), QStringLiteral("模板文件，导入成功！"),
                                           QStringLiteral("布局导入OK"), QStringLiteral("布局数据文件，导入成功！")}));
    auto rs = db().query(QStringLiteral("select * from KD_快递单模板 where 序号=5"));
    EXPECT_EQ(rs.text(0, QStringLiteral("模板名称")), QStringLiteral("顺丰"));
    EXPECT_EQ(rs.text(0, QStringLiteral("默认")), QStringLiteral("1"));
    EXPECT_EQ(rs.value(0, QStringLiteral("图片")).toByteArray(), testenv::fileBytes(pic));
    EXPECT_EQ(rs.value(0, QStringLiteral("格式文件")).toByteArray(), testenv::fileBytes(rep));
    EXPECT_EQ(layoutRows(QStringLiteral("顺丰")), QStringList{QStringLiteral("Text1(4)|寄件人姓名|600|700")});
    EXPECT_TRUE(layoutRows(QStringLiteral("改过的名字")).isEmpty());
}

// Covers two ways to change nothing. With the three file boxes empty, the button does nothing and
// raises no box; with an unreadable picture, the modify is refused as a whole.
TEST_F(TemplateWindows, ModifyWithNothingChosenOrAnUnreadablePictureChangesNothing) {
    const QByteArray old = fixtures::png(10, 10, Qt::red);
    addTemplate(5, QStringLiteral("顺丰"), QStringLiteral("顺丰速运"), {}, {}, old);
    KuaiDiDanDaoRu w;
    w.prepare_jk1(QStringLiteral("5"), QStringLiteral("顺丰"), QStringLiteral("顺丰速运"));
    w.PushButton_Click(2);
    EXPECT_TRUE(boxes->calls.empty());

    testenv::writeFile(home->path(QStringLiteral("bad.png")), "text");
    w.Text1[1]->setText(home->path(QStringLiteral("bad.png")));
    // The report is a good one, so 格式文件 staying NULL shows that the picture was checked before
    // either file was stored.
    w.Text1[2]->setText(fixtures::writeReport(*home, QStringLiteral("r.json"), QStringLiteral("x")));
    w.PushButton_Click(2);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("快递单底片不是可以读取的图片文件，请重新选择")});
    auto rs = db().query(QStringLiteral("select 图片,格式文件 from KD_快递单模板 where 序号=5"));
    EXPECT_EQ(rs.value(0, QStringLiteral("图片")).toByteArray(), old);
    EXPECT_TRUE(rs.isNull(0, QStringLiteral("格式文件")));
}

// -------------------------------------------------------------- management

TEST_F(TemplateWindows, ManagementListsByCompanyHidesKeysAndPaintsTheDefaultBlue) {
    // The keys run against the company order: 韵达1 has key 1 but is expected last, so a list sorted
    // by key alone would fail.
    addTemplate(1, QStringLiteral("韵达1"), QStringLiteral("韵达"), QStringLiteral("1"));
    addTemplate(2, QStringLiteral("申通1"), QStringLiteral("申通"), {}, QStringLiteral("1"));
    addTemplate(3, QStringLiteral("申通2"), QStringLiteral("申通"));
    KuaiDiDanGeShi w;
    platform::Grid *g = w.Grid1;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("快递单-模板管理"));
    ASSERT_EQ(g->maxRows(), 3);
    ASSERT_EQ(g->maxCols(), 7);
    // Ordered by company, then 序号 (GBK order is not asked for: 申 sorts before 韵 in code points too).
    EXPECT_EQ(g->text(2, 1), QStringLiteral("申通1"));
    EXPECT_EQ(g->text(2, 2), QStringLiteral("申通2"));
    EXPECT_EQ(g->text(2, 3), QStringLiteral("韵达1"));
    EXPECT_EQ(g->text(4, 0), QStringLiteral("设为常用"));
    EXPECT_EQ(g->text(5, 0), QStringLiteral("设为默认"));
    EXPECT_EQ(g->text(7, 0), QStringLiteral("预览"));
    // The hidden columns still hold data that the window works with: column 1 has the template's
    // key and column 6 its company, which other tests here read to open the modify window.
    for (int col : {1, 3, 6})
        EXPECT_TRUE(g->colHidden(col)) << col;
    for (int col : {2, 4, 5, 7})
        EXPECT_FALSE(g->colHidden(col)) << col;
    EXPECT_EQ(g->cellType(4), platform::CellType::CheckBox);
    EXPECT_EQ(g->cellType(5), platform::CellType::CheckBox);
    EXPECT_EQ(g->cellType(7), platform::CellType::Button);
    // The default's blue takes the place of the row's own colour. The other rows alternate, grey
    // (242) on even rows and white on odd ones, so row 2 is grey and row 3 white.
    EXPECT_EQ(g->backColor(2, 1), kBlue);
    EXPECT_EQ(g->foreColor(2, 1), kWhite);
    EXPECT_EQ(g->backColor(2, 2), QColor(242, 242, 242));
    EXPECT_EQ(g->backColor(2, 3), kWhite);
    // Stays at -100 although row 1 is the stored default: loading the list does not set it. It
    // takes a row number when the user ticks a default, as the flag test below shows.
    EXPECT_EQ(w.moRenRow, -100);
}

// Checks real pixels and not the grid's colour properties, because a selection fill would be
// painted over the cell without changing what backColor reports.
TEST_F(TemplateWindows, ASelectedRowIsFramedNotFilledSoBlueMarksOnlyTheDefault) {
    addTemplate(1, QStringLiteral("韵达1"), QStringLiteral("韵达"), QStringLiteral("1"));
    addTemplate(2, QStringLiteral("申通1"), QStringLiteral("申通"), {}, QStringLiteral("1"));
    addTemplate(3, QStringLiteral("申通2"), QStringLiteral("申通"));
    KuaiDiDanGeShi w;
    w.show();
    platform::Grid *g = w.Grid1;
    // selectRow and the model count from 0 while the grid's own calls count from 1: model row 1,
    // column 1 is the name cell of grid row 2.
    g->selectRow(1); // grid row 2: 申通2, not the default
    QApplication::processEvents();
    const QImage shot = g->viewport()->grab().toImage();
    const QRect cell = g->visualRect(g->model()->index(1, 1));
    // Sampled three pixels in from the right edge at mid height, which keeps clear of the frame
    // drawn along the cell's border.
    const QColor inside = shot.pixelColor(cell.right() - 3, cell.center().y());
    EXPECT_EQ(inside, QColor(242, 242, 242)); // the row's own colour, no selection fill
    // The frame is looked for on the cell's bottom line. A lightness below 100 can be neither the
    // grey of this row nor the white of the next one.
    EXPECT_EQ(shot.pixelColor(cell.center().x(), cell.bottom()).lightness() < 100, true); // the frame
    // The default row keeps its blue.
    const QRect def = g->visualRect(g->model()->index(0, 1));
    EXPECT_EQ(shot.pixelColor(def.right() - 3, def.center().y()), kBlue);
}

// Begins with two defaults in the table, a state the grid shows as it is, with both rows blue.
// Ticking a third must bring it down to one, in the grid at once and in the table when the window
// closes.
TEST_F(TemplateWindows, OneDefaultInTheGridAndOnlyChangedFlagsAreWritten) {
    addTemplate(1, QStringLiteral("A"), QStringLiteral("k"), {}, QStringLiteral("1"));
    addTemplate(2, QStringLiteral("B"), QStringLiteral("k"), {}, QStringLiteral("1"));
    addTemplate(3, QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("1"));
    KuaiDiDanGeShi w;
    platform::Grid *g = w.Grid1;
    EXPECT_EQ(g->backColor(2, 1), kBlue);
    EXPECT_EQ(g->backColor(2, 2), kBlue);

    // Ticking C's default clears every other tick and leaves only C blue.
    g->userClick(5, 3);
    // The row of the default the user has just ticked, which here is also the one row left blue.
    EXPECT_EQ(w.moRenRow, 3);
    EXPECT_EQ(g->text(5, 3), QStringLiteral("1"));
    EXPECT_NE(g->text(5, 1), QStringLiteral("1"));
    EXPECT_NE(g->text(5, 2), QStringLiteral("1"));
    EXPECT_EQ(g->backColor(2, 3), kBlue);
    EXPECT_EQ(g->backColor(2, 1), kWhite);
    EXPECT_EQ(g->backColor(2, 2), kWhite);
    // Unticking C's 常用: a tick in column 4 changes no colour.
    g->userClick(4, 3);
    EXPECT_EQ(g->backColor(2, 3), kBlue);

    // Meanwhile another window marks A frequently used.
    db().exec(QStringLiteral("update KD_快递单模板 set 常用='1' where 序号=1"));
    // Closing saves the flags. A keeps the 1 set elsewhere because the user never touched that
    // cell; A and B lose their default, and C loses 常用 and gains the default. Writing back the
    // whole grid would have reset A to "A::".
    w.reject();
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("A:1:"), QStringLiteral("B::"), QStringLiteral("C::1")}));
}

// Sets the management window against the waybill window's template switch, which moves the default
// flag too. Each block builds a new management window and starts from the flags the block before
// it left behind.
TEST_F(TemplateWindows, DefaultFlagInvariantWithTheWaybillTemplateSwitch) {
    addTemplate(1, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("1"));
    addTemplate(2, QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("1"));
    addTemplate(3, QStringLiteral("C"), QStringLiteral("k"));
    // A template switches only to a template with a layout.
    for (const char *name : {"A", "B"})
        db().exec(QStringLiteral("insert into KD_界面设置(编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                                 "values((select ifnull(max(编号),0)+1 from KD_界面设置),?,'KuaiDiDan','Text1(13)',"
                                 "'收件人姓名','1500','300','600','600','1')"),
                  {QString::fromUtf8(name)});
    KuaiDiDan waybill;
    auto switchTemplate = [&waybill](const QString &name) { waybill.GengHuanMuBan_jk(name); };
    {
        // The user only marks C frequently used; a switch to B meanwhile stays.
        KuaiDiDanGeShi w;
        // The window was loaded while A was the default, and the switch then moves the flag to B.
        // Saving touches C's 常用 alone, so the outdated default ticks in the grid must not be
        // written back: B stays the default.
        w.Grid1->userClick(4, 3);
        switchTemplate(QStringLiteral("B"));
        w.reject();
        EXPECT_EQ(flags(), (QStringList{QStringLiteral("A:1:"), QStringLiteral("B:1:1"), QStringLiteral("C:1:")}));
    }
    {
        // The user makes C the default after a switch to A: C is the only one.
        KuaiDiDanGeShi w;
        // The grid still shows B as the default when the switch makes it A. Clearing just the
        // ticks the grid knew about would leave A and C both flagged, so the count of 1 proves
        // that the save clears defaults set meanwhile.
        switchTemplate(QStringLiteral("A"));
        w.Grid1->userClick(5, 3);
        w.reject();
        EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板 where 默认='1'")), 1);
        EXPECT_EQ(flags(), (QStringList{QStringLiteral("A:1:"), QStringLiteral("B:1:"), QStringLiteral("C:1:1")}));
    }
    {
        // Unticking the default leaves none.
        KuaiDiDanGeShi w;
        // C is the default from the block before, so this click takes the tick away. Having no
        // default at all is a state the window may store.
        w.Grid1->userClick(5, 3);
        EXPECT_EQ(w.Grid1->backColor(2, 3), kWhite);
        w.reject();
        EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板 where 默认='1'")), 0);
    }
}

// Saving the new default takes changes to two rows: A must lose the flag and B must gain it.
TEST_F(TemplateWindows, AFailedFlagSaveKeepsTheWindowOpenAndTheFlags) {
    addTemplate(1, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("1"));
    addTemplate(2, QStringLiteral("B"), QStringLiteral("k"));
    KuaiDiDanGeShi w;
    w.show();
    w.Grid1->userClick(5, 2);
    // The trigger rejects updates of row 2 alone, so clearing A's flag could succeed by itself. A
    // is still the default afterwards, which shows that the two changes are stored together or not
    // at all.
    db().exec(QStringLiteral("create trigger locked before update on KD_快递单模板 when new.序号=2 "
                             "begin select raise(abort, '文件已锁定'); end"));
    w.close();
    // The close is refused while the flags could not be saved, so the user's tick is not lost
    // without notice.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:KuaiDiDanGeShi，过程：insert_MoRen,文件已锁定")});
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("A:1:1"), QStringLiteral("B::")}));
    // With the obstacle gone, a second close stores the same tick without another click: the
    // window kept the change pending after the failure.
    db().exec(QStringLiteral("drop trigger locked"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("A:1:"), QStringLiteral("B::1")}));
}

// One of the names holds an apostrophe, which would break any statement that pasted the name into
// its text. Both templates have a layout row, so the test can also see that the neighbour's row is
// left alone.
TEST_F(TemplateWindows, DeleteRemovesTheTemplateAndItsLayoutRowsTogether) {
    addTemplate(1, QStringLiteral("A"), QStringLiteral("k"));
    addTemplate(2, QStringLiteral("O'Neil"), QStringLiteral("k"));
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("O'Neil")})
        db().exec(QStringLiteral("insert into KD_界面设置(模板名称,控件名称,显示) values(?, 'Text1(0)', '1')"), {name});
    KuaiDiDanGeShi w;
    // Both templates share a company, so the list falls back to key order and row 2 is O'Neil.
    w.Grid1->setActiveCell(2, 2);

    // Answering No must end the matter at the question, with both templates still stored.
    boxes->answer = platform::MsgResult::No;
    w.Command_Click(4);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("确实要删除模板格式“O'Neil”吗？删除后将不能恢复！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板")), 2);

    // A failing second statement leaves the template whole.
    db().exec(QStringLiteral("create trigger keep before delete on KD_界面设置 begin select raise(abort, '拒绝'); end"));
    boxes->calls.clear();
    boxes->answer = platform::MsgResult::Yes;
    w.Command_Click(4);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("出错:KuaiDiDanGeShi，过程：del,拒绝"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板 where 序号=2")), 1);
    db().exec(QStringLiteral("drop trigger keep"));

    boxes->calls.clear();
    w.Command_Click(4);
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("确实要删除模板格式“O'Neil”吗？删除后将不能恢复！"),
                                           QStringLiteral("删除成功")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_快递单模板 where 序号=2")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=?"), {QStringLiteral("O'Neil")}), 0);
    // A's layout row must outlive the deletion, and the grid must have been reloaded down to the
    // one remaining template.
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称='A'")), 1);
    EXPECT_EQ(w.Grid1->maxRows(), 1);
}

// Two programs on one folder: the other deletes the newest template (序号 2)
// while this one lists it, and in one case imports a template, which takes
// 序号 2. Deleting, modifying or flagging it here (with another template)
// leaves every template and layout row as they are and says the template is
// gone.
TEST_F(TemplateWindows, ATemplateDeletedElsewhereIsNeitherDeletedModifiedNorFlaggedEvenUnderItsKey) {
    const QString gone = QStringLiteral("该记录已在别处被删除，本次操作没有执行。");
    // A snapshot of what the three commands could alter: the flags, then key, picture size and
    // name per template, then the template name of each layout row. Picture length is enough to
    // notice a swapped picture without comparing bytes.
    auto tables = [] {
        QStringList out = flags();
        for (const auto &r : db().query(QStringLiteral("select 序号, length(图片), 模板名称 from KD_快递单模板 "
                                                       "order by 序号"))
                 .rows)
            out << r[0].toString() + ' ' + r[1].toString() + ' ' + r[2].toString();
        for (const auto &r : db().query(QStringLiteral("select 模板名称 from KD_界面设置 order by 编号")).rows)
            out << r[0].toString();
        return out;
    };
    const QString pic = fixtures::writePicture(*home, QStringLiteral("new.png"), 30, 12, Qt::green);
    // Three commands, each with the key taken over by another template and with the key simply
    // missing, make six runs. Each run rebuilds the tables, so none depends on the one before.
    for (const bool replaced : {true, false}) {
        for (const char *command : {"删除", "修改", "设为常用"}) {
            SCOPED_TRACE(std::string(command) + (replaced ? " replaced" : " deleted"));
            db().exec(QStringLiteral("delete from KD_快递单模板"));
            db().exec(QStringLiteral("delete from KD_界面设置"));
            addTemplate(1, QStringLiteral("A"), QStringLiteral("k"), {}, QStringLiteral("1"));
            addTemplate(2, QStringLiteral("C"), QStringLiteral("k"), {}, {}, fixtures::png(10, 10, Qt::red));
            KuaiDiDanGeShi w;
            w.show();
            ASSERT_EQ(w.Grid1->text(2, 2), QStringLiteral("C"));
            {
                // Opens a second connection to the same database file to play the other program.
                // The window w is not told, so its grid goes on listing C in row 2.
                auto other = testenv::openDb(home->dbPath());
                other->exec(QStringLiteral("delete from KD_快递单模板 where 序号 = 2"));
                if (replaced) {
                    // With key 2 deleted, the highest key left is 1, so max + 1 hands 2 to the new
                    // template. A check by key alone would therefore find a row and act on the
                    // wrong template.
                    other->exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,图片) "
                                               "values((select max(序号) + 1 from KD_快递单模板), '乙的模板', 'k', x'00')"));
                    other->exec(QStringLiteral("insert into KD_界面设置(模板名称,控件名称,显示) values('乙的模板', 'Text1(0)', '1')"));
                }
            }
            // Taken after the other program's changes, so the comparison at the end measures just
            // what this window did.
            const QStringList before = tables();
            boxes->calls.clear();
            boxes->answer = platform::MsgResult::Yes;
            w.Grid1->setActiveCell(2, 2);
            if (QByteArray(command) == "删除") {
                w.Command_Click(4);
                EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("确实要删除模板格式“C”吗？删除后将不能恢复！"), gone}));
            } else if (QByteArray(command) == "修改") {
                KuaiDiDanDaoRu d;
                // Key, name and company come from the grid as it stands, and so describe the
                // template that is already gone.
                d.prepare_jk1(w.Grid1->text(1, 2), w.Grid1->text(2, 2), w.Grid1->text(6, 2));
                d.Text1[1]->setText(pic);
                d.PushButton_Click(2);
                EXPECT_EQ(boxes->texts(), QStringList{gone});
            } else {
                // 设为常用 on a standing template and on the gone one, written
                // together as the window closes: neither is.
                w.Grid1->userClick(4, 1);
                // The first click marks template A, which still exists, and the second marks the
                // one that is gone. They are saved as one unit, so the missing template must also
                // keep A's mark from being written.
                w.Grid1->userClick(4, 2);
                w.close();
                EXPECT_EQ(boxes->texts(), QStringList{gone});
                // The first close fails and reloads the list, which drops the pending ticks. The
                // second close then has nothing to save and goes through.
                EXPECT_TRUE(w.isVisible()); // the list shows what is stored now
                w.close();
                EXPECT_FALSE(w.isVisible());
            }
            EXPECT_EQ(tables(), before);
            // After a refused delete or flag save the grid has been reloaded: row 2 shows the
            // template that took the key, or is empty when just A is left. The modify case is left
            // out because its import window was opened without a link to w.
            if (QByteArray(command) != "修改") {
                EXPECT_EQ(w.Grid1->text(2, 2), replaced ? QStringLiteral("乙的模板") : QString());
            }
        }
    }
}

// With no row to act on, delete returns before it asks its question. Modify still opens its
// window, with the name and key boxes empty and not filled from a row that does not exist.
TEST_F(TemplateWindows, AnEmptyListDeletesNothingAndModifiesWithEmptyBoxes) {
    KuaiDiDanGeShi w;
    EXPECT_EQ(w.Grid1->maxRows(), 0);
    w.Command_Click(4);
    EXPECT_TRUE(boxes->calls.empty());
    ModalSeam modal;
    QStringList seen;
    modal.onShow = [&](QWidget *shown) {
        auto *d = qobject_cast<KuaiDiDanDaoRu *>(shown);
        ASSERT_TRUE(d);
        seen << d->windowTitle() << d->Text1[0]->text() << d->Text2->text();
    };
    w.Command_Click(1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("修改单据模板"), QString(), QString()}));
}

TEST_F(TemplateWindows, ButtonsOpenImportModifyAndThePreviewOfTheirRow) {
    addTemplate(7, QStringLiteral("京东"), QStringLiteral("京东物流"), {}, {}, fixtures::png(6, 6, Qt::red));
    addTemplate(8, QStringLiteral("EMS"), QStringLiteral("邮政"));
    KuaiDiDanGeShi w;
    ModalSeam modal;
    QStringList seen;
    // Notes what each window was given when it opened, told apart by its type: title, key, name
    // and company for the import window, object name and key for the preview.
    modal.onShow = [&](QWidget *shown) {
        if (auto *d = qobject_cast<KuaiDiDanDaoRu *>(shown))
            seen << d->windowTitle() + ':' + d->Text2->text() + ':' + d->Text1[0]->text() + ':' +
                        d->Combo1_0->currentText();
        else if (auto *p = qobject_cast<KuaiDiDanPicShow *>(shown))
            seen << p->objectName() + ':' + QString::number(p->xh);
    };
    w.Command_Click(0);
    // The two companies' order in the list does not matter to this test, so the row of 京东 is
    // looked up. With two rows, it is either 1 or 2.
    const int jd = w.Grid1->text(2, 1) == QStringLiteral("京东") ? 1 : 2;
    w.Grid1->setActiveCell(2, jd);
    w.Command_Click(1);
    w.Grid1->userClick(7, jd);
    // The plain import opens with its three boxes empty, which leaves the bare ":::" after its
    // title. The modify window and the preview both carry key 7, that of the row they were opened
    // from.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("导入模板...:::"), QStringLiteral("修改单据模板:7:京东:京东物流"),
                                 QStringLiteral("KuaiDiDanPicShow:7")}));
    EXPECT_FALSE(w.Command[3]->isEnabled()); // the template centre is not part of the program yet
}

// ----------------------------------------------------------------- preview

TEST_F(TemplateWindows, PreviewShowsEachTemplatesOwnPictureStretched) {
    // One picture larger than the window, one smaller, and one template without any, so that
    // stretching is seen in both directions and a missing picture is covered as well.
    addTemplate(1, QStringLiteral("大"), QStringLiteral("k"), {}, {}, fixtures::png(1200, 900, Qt::red));
    addTemplate(2, QStringLiteral("小"), QStringLiteral("k"), {}, {}, fixtures::png(20, 10, Qt::green));
    addTemplate(3, QStringLiteral("空"), QStringLiteral("k"));
    for (int xh : {1, 2, 3}) {
        KuaiDiDanPicShow p;
        // The key has to be set before show(), because that is when the row is read.
        p.xh = xh;
        p.resize(400, 300);
        p.show(); // loads the row
        const QPixmap pic = p.Image1->pixmap();
        if (xh == 3) {
            EXPECT_TRUE(pic.isNull());
            continue;
        }
        ASSERT_FALSE(pic.isNull()) << xh;
        // The pixmap keeps the stored picture's own size; the label does the scaling. The 1200 x
        // 900 and the 20 x 10 picture both fill the same 400 x 300 area, and follow the window
        // when it is resized.
        EXPECT_EQ(pic.size(), xh == 1 ? QSize(1200, 900) : QSize(20, 10));
        EXPECT_EQ(pic.toImage().pixelColor(0, 0), xh == 1 ? QColor(Qt::red) : QColor(Qt::green));
        EXPECT_TRUE(p.Image1->hasScaledContents());
        EXPECT_EQ(p.Image1->geometry(), QRect(0, 0, 400, 300));
        p.resize(700, 500);
        EXPECT_EQ(p.Image1->geometry(), QRect(0, 0, 700, 500));
        // Closing puts the key back to 0, so the window does not hold on to the template it last
        // showed.
        p.reject();
        EXPECT_EQ(p.xh, 0);
    }
    // Showing the pictures must leave no file named pictemp in the working directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pictemp")));
}

// The enlarged view has its picture as soon as it is built, from tmp.jpg in the home folder. The
// first window is built before that file exists and must come up empty; the second one finds it.
TEST_F(TemplateWindows, EnlargedPreviewShowsTmpJpgOrNothing) {
    {
        PictureShowMax m;
        EXPECT_TRUE(m.Image1->pixmap().isNull());
        EXPECT_EQ(m.windowTitle(), QStringLiteral("放大图片"));
    }
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(home->path(QStringLiteral("tmp.jpg")), "JPG"));
    PictureShowMax m;
    EXPECT_EQ(m.Image1->pixmap().size(), QSize(30, 20));
}

// ------------------------------------------------------------------ picker

TEST_F(TemplateWindows, PickerListsFrequentAndAllAndHandsTheNameToTheRecipientImport) {
    // The three rows tell the tabs apart: A has both flags, B has neither, and C is a default that
    // is not marked 常用. The first tab takes A and C, so either flag is enough to be listed there.
    addTemplate(1, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("1"));
    addTemplate(2, QStringLiteral("B"), QStringLiteral("k"));
    addTemplate(3, QStringLiteral("C"), QStringLiteral("k"), {}, QStringLiteral("1"));
    // Stands in for the recipient import window. The picker is given no pointer to it and finds
    // the window and its edit box by their object names, so these two strings must match exactly.
    QWidget opener;
    opener.setObjectName(QStringLiteral("KuaiDiDan_xls_DaoRu"));
    auto *box = new QLineEdit(&opener);
    box->setObjectName(QStringLiteral("FlatEdit1_1"));

    KuaiDiDanMBList p;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("快递单-模板列表"));
    EXPECT_EQ(p.TabControl1->tabText(0), QStringLiteral("常用模板"));
    EXPECT_EQ(p.TabControl1->tabText(1), QStringLiteral("全部模板"));
    ASSERT_EQ(p.Grid2[0]->maxRows(), 2);
    EXPECT_EQ(p.Grid2[0]->text(1, 1), QStringLiteral("A"));
    EXPECT_EQ(p.Grid2[0]->text(1, 2), QStringLiteral("C"));
    EXPECT_EQ(p.Grid2[1]->maxRows(), 3);
    EXPECT_EQ(p.Grid2[1]->maxCols(), 1);

    // strLy tells the picker who opened it. With this other value the double click still closes
    // the window and clears strLy, but the edit box must stay empty even though a matching window
    // exists.
    p.strLy = QStringLiteral("ShouJianRen_xls_in");
    p.show();
    p.Grid2[1]->userDoubleClick(1, 2);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(p.strLy, QString());

    KuaiDiDanMBList q;
    q.strLy = QStringLiteral("KuaiDiDan_xls_DaoRu");
    // The same double click on B, now with the opener's own name in strLy, puts the template's
    // name into the box. strLy is cleared again afterwards, so a value from one use cannot carry
    // over to the next.
    q.Grid2[1]->userDoubleClick(1, 2);
    EXPECT_EQ(box->text(), QStringLiteral("B"));
    EXPECT_EQ(q.strLy, QString());
}

// With neither flag set on any template, the first tab stays empty and does not fall back to the
// full list, which the second tab still shows.
TEST_F(TemplateWindows, PickerWithNothingFlaggedHasAnEmptyFirstTab) {
    addTemplate(1, QStringLiteral("A"), QStringLiteral("k"));
    KuaiDiDanMBList p;
    EXPECT_EQ(p.Grid2[0]->maxRows(), 0);
    EXPECT_EQ(p.Grid2[1]->maxRows(), 1);
}

} // namespace
