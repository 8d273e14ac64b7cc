// A template's name becomes the name of its layout file in the template
// folder: every way from a name to a file (import, template centre, printing,
// designer) refuses the same names and accepts the same names.
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "templates/kddmubanzhongxin.h"
#include "templates/kuaididandaoru.h"
#include "templates/shejigeshi.h"
#include "templates/templatestore.h"
#include "tests/templates/fixtures.h"
#include "waybill/printing.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>

namespace {

platform::Database &db() { return MainModule::db(); }

struct NameCase {
    const char *label;
    QString name;
};
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

// 85 characters of three bytes each: the longest file name there is.
const QString kLongest = QString(85, QChar(0x987A));

// Every file below the program folder, to see that nothing was written.
QStringList files(const QString &root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // The database's emptied rollback journal comes and goes with its commits.
        if (!f.endsWith(QLatin1String("-journal")))
            out << f;
    }
    out.sort();
    return out;
}

class TemplateNames : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        picture = fixtures::writePicture(*home, QStringLiteral("p.png"), 8, 8, Qt::blue);
        report = fixtures::writeReport(*home, QStringLiteral("r.json"), QStringLiteral("t"));
    }
    // A stored template of that name with a layout, as if renamed in the store.
    void store(const QString &name) {
        db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,格式文件) values (900,?,'公司',?)"),
                  {name, QByteArray("{\"layout\":1}")});
    }
    int rows(const QString &name) {
        return db().scalar(QStringLiteral("select count(*) from KD_快递单模板 where 模板名称=?"), {name}).toInt();
    }
    // The import window with a readable picture and report layout.
    QStringList import(const QString &name) {
        KuaiDiDanDaoRu w;
        w.Text1[0]->setText(name);
        w.Combo1_0->setEditText(QStringLiteral("韵达"));
        w.Text1[1]->setText(picture);
        w.Text1[2]->setText(report);
        boxes->calls.clear();
        w.PushButton_Click(0);
        return boxes->texts();
    }
    // The centre's install on a listed row of that name: its boxes, and the
    // downloads it started (answered as failed).
    QStringList centre(const QString &name, int *downloads) {
        *downloads = 0;
        platform::setModalAnswerer([downloads](QWidget *w) {
            *downloads += w->objectName() == QLatin1String("XiaZaiUP");
            return 0;
        });
        KDDMuBanZhongXin w;
        w.initGrid();
        w.Grid1->setMaxRows(1);
        w.Grid1->setText(KDDMuBanZhongXin::ColXh, 1, QStringLiteral("12"));
        w.Grid1->setText(KDDMuBanZhongXin::ColName, 1, name);
        w.Grid1->setText(KDDMuBanZhongXin::ColCompany, 1, QStringLiteral("韵达"));
        w.Grid1->setActiveCell(KDDMuBanZhongXin::ColName, 1);
        EXPECT_EQ(w.Grid1->text(KDDMuBanZhongXin::ColName, w.Grid1->activeRow()), name);
        boxes->calls.clear();
        w.PushButton1_Click(0);
        platform::setModalAnswerer({});
        return boxes->texts();
    }
    int templates() { return db().scalar(QStringLiteral("select count(*) from KD_快递单模板")).toInt(); }
    QString picture, report;
};

class UnsafeTemplateName : public TemplateNames, public ::testing::WithParamInterface<NameCase> {};

TEST_P(UnsafeTemplateName, IsRefusedByEveryPathToAFile) {
    const QString name = GetParam().name;
    EXPECT_FALSE(templatestore::safeTemplateName(name));
    EXPECT_EQ(templatestore::templateFile(name), QString());
    EXPECT_EQ(waybill_print::reportFilePath(name), QString());
    const QStringList before = files(home->path());

    // import
    const int stored = templates();
    EXPECT_EQ(import(name), QStringList{templatestore::unsafeNameText()});
    EXPECT_EQ(templates(), stored);

    // template centre: refused before anything is fetched
    int downloads = -1;
    const QStringList centreBoxes = centre(name, &downloads);
    ASSERT_EQ(centreBoxes.size(), 1);
    EXPECT_TRUE(centreBoxes[0].contains(QStringLiteral("不能用作文件名，无法下载此模板。"))) << centreBoxes[0].toStdString();
    EXPECT_EQ(downloads, 0);

    // printing (the waybill window and the batch extract through this)
    store(name);
    boxes->calls.clear();
    QString written = QStringLiteral("untouched");
    EXPECT_FALSE(waybill_print::tiquFile(QStringLiteral("KuaiDiDan"), name, &written));
    EXPECT_EQ(boxes->texts(), QStringList{templatestore::unsafeNameText()});
    EXPECT_EQ(written, QStringLiteral("untouched"));

    // designer
    SheJiGeShi d;
    d.strMbmc = name;
    EXPECT_EQ(d.reportFile(), QString());
    boxes->calls.clear();
    EXPECT_FALSE(d.save());
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("出错:SheJiGeShi，过程：cmdSave_Click,") + templatestore::unsafeNameText()});

    EXPECT_EQ(files(home->path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeTemplateName,
    ::testing::Values(NameCase{"dot", QStringLiteral(".")}, NameCase{"dot_in_blanks", QStringLiteral(" . ")},
                      NameCase{"dotdot", QStringLiteral("..")}, NameCase{"slash", QStringLiteral("a/b")},
                      NameCase{"parent_path", QStringLiteral("../db.mdb")},
                      NameCase{"backslash", QStringLiteral("a\\b")}, NameCase{"tab", QStringLiteral("顺丰\t")},
                      NameCase{"line_feed", QStringLiteral("顺\n丰")}, NameCase{"escape", QStringLiteral("顺丰\x1b")},
                      NameCase{"nul", QStringLiteral("顺丰") + QChar(0) + QStringLiteral("x")},
                      NameCase{"over_255_bytes", QStringLiteral("a") + kLongest},
                      NameCase{"far_over_255_bytes", QString(300, QLatin1Char('x'))}),
    [](const auto &info) { return std::string(info.param.label); });

class SafeTemplateName : public TemplateNames, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SafeTemplateName, IsAcceptedByEveryPathToAFile) {
    const QString name = GetParam().name;
    const QString file = MainModule::templateFolder() + name.trimmed();
    EXPECT_TRUE(templatestore::safeTemplateName(name));
    EXPECT_EQ(templatestore::templateFile(name), file);

    // the centre gets past the name to its first download
    int downloads = 0;
    EXPECT_EQ(centre(name, &downloads), QStringList());
    EXPECT_EQ(downloads, 1);

    EXPECT_EQ(import(name), (QStringList{QStringLiteral("导入成功！")}));
    EXPECT_EQ(rows(name.trimmed()), 1);

    QString written;
    boxes->calls.clear();
    ASSERT_TRUE(waybill_print::tiquFile(QStringLiteral("KuaiDiDan"), name.trimmed(), &written))
        << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(written, file);
    EXPECT_TRUE(QFileInfo(file).isFile());

    SheJiGeShi d;
    d.strMbmc = name.trimmed();
    EXPECT_EQ(d.reportFile(), file);
}

INSTANTIATE_TEST_SUITE_P(Names, SafeTemplateName,
                         ::testing::Values(NameCase{"dots_inside", QStringLiteral("a..b")},
                                           NameCase{"blanks_around", QStringLiteral("  圆通A  ")},
                                           NameCase{"exactly_255_bytes", kLongest}),
                         [](const auto &info) { return std::string(info.param.label); });

// A link standing in the folder under a template's name leads nowhere else.
TEST_F(TemplateNames, ALinkInTheFolderIsNotFollowedOut) {
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("victim"));
    testenv::writeFile(target, "keep");
    ASSERT_TRUE(QDir().mkpath(MainModule::templateFolder()));
    ASSERT_TRUE(QFile::link(target, MainModule::templateFolder() + QStringLiteral("链接")));
    store(QStringLiteral("链接"));
    EXPECT_EQ(templatestore::templateFile(QStringLiteral("链接")), QString());
    EXPECT_FALSE(waybill_print::tiquFile(QStringLiteral("KuaiDiDan"), QStringLiteral("链接"), nullptr));
    EXPECT_EQ(boxes->texts(), QStringList{templatestore::unsafeNameText()});
    EXPECT_EQ(testenv::fileBytes(target), QByteArray("keep"));
}

} // namespace
