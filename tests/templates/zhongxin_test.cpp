/*
 * Tests the template centre window KDDMuBanZhongXin from end to end: listing the templates a
 * server offers, previewing one and installing one into the database. A test HTTP server plays the
 * template site, environment variables point the window at it, message boxes are recorded in
 * boxes, and modal windows go through ModalSeam. The tests drive the window by calling its
 * handlers or clicking its grid, then check the requests received, the widgets and the database
 * rows. Form_Activate has to fill the grid before a row can be previewed or installed.
 */
#include "app/mainform.h"
#include "app/registry.h"
#include "core/mainmodule.h"
#include "core/xiazaiup.h"
#include "platform/controls/controls.h"
#include "platform/grid/grid.h"
#include "templates/kddmubanzhongxin.h"
#include "templates/kuaididanpicshow.h"
#include "tests/templates/templateserver.h"
#include "waybill/kuaididan.h"
#include "waybill/mubanmenu.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using platform::MsgIcon;
using platform::MsgResult;
using templateserver::Package;
using testhttp::Route;

namespace {

const QString kNetworkFailure = QStringLiteral("网络连接错误，无法获得最新打印格式");
const QString kHint = QStringLiteral("[点击模板名称，显示单据样式图]");
const QString kNothingFound = QStringLiteral("没找到需要的模板？");

platform::Database &db() { return MainModule::db(); }

// The download window runs for real; other modal windows are recorded and
// handed to `onShow`.
struct ModalSeam {
    std::vector<QWidget *> shown;
    // Runs inside the call that opened the window, so a test does its work on that window here.
    // Left empty, the window is recorded and passed over.
    std::function<void(QWidget *)> onShow;
    ModalSeam() {
        platform::setModalAnswerer([this](QWidget *w) {
            // Running exec() gives the download window its own event loop and hands its real
            // result back to the caller.
            if (auto *d = qobject_cast<XiaZaiUP *>(w))
                return d->exec();
            shown.push_back(w);
            if (onShow)
                onShow(w);
            // Recorded windows report 0, the value of QDialog::Rejected, without having run an
            // event loop of their own.
            return 0;
        });
    }
    // The installed lambda captures this, so it must be removed before the seam goes out of scope.
    ~ModalSeam() { platform::setModalAnswerer({}); }
};

// Cells are addressed as (column, row), both counted from 1 here because row 0 is the header. An
// empty grid gives an empty list, which compares equal to a case with no expected rows.
QStringList gridRows(const platform::Grid *g) {
    QStringList out;
    for (int r = 1; r <= g->maxRows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << g->text(c, r);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Hex digests stand in for stored files in snapshots, so a failed comparison prints 32 characters
// per file instead of raw bytes.
QString md5(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()); }

// Everything an installation may change, to compare before and after.
QStringList snapshot() {
    QStringList out;
    // The order by matters: two snapshots are compared as plain lists, so unchanged rows must come
    // back in the same sequence.
    auto rs = db().query(QStringLiteral("select 序号,模板名称,备用字段1,常用,默认,图片,格式文件 from KD_快递单模板 order by 序号"));
    for (int r = 0; r < rs.size(); ++r)
        out << QStringList{rs.text(r, QStringLiteral("序号")), rs.text(r, QStringLiteral("模板名称")),
                           rs.text(r, QStringLiteral("备用字段1")), rs.text(r, QStringLiteral("常用")),
                           rs.text(r, QStringLiteral("默认")), md5(rs.value(r, QStringLiteral("图片")).toByteArray()),
                           md5(rs.value(r, QStringLiteral("格式文件")).toByteArray())}
                   .join(QLatin1Char('|'));
    // The shipped sample's layout rows are left out: they only make failures long.
    auto ls = db().query(QStringLiteral("select * from KD_界面设置 where 模板名称<>'通用快递单(样例)' order by 编号"));
    for (const auto &row : ls.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        out << cells.join(QLatin1Char(','));
    }
    return out;
}

// Leaves out the gslist.asp requests, so a test can count downloads and previews no matter how
// often the list was fetched.
QStringList fileRequests(const testhttp::Server &s) {
    QStringList out;
    for (const QString &t : s.requestedTargets())
        if (t.startsWith(QLatin1String("file_download.asp")))
            out << t;
    return out;
}

class CentreTest : public HomeTest {
protected:
    // Points the window at the two-package server and shortens the stall limit to 0.4 seconds, so
    // tests with a reply that stops midway finish quickly. Tests may replace the root or the
    // packages afterwards.
    void SetUp() override {
        HomeTest::SetUp();
        qputenv("MOLU_TEMPLATE_ROOT", srv.root().toUtf8());
        qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "0.4");
        srv.packages = {templateserver::package(QStringLiteral("12"), QStringLiteral("圆通标准"), QStringLiteral("圆通"), Qt::red),
                        templateserver::package(QStringLiteral("13"), QStringLiteral("中通二联"), QStringLiteral("中通"), Qt::blue)};
    }
    void TearDown() override {
        qunsetenv("MOLU_TEMPLATE_ROOT");
        qunsetenv("MOLU_DOWNLOAD_STALL_SECONDS");
        // The cap is set by a single test, but it is removed here so that it cannot leak into
        // later tests in the same process, even when that test stops early.
        qunsetenv("MOLU_DOWNLOAD_CAP");
        HomeTest::TearDown();
    }
    // Lists, then installs the row of the named template.
    void install(KDDMuBanZhongXin &w, const QString &name) {
        // Fills the grid first, since the row is searched for by name in what the server listed.
        w.Form_Activate();
        for (int r = 1; r <= w.Grid1->maxRows(); ++r)
            if (w.Grid1->text(KDDMuBanZhongXin::ColName, r) == name)
                w.Grid1->setActiveCell(KDDMuBanZhongXin::ColName, r);
        // Guards against installing whatever row happened to be active when the name is not
        // listed. A fatal assertion leaves only this helper; the calling test carries on.
        ASSERT_EQ(w.Grid1->text(KDDMuBanZhongXin::ColName, w.Grid1->activeRow()), name);
        w.PushButton1_Click(0);
    }
    // The column is spliced into the SQL because identifiers cannot be bound, so pass literal
    // column names only. The template name is bound, which lets a name such as 韵达'特快 work.
    QByteArray field(const QString &name, const QString &column) {
        return db().scalar(QStringLiteral("select %1 from KD_快递单模板 where 模板名称=?").arg(column), {name}).toByteArray();
    }
    int layoutRows(const QString &name) {
        return db().scalar(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=?"), {name}).toInt();
    }
    // Returns a list rather than one name, so a test comparing it with a single entry also proves
    // that the former default was cleared.
    QStringList defaults() {
        auto rs = db().query(QStringLiteral("select 模板名称 from KD_快递单模板 where 默认='1'"));
        QStringList out;
        for (int r = 0; r < rs.size(); ++r)
            out << rs.text(r, QStringLiteral("模板名称"));
        return out;
    }
    // An existing template of that name with files and two layout rows, one
    // of which the downloaded layout does not name.
    void addExisting(const QString &name) {
        // The number 500 and the company 旧公司 are recognisable values: a replacement that keeps the
        // row can be told apart from one that deletes it and inserts a new one.
        db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,图片,格式文件) values(500,?,'旧公司',?,?)"),
                  {name, fixtures::png(10, 10, Qt::green), QByteArray("old report")});
        // Row 9000 names Text1(0), which the downloaded layout also has and should overwrite. Row
        // 9001 names Text1(99), which it lacks and should leave alone.
        db().exec(QStringLiteral("insert into KD_界面设置(编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                                 "values(9000,?,'KuaiDiDan','Text1(0)','旧','1','1','1','1','1'),"
                                 "(9001,?,'KuaiDiDan','Text1(99)','留下','2','2','2','2','1')"),
                  {name, name});
    }

    templateserver::Server srv;
};

// ------------------------------------------------------------------ list

struct ListCase {
    // Becomes the test's name suffix, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    // The raw page text before GBK encoding, so a case can be malformed in ways
    // templateserver::page would not produce.
    QString page;
    QStringList rows;     // expected grid rows, columns joined by "|"
    bool networkFailure;
};

class ListPage : public CentreTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListPage, FillsTheGridOrReportsWhyNot) {
    const ListCase &c = GetParam();
    // Serves the case's page as it stands, and its root replaces the one SetUp put in the
    // environment before the window is activated.
    testhttp::Server plain;
    plain.setRoute(QStringLiteral("gslist.asp"), Route::file(platform::gbk::encode(c.page)));
    qputenv("MOLU_TEMPLATE_ROOT", plain.root().toUtf8());
    KDDMuBanZhongXin w;
    w.Form_Activate();
    // Comparing the whole list proves that activation sends exactly one request, and that it
    // carries no kdgs parameter.
    EXPECT_EQ(plain.requestedTargets(), QStringList{QStringLiteral("gslist.asp")});
    EXPECT_EQ(gridRows(w.Grid1), c.rows);
    // Command_0, the refresh button, is offered only after a network failure. An empty list is a
    // valid answer and leaves it hidden.
    EXPECT_EQ(w.Command_0->isHidden(), !c.networkFailure);
    EXPECT_TRUE(w.Frame4->isHidden());
    if (c.networkFailure) {
        EXPECT_EQ(w.Label->text(), kNetworkFailure);
        EXPECT_EQ(w.Label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // A network failure is told through the red label alone, whereas an empty list raises a
        // box.
        EXPECT_TRUE(boxes->calls.empty());
    } else {
        EXPECT_EQ(w.Label->text(), kHint);
        if (c.rows.isEmpty()) {
            ASSERT_EQ(boxes->calls.size(), 1u);
            EXPECT_TRUE(boxes->calls[0].text.startsWith(kNothingFound + QStringLiteral("\r\n\r\n")));
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        } else {
            EXPECT_TRUE(boxes->calls.empty());
        }
    }
}

// The number goes in with the first arg() and the name with the second, because QString::arg
// replaces the lowest remaining marker. kRow.arg(3).arg("丙") therefore lists as 3|丙|d|k|s.
const QString kRow = QStringLiteral("[序号]%1[/序号][模板名称]%2[/模板名称][上传时间]d[/上传时间][快递公司名]k[/快递公司名]"
                                    "[票据尺寸]s[/票据尺寸]行结束");

// The cases separate a broken page from an empty one. Without 格式名称 the reply is no list at all and
// counts as a network failure, even when a well-formed row follows. With it, a missing 总结束 or 行结束
// merely means no rows. Text outside the body is ignored, so the second case takes id 7 and
// neither the 9 before 总开始 nor the 8 after 总结束.
INSTANTIATE_TEST_SUITE_P(
    Centre, ListPage,
    ::testing::Values(
        ListCase{"ThreeRowsInPageOrder",
                 QStringLiteral("格式名称 总开始") + kRow.arg(3).arg(QStringLiteral("丙")) +
                     kRow.arg(1).arg(QStringLiteral("甲")) + kRow.arg(2).arg(QStringLiteral("乙")) + QStringLiteral("总结束"),
                 {QStringLiteral("3|丙|d|k|s"), QStringLiteral("1|甲|d|k|s"), QStringLiteral("2|乙|d|k|s")}, false},
        ListCase{"FieldsInAnyOrderOutsideTextIgnoredValuesUntrimmedMissingCompanyEmpty",
                 QStringLiteral("前言 格式名称 [序号]9[/序号] 总开始 杂 [票据尺寸] 230*127[/票据尺寸]文字[模板名称] 圆通 "
                                "[/模板名称][序号]7[/序号][上传时间]2026[/上传时间]行结束 尾巴 总结束 [序号]8[/序号]行结束"),
                 {QStringLiteral("7| 圆通 |2026|| 230*127")}, false},
        ListCase{"NoRowEndIsAnEmptyList",
                 QStringLiteral("格式名称 总开始[序号]1[/序号][模板名称]甲[/模板名称]总结束"), {}, false},
        ListCase{"NoBodyEndIsAnEmptyList", QStringLiteral("格式名称 总开始") + kRow.arg(1).arg(QStringLiteral("甲")), {}, false},
        ListCase{"NoValidityTextIsANetworkFailure",
                 QStringLiteral("<h1>500 内部错误</h1>总开始") + kRow.arg(1).arg(QStringLiteral("甲")) + QStringLiteral("总结束"),
                 {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CentreTest, UnusableRootsAndCappedOrStalledRepliesAreNetworkFailures) {
    testhttp::Server plain;
    const QString valid = templateserver::page({srv.packages[0]});
    Route held = Route::file(platform::gbk::encode(valid));
    // The reply stops after 10 bytes and the connection is left hanging, so the stall limit has to
    // end the request.
    held.stopAfter = 10;
    plain.setRoute(QStringLiteral("held/gslist.asp"), held);
    // The 600 padding characters take one byte each in GBK, which alone puts the page over the
    // 500-byte cap while its content stays a valid list.
    plain.setRoute(QStringLiteral("big/gslist.asp"), Route::file(platform::gbk::encode(valid + QString(600, QLatin1Char('x')))));
    struct Case {
        QString root;
        QByteArray cap;
    };
    // The capped case has to stay last: the loop sets the cap but never removes it, so a case
    // added after it would run under 500 bytes too.
    const Case cases[] = {{QString(), {}},
                          {QStringLiteral("ftp://127.0.0.1/"), {}},
                          {plain.root() + QStringLiteral("held/"), {}},
                          {plain.root() + QStringLiteral("big/"), "500"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        qputenv("MOLU_TEMPLATE_ROOT", c.root.toUtf8());
        if (!c.cap.isEmpty())
            qputenv("MOLU_DOWNLOAD_CAP", c.cap);
        KDDMuBanZhongXin w;
        w.Form_Activate();
        EXPECT_EQ(w.Label->text(), kNetworkFailure);
        EXPECT_FALSE(w.Command_0->isHidden());
        EXPECT_EQ(w.Grid1->maxRows(), 0);
        // The flag must be down again after a failure, since a window still marked as listing
        // would ignore the next refresh.
        EXPECT_FALSE(w.listing());
    }
    // Neither the empty root nor the ftp root asked anything.
    EXPECT_EQ(plain.requestedTargets(), (QStringList{QStringLiteral("held/gslist.asp"), QStringLiteral("big/gslist.asp")}));
    // The same big page within the cap is a list.
    qputenv("MOLU_DOWNLOAD_CAP", "5000");
    // Shows that the earlier failure came from the cap and not from the padding: with 5000
    // allowed, the page's one template is listed.
    KDDMuBanZhongXin w;
    w.Form_Activate();
    EXPECT_EQ(w.Grid1->maxRows(), 1);
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(CentreTest, FilterSendsTheTrimmedCompanyInGbkAndNoSecondRequestRunsMeanwhile) {
    KDDMuBanZhongXin w;
    w.Form_Activate();
    EXPECT_EQ(w.Grid1->maxRows(), 2);
    w.FlatEdit1->setText(QStringLiteral(" 圆通 "));
    w.PushButton1_Click(2);
    // The blanks are trimmed and each character becomes two GBK bytes: 圆 is D4 B2 and 通 is CD A8.
    // UTF-8 would give three bytes per character.
    EXPECT_EQ(srv.http.requestedTargets().last(), QStringLiteral("gslist.asp?kdgs=%D4%B2%CD%A8"));
    EXPECT_EQ(gridRows(w.Grid1), QStringList{QStringLiteral("12|圆通标准|2026-12-01|圆通|230*127")});
    w.FlatEdit1->clear();
    // 13 is the Enter key. An empty filter still sends the kdgs parameter, without a value, and
    // brings back both templates.
    w.FlatEdit1_KeyPress(13);
    EXPECT_EQ(srv.http.requestedTargets().last(), QStringLiteral("gslist.asp?kdgs="));
    EXPECT_EQ(w.Grid1->maxRows(), 2);

    // A list reply that never ends: the filter, Enter and the refresh button
    // pressed meanwhile start nothing.
    testhttp::Server slow;
    Route held = Route::file(platform::gbk::encode(templateserver::page(srv.packages)));
    held.stopAfter = 5;
    slow.setRoute(QStringLiteral("gslist.asp"), held);
    // The window already exists, so this relies on the root being read for each request and not
    // once at construction.
    qputenv("MOLU_TEMPLATE_ROOT", slow.root().toUtf8());
    bool pressed = false;
    // Fires at 100 ms, well inside the 400 ms stall limit, while the Command_Click below is still
    // waiting for the rest of its reply. It can run at all because that wait keeps processing
    // events.
    QTimer::singleShot(100, [&] {
        pressed = w.listing();
        w.PushButton1_Click(2);
        w.FlatEdit1_KeyPress(13);
        w.Command_Click(0);
    });
    w.Command_Click(0);
    // Without this check the test could pass for the wrong reason, with the timer firing late or
    // not at all and nothing pressed during the listing.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(slow.requestedTargets(), QStringList{QStringLiteral("gslist.asp")});
    EXPECT_EQ(w.Label->text(), kNetworkFailure);
}

// ------------------------------------------------------------------ preview

TEST_F(CentreTest, ClickedRowShowsItsFormAndTheEnlargedViewShowsTheSame) {
    EXPECT_EQ(KDDMuBanZhongXin::previewCaption(QStringLiteral("12"), QStringLiteral("圆通"), QStringLiteral("230*127")),
              QStringLiteral("[12]圆通 [尺寸：230*127]"));
    // This becomes row 3, after the two packages from SetUp, and is used further down for the
    // preview that fails.
    srv.packages.push_back(templateserver::package(QStringLiteral("14"), QStringLiteral("无图"), QStringLiteral("申通"), Qt::black));
    srv.packages.back().picture.clear(); // a 404 for its picture
    KDDMuBanZhongXin w;
    w.Form_Activate();
    ModalSeam modal;
    const qsizetype asked = srv.http.requestedTargets().size();
    // Row 0 holds no template, so the click must send no request, set no caption and leave the
    // enlarge button hidden.
    w.Grid1->userClick(2, 0); // the header
    EXPECT_EQ(srv.http.requestedTargets().size(), asked);
    EXPECT_TRUE(w.Label2->text().isEmpty());
    EXPECT_TRUE(w.PushButton1[3]->isHidden());

    w.Grid1->userClick(2, 1);
    EXPECT_EQ(srv.http.requestedTargets().last(), QStringLiteral("file_download.asp?id=12&filetype=dp"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("[12]圆通标准 [尺寸：230*127]"));
    EXPECT_EQ(w.Image1->pixmap().size(), QSize(230, 127));
    // The preview is kept byte for byte in tmp.jpg under the home folder, so the file follows the
    // picture: when a preview fails, both must be gone.
    EXPECT_EQ(testenv::fileBytes(home->path(QStringLiteral("tmp.jpg"))), srv.packages[0].picture);
    EXPECT_FALSE(w.PushButton1[3]->isHidden());
    EXPECT_TRUE(w.Frame1->isHidden());
    QSize enlarged;
    // The size is read while the enlarged view is being shown, so nothing depends on how long that
    // window lives. If it never opens, enlarged stays an invalid QSize and the comparison fails.
    modal.onShow = [&](QWidget *m) {
        if (auto *p = qobject_cast<PictureShowMax *>(m))
            enlarged = p->Image1->pixmap().size();
    };
    w.PushButton1_Click(3);
    EXPECT_EQ(enlarged, QSize(230, 127));

    // A failing preview leaves no picture under the new caption.
    w.Grid1->userClick(2, 3);
    // The caption changes even though the download fails, so an old picture left in place would be
    // shown under the wrong template's name.
    EXPECT_EQ(w.Label2->text(), QStringLiteral("[14]无图 [尺寸：230*127]"));
    EXPECT_TRUE(w.Image1->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(home->path(QStringLiteral("tmp.jpg"))));
    EXPECT_TRUE(boxes->calls.empty());
    // A stalled preview too; then the first one works again.
    Route held = Route::file(srv.packages[1].picture);
    held.stopAfter = 100;
    // The package handler is taken away so that the fixed routes set from here on answer the
    // preview requests, whatever id they carry.
    srv.http.setHandler({});
    srv.http.setRoute(QStringLiteral("file_download.asp"), held);
    w.Grid1->userClick(2, 2);
    EXPECT_TRUE(w.Image1->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(home->path(QStringLiteral("tmp.jpg"))));
    EXPECT_TRUE(boxes->calls.empty());
    // Bytes that are no picture: the error box, and nothing left to enlarge.
    srv.http.setRoute(QStringLiteral("file_download.asp"), Route::file(QByteArray(3000, 'x')));
    // Here the download itself succeeds and the failure comes from decoding, which is why this
    // case raises a box while the 404 and the stall stay silent.
    w.Grid1->userClick(2, 1);
    EXPECT_TRUE(w.Image1->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(home->path(QStringLiteral("tmp.jpg"))));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:KDDMuBanZhongXin，过程：Grid1_Click,无效的图片")});
    srv.http.setRoute(QStringLiteral("file_download.asp"), Route::file(srv.packages[0].picture));
    // A good reply after three failures proves that none of them left the window unable to
    // preview.
    w.Grid1->userClick(2, 1);
    EXPECT_EQ(w.Image1->pixmap().size(), QSize(230, 127));
}

TEST_F(CentreTest, AnIdThatIsNoNumberIsNeverRequested) {
    // Put into a URL unchecked, this id would end at the & and ask for template 1 with an extra
    // parameter.
    srv.packages[0].xh = QStringLiteral("1&x");
    KDDMuBanZhongXin w;
    w.Form_Activate();
    w.Grid1->userClick(2, 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:KDDMuBanZhongXin，过程：Grid1_Click,模板序号“1&x”不是数字")});
    EXPECT_TRUE(w.Frame1->isHidden());
    // The list was fetched, so only the file requests are expected to be empty.
    EXPECT_TRUE(fileRequests(srv.http).isEmpty());
}

// ------------------------------------------------------------------ install

TEST_F(CentreTest, InstallFromTheMainWindowAddsTheTemplateAsTheOnlyDefaultAndStaysOpen) {
    app::registerWindows();
    // Read before the install, because the new template is expected to take the next number, maxXh
    // + 1.
    const int maxXh = db().scalar(QStringLiteral("select max(序号) from KD_快递单模板")).toInt();
    ModalSeam modal;
    bool stillOpen = false;
    // A value the window would not set itself, so the check for an empty string further down fails
    // if the callback never reached the window.
    QString laiYuan = QStringLiteral("?");
    modal.onShow = [&](QWidget *c) {
        auto *w = qobject_cast<KDDMuBanZhongXin *>(c);
        if (!w)
            return;
        laiYuan = w->strLaiYuanForm;
        // The seam does not show windows, so without this isVisible() would be false whether or
        // not the install closed the window.
        w->show();
        install(*w, QStringLiteral("中通二联"));
        stillOpen = w->isVisible();
        w->close();
    };
    {
        MainForm main;
        main.SSCommand2_Click(2);
    }
    EXPECT_TRUE(laiYuan.isEmpty());
    EXPECT_TRUE(stillOpen);
    // The order is part of the check: report layout (mb), control layout (bj), then picture (dp).
    // Each is requested once.
    EXPECT_EQ(fileRequests(srv.http),
              (QStringList{QStringLiteral("file_download.asp?id=13&filetype=mb"), QStringLiteral("file_download.asp?id=13&filetype=bj"),
                           QStringLiteral("file_download.asp?id=13&filetype=dp")}));
    const Package &p = srv.packages[1];
    EXPECT_EQ(field(p.name, QStringLiteral("序号")).toInt(), maxXh + 1);
    EXPECT_EQ(QString::fromUtf8(field(p.name, QStringLiteral("备用字段1"))), QStringLiteral("中通"));
    EXPECT_EQ(field(p.name, QStringLiteral("图片")), p.picture);
    EXPECT_EQ(field(p.name, QStringLiteral("格式文件")), p.report);
    EXPECT_EQ(field(p.name, QStringLiteral("常用")), QByteArray("1"));
    EXPECT_EQ(layoutRows(p.name), 62);
    // Joins two columns to check both at once: the text 收件人姓名 followed by the top position 2950.
    EXPECT_EQ(db().scalar(QStringLiteral("select 附加数据||顶部 from KD_界面设置 where 模板名称=? and 控件名称='Text1(59)'"),
                          {p.name}).toString(),
              QStringLiteral("收件人姓名2950"));
    EXPECT_EQ(defaults(), QStringList{p.name});
    ASSERT_EQ(boxes->calls.size(), 2u);
    // Text and title are joined to check both in one comparison: 加载成功 with the title 正确, then 操作成功
    // with a title of the same wording.
    EXPECT_EQ(boxes->calls[0].text + boxes->calls[0].title, QStringLiteral("加载成功正确"));
    EXPECT_EQ(boxes->calls[1].text + boxes->calls[1].title, QStringLiteral("操作成功操作成功"));
    EXPECT_EQ(testenv::fileBytes(MainModule::templateFolder() + QStringLiteral("download/temp_底片")), p.picture);
}

TEST_F(CentreTest, InstallFromTheWaybillWindowSwitchesItWithoutABoxAndCloses) {
    app::registerWindows();
    KuaiDiDan waybill;
    waybill.prepare_jk2(QStringLiteral("通用快递单(样例)"));
    // Drops boxes raised while the waybill window was being prepared, so the later check for none
    // concerns the install alone.
    boxes->calls.clear();
    ModalSeam modal;
    // Starts as true so that the test fails if the centre never opens; false can only come from a
    // window that was shown and then closed itself.
    bool stillOpen = true;
    modal.onShow = [&](QWidget *c) {
        if (auto *w = qobject_cast<KDDMuBanZhongXin *>(c)) {
            w->show();
            install(*w, QStringLiteral("圆通标准"));
            stillOpen = w->isVisible();
        }
    };
    ASSERT_TRUE(waybill.muBanMenu->build());
    // The centre is reached through the menu's last entry, so the index is taken from the built
    // list and does not depend on how many templates exist.
    waybill.MuBanList_Click(int(waybill.muBanMenu->MuBanList.size()) - 1);
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(waybill.Text2->text(), QStringLiteral("圆通标准"));
    EXPECT_EQ(defaults(), QStringList{QStringLiteral("圆通标准")});
}

TEST_F(CentreTest, ExistingNameIsReplacedOnlyWhenTheUserSaysYes) {
    const QString name = QStringLiteral("圆通标准");
    addExisting(name);
    const QStringList before = snapshot();
    // Recorded boxes are answered with this value. With No, the question must come before any
    // download, so no file request may appear and the database must match the snapshot.
    boxes->answer = MsgResult::No;
    {
        KDDMuBanZhongXin w;
        install(w, name);
    }
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该模板已经存在，是否要覆盖掉旧模板？")});
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    EXPECT_TRUE(fileRequests(srv.http).isEmpty());
    EXPECT_EQ(snapshot(), before);

    boxes->answer = MsgResult::Yes;
    boxes->calls.clear();
    KDDMuBanZhongXin w;
    install(w, name);
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("该模板已经存在，是否要覆盖掉旧模板？"), QStringLiteral("加载成功"),
                                           QStringLiteral("操作成功")}));
    // Replacing keeps the row's own number and company and exchanges only the files. The package
    // says 圆通, yet 旧公司 stays.
    EXPECT_EQ(field(name, QStringLiteral("序号")).toInt(), 500);
    EXPECT_EQ(QString::fromUtf8(field(name, QStringLiteral("备用字段1"))), QStringLiteral("旧公司"));
    EXPECT_EQ(field(name, QStringLiteral("图片")), srv.packages[0].picture);
    EXPECT_EQ(field(name, QStringLiteral("格式文件")), srv.packages[0].report);
    EXPECT_EQ(layoutRows(name), 63); // 62 from the file, Text1(99) kept
    // Looked up by the old 编号, which proves the row was updated in place and not deleted and
    // inserted again.
    EXPECT_EQ(db().scalar(QStringLiteral("select 附加数据 from KD_界面设置 where 编号=9000")).toString(),
              QStringLiteral("收件人姓名"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 附加数据 from KD_界面设置 where 编号=9001")).toString(), QStringLiteral("留下"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_快递单模板 where 模板名称=?"), {name}).toInt(), 1);
}

TEST_F(CentreTest, QuotedNameAndAFailingLayoutLineStillInstall) {
    const QString name = QStringLiteral("韵达'特快");
    QStringList lines = templateserver::layoutLines(QStringLiteral("收件人'备注"));
    // This line has 8 fields where the layout table's rows have 10 columns, so reading past its
    // end raises the out-of-range error expected below. Index 5 is the sixth line, hence its
    // leading 6.
    lines[5] = QStringLiteral("6,旧模板,KuaiDiDan,Text1(4),短,1,2,3");
    srv.packages = {templateserver::package(QStringLiteral("20"), name, QStringLiteral("韵达"), Qt::yellow, lines)};
    KDDMuBanZhongXin w;
    install(w, name);
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("出错:KDDMuBanZhongXin，过程：input_DB_set,下标越界"),
                                           QStringLiteral("加载成功"), QStringLiteral("操作成功")}));
    // One short line costs only itself: 62 lines less the broken one leaves 61, and the install
    // goes on to report success.
    EXPECT_EQ(layoutRows(name), 61);
    EXPECT_EQ(db().scalar(QStringLiteral("select 附加数据 from KD_界面设置 where 模板名称=? and 控件名称='Text1(0)'"), {name})
                  .toString(),
              QStringLiteral("收件人'备注"));
    EXPECT_EQ(field(name, QStringLiteral("图片")), srv.packages[0].picture);
    EXPECT_EQ(defaults(), QStringList{name});
    EXPECT_EQ(field(name, QStringLiteral("常用")), QByteArray("1"));
    // The progress display must be reset and hidden again even though an error was raised on the
    // way.
    EXPECT_EQ(w.ProgressBar1->value(), 0);
    EXPECT_EQ(w.ProgressBar1->maximum(), 70);
    EXPECT_TRUE(w.Frame3->isHidden());
}

TEST_F(CentreTest, NothingUncheckedIsStoredOrRequested) {
    const QString name = QStringLiteral("圆通标准");
    // With a template already stored under the name, a failed install could damage existing data
    // as well as leave a partial new row; the snapshot would reveal both.
    addExisting(name);
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QStringList requested; // filetypes asked for
        QString box;           // what the user is told (prefix)
    };
    // The cases fail at successively different points. Each expected list shows how far the
    // install got: a rejected report stops it after mb, a bad picture is noticed only once all
    // three files have arrived, and an unusable name or id stops it before the first request.
    const std::vector<Case> cases = {
        {"second download fails", [&] { srv.packages[0].layout.clear(); }, {"mb", "bj"}, QStringLiteral("下载文件的过程中，出现错误。")},
        {"report layout of another engine",
         [&] { srv.packages[0].report = QByteArray("<?xml version=\"1.0\"?><Report><Band/></Report>"); },
         {"mb"},
         QStringLiteral("快递单格式文件不是本软件的报表格式，无法导入。")},
        {"picture that does not decode", [&] { srv.packages[0].picture = QByteArray(5000, 'p'); }, {"mb", "bj", "dp"},
         QStringLiteral("下载的快递单底片不是可以读取的图片文件")},
        {"failure after the picture store",
         [&] {
             // The trigger aborts the update that writes the report, by which time the picture has
             // been stored. The snapshot can match only if that earlier write is undone as well.
             db().exec(QStringLiteral("create trigger locked before update of 格式文件 on KD_快递单模板 "
                                      "begin select raise(abort, '文件已锁定'); end"));
         },
         {"mb", "bj", "dp"},
         QStringLiteral("出错:File_inout_DB，过程：upGeShiFile,")},
        {"parent folder name", [&] { srv.packages[0].name = QStringLiteral("../x"); }, {}, QStringLiteral("模板名称“../x”不能用作文件名")},
        {"dot name", [&] { srv.packages[0].name = QStringLiteral("."); }, {}, QStringLiteral("模板名称“.”不能用作文件名")},
        {"id with a query", [&] { srv.packages[0].xh = QStringLiteral("1&x"); }, {},
         QStringLiteral("出错:KDDMuBanZhongXin，过程：PushButton1_Click,模板序号“1&x”不是数字")},
    };
    const QStringList before = snapshot();
    const Package original = srv.packages[0];
    boxes->answer = MsgResult::Yes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the package before each case, since arrange() alters it in place and the
        // changes would otherwise add up.
        srv.packages[0] = original;
        c.arrange();
        // The server's request log grows over all cases, so only entries after this count belong
        // to the current one.
        const qsizetype asked = fileRequests(srv.http).size();
        boxes->calls.clear();
        {
            KDDMuBanZhongXin w;
            install(w, srv.packages[0].name);
        }
        QStringList types;
        // The last two characters of a file request are its filetype, for example mb in
        // file_download.asp?id=12&filetype=mb.
        for (const QString &t : fileRequests(srv.http).mid(asked))
            types << t.right(2);
        EXPECT_EQ(types, c.requested);
        ASSERT_FALSE(boxes->calls.empty());
        // The last box is the one compared, because cases that keep the existing name first get
        // the question about overwriting it, answered Yes here.
        EXPECT_TRUE(boxes->calls.back().text.startsWith(c.box)) << boxes->calls.back().text.toStdString();
        EXPECT_EQ(snapshot(), before);
        // Removes the trigger before the next case; if exists makes this harmless for cases that
        // created none.
        db().exec(QStringLiteral("drop trigger if exists locked"));
    }
}

} // namespace
