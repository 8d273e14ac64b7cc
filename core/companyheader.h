#pragma once
// The company header of printed lists, statements and delivery notes: the
// user's company profile (DT_公司资料, the row 序号 1) in the report's header
// parameters and its logo in the report's picture control.
#include <QString>

namespace platform::report { class Report; }

namespace core {

enum class CompanyParams {
    // 公司名称 (公司全称), 公司地址 ("地址：" + 地址) and
    // 公司联系方式 ("电话：" + 电话 + " 传真：" + 传真).
    Three,
    // The three and 公司简称, 公司英文名 (英文名), 公司电话, 公司传真,
    // 公司邮箱 and 公司主页 (主页).
    Nine,
};

// What a Null column of the profile does to a parameter that shows it alone:
// the empty text, or the layout's own value stays. Inside the composed texts
// (公司地址, 公司联系方式) a Null always counts as empty.
enum class CompanyNulls { Empty, KeepLayout };

// Sets the parameters of the chosen set and, when a logo is stored, the
// picture control `logoControl` from the logo's bytes. Parameters or a
// control the layout lacks are skipped. False, with nothing set, when there
// is no company row or it cannot be read; the caller sets its title (and its
// own parameters) only when this gives true. Reports nothing.
bool setCompanyHeader(platform::report::Report &report, CompanyParams params, CompanyNulls nulls,
                      const QString &logoControl);

} // namespace core
