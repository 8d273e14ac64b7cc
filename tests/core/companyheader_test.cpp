/*
 * Tests core::setCompanyHeader, which copies the company row of DT_公司资料 into a report's parameters
 * and its logo into a picture control chosen by name. The caller picks three or nine parameters,
 * and whether a Null becomes empty text or leaves the layout's own. Each check sets a layout on a
 * new Report, calls the function, then reads the parameters back or builds the pages to find the
 * picture. The layout has to be set first, because it brings the parameters and the control to be
 * filled.
 */
#include "core/companyheader.h"
#include "core/mainmodule.h"
#include "platform/report/report.h"
#include "tests/common/testenv.h"

#include <QBuffer>
#include <QImage>

using platform::report::Control;
using platform::report::ControlType;
using platform::report::Layout;
using platform::report::Length;
using platform::report::Report;

namespace {

const QStringList kParams = {"公司名称", "公司地址", "公司联系方式", "公司简称", "公司英文名",
                             "公司电话", "公司传真", "公司邮箱", "公司主页"};

// A layout that offers every header parameter (each with the default "版式")
// and the picture control 标志.
Layout headerLayout() {
    Layout l;
    // The default doubles as a marker: a parameter that still reads 版式 afterwards was not set.
    for (const QString &p : kParams)
        l.parameters.push_back({p, QStringLiteral("版式")});
    l.reportHeader.present = true;
    l.reportHeader.height = Length::cm(3);
    Control pic;
    pic.type = ControlType::Picture;
    pic.name = QStringLiteral("标志");
    pic.width = pic.height = Length::cm(2);
    l.reportHeader.controls.push_back(pic);
    return l;
}

QByteArray pngBytes() {
    // Unequal sides make the size a usable check: the built picture must come back as 12 by 8.
    QImage img(12, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Builds the whole report and takes the first item named 标志. The image is null both when the
// control has no picture and when there is no such item.
QImage pictureOf(Report &r) {
    for (const auto &page : r.build().pages)
        for (const auto &item : page.items)
            if (item.control.name == QStringLiteral("标志"))
                return item.image;
    return {};
}

class CompanyHeaderTest : public HomeTest {};

TEST_F(CompanyHeaderTest, FillsTheChosenSetWithTheNullRuleOfTheCaller) {
    using P = core::CompanyParams;
    using N = core::CompanyNulls;
    struct Case {
        const char *name;
        bool nulls; // the row holds only Nulls
        P params;
        N rule;
        QStringList expected; // the nine parameters in kParams order
    };
    const QString v = QStringLiteral("版式");
    // Address and contact are composed with fixed labels, so with Nulls they become 地址： and 电话：
    // 传真： even under KeepLayout; the plain fields follow the rule. With P::Three the last six
    // parameters keep 版式 in every case.
    const Case cases[] = {
        {"three, filled", false, P::Three, N::Empty,
         {"墨鹭商贸", "地址：南京路1号", "电话：021-1 传真：021-2", v, v, v, v, v, v}},
        {"nine, filled", false, P::Nine, N::KeepLayout,
         {"墨鹭商贸", "地址：南京路1号", "电话：021-1 传真：021-2", "墨鹭", "Molu", "021-1", "021-2", "a@b.cn",
          "molu.cn"}},
        {"three, nulls as empty", true, P::Three, N::Empty, {"", "地址：", "电话： 传真：", v, v, v, v, v, v}},
        {"nine, nulls keep the layout", true, P::Nine, N::KeepLayout, {v, "地址：", "电话： 传真：", v, v, v, v, v, v}},
        {"nine, nulls as empty", true, P::Nine, N::Empty, {"", "地址：", "电话： 传真：", "", "", "", "", "", ""}},
    };
    for (const Case &c : cases) {
        // The cases share one database row, so each rewrites all eight columns and does not depend
        // on the case before it.
        if (c.nulls)
            MainModule::db().exec(QStringLiteral("update DT_公司资料 set 公司全称 = null, 公司简称 = null, 英文名 = null, "
                                                 "地址 = null, 主页 = null, 电话 = null, 传真 = null, 邮箱 = null"));
        else
            MainModule::db().exec(QStringLiteral(
                "update DT_公司资料 set 公司全称 = '墨鹭商贸', 公司简称 = '墨鹭', 英文名 = 'Molu', 地址 = '南京路1号', "
                "主页 = 'molu.cn', 电话 = '021-1', 传真 = '021-2', 邮箱 = 'a@b.cn' where 序号 = 1"));
        Report r;
        r.setLayout(headerLayout());
        EXPECT_TRUE(core::setCompanyHeader(r, c.params, c.rule, QStringLiteral("标志"))) << c.name;
        QStringList got;
        for (const QString &p : kParams)
            got << r.parameter(p);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(CompanyHeaderTest, LogoComesFromTheStoredBytesAndNoRowSetsNothing) {
    const QByteArray png = pngBytes();
    {
        Report r;
        r.setLayout(headerLayout());
        // A missing logo is no failure: the call still returns true and the picture stays empty.
        ASSERT_TRUE(core::setCompanyHeader(r, core::CompanyParams::Three, core::CompanyNulls::Empty, "标志"));
        EXPECT_TRUE(pictureOf(r).isNull()); // no logo stored
    }
    // Bound as a byte array, so the PNG reaches the column unchanged.
    MainModule::db().exec(QStringLiteral("update DT_公司资料 set 公司标志 = ? where 序号 = 1"), {png});
    {
        Report r;
        r.setLayout(headerLayout());
        ASSERT_TRUE(core::setCompanyHeader(r, core::CompanyParams::Three, core::CompanyNulls::Empty, "标志"));
        EXPECT_EQ(pictureOf(r).size(), QSize(12, 8));
        // A layout without the control is left alone.
        Report other;
        other.setLayout(headerLayout());
        // No control is called LOGOIMAGE, yet the call succeeds, and 标志 does not receive the logo
        // in its place.
        EXPECT_TRUE(core::setCompanyHeader(other, core::CompanyParams::Nine, core::CompanyNulls::Empty, "LOGOIMAGE"));
        EXPECT_TRUE(pictureOf(other).isNull());
    }
    MainModule::db().exec(QStringLiteral("delete from DT_公司资料"));
    Report r;
    r.setLayout(headerLayout());
    // False means that there is no company row. Even with CompanyNulls::Empty nothing is blanked
    // then, unlike a row full of Nulls.
    EXPECT_FALSE(core::setCompanyHeader(r, core::CompanyParams::Nine, core::CompanyNulls::Empty, "标志"));
    for (const QString &p : kParams)
        EXPECT_EQ(r.parameter(p), QStringLiteral("版式")) << p.toStdString();
}

} // namespace
