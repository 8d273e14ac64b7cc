#pragma once
// Shared routines of the sales and delivery-note side and of the waybill:
// document parameters, the rights check and the routing mark (大头笔).
#include "core/regions.h"

#include <QString>

namespace platform { class RecordSet; }

namespace my_mod {

// --- document parameters (DT_单据参数) ---
// 参数值 of the first row named name; "#0.00" when there is none, "" when the
// read fails or the stored value is empty.
QString get_GeShi(const QString &name);
// The same pattern for a number the clerk edits in a box or grid cell: its
// thousands separators left out, since the number check refuses "1,234.50"
// and the amount would read as its first group.
QString get_GeShiForEntry(const QString &name);
// The same with "" when there is no row.
QString get_DanJuCS(const QString &name);
// 参数值 of the last row of rs whose 参数名称 is name, "" when none matches.
// Throws platform::DbError for an empty record set or a NULL value of a
// matching row, for the caller's own error handling.
QString get_CanShu_rs(const QString &name, const platform::RecordSet &rs);

// --- rights ---
// True when the operator may use the function (功能模块, 权限名称): refused
// without a message for an empty or non-numeric operator; operator 1 may use
// everything; a pair missing from 软件功能表 is refused with
// "没有找到此功能模块编号"; otherwise allowed unless 权限表 holds a deny row.
bool PanDuanQX(const QString &operatorId, const QString &gongNengMoKuai, const QString &quanXianMingCheng);
// 模块编号 of the pair as text, "" when the pair is not catalogued.
QString get_MoKuaiBH(const QString &gongNengMoKuai, const QString &quanXianMingCheng);
// True when no deny row exists for the operator and module number; False when
// the check cannot run (either value not a number, or the query failed).
bool check_QX(const QString &operatorId, const QString &moKuaiBH);

// The refusal every window shows when a rights check says no:
// "对不起，您的账号没有此权限。", two line breaks, "请联络系统管理员。"
// (exclamation icon, title "提示").
void showNoRight();
// PanDuanQX for the signed-in operator (CaoZuoYuan_ID); shows the refusal
// when it says no.
bool hasRight(const QString &gongNengMoKuai, const QString &quanXianMingCheng);

// --- delivery-note printing ---
// The print query of delivery notes without WHERE and ORDER BY: one row per
// line (T_开单_明细 inner join T_开单_主信息 on 送货单号), the header's
// 制单人 … 合同号码, 备注 as 单据备注 and 预备字段1-7 as 单据预备1-7 first.
// withPrices -1 adds 送货方式 and every line column; any other value takes
// the line columns without 单价 and 金额 (and no 送货方式).
QString getDaYinSQL(int withPrices);
// Every header and line field of the delivery notes without WHERE and ORDER
// BY: the print query's header fields with the spare fields under their own
// names (预备字段1-7), 送货方式 and every line column.
QString getEXCEL_SQL();
// 参数值 of the print parameter (DT_打印参数) named name; "" when there is
// no such row or it cannot be read.
QString get_DaYinCS(const QString &name);

// --- routing mark ---
// The region search reads the address as it is written: province, city and
// district from the start of its region part (after a name, numbers or
// blanks before it), each in full (浙江省, 杭州市, 西湖区) or short (浙江,
// 杭州, 西湖), blanks between allowed; names standing after the region part
// belong to the street, and a short name followed by a street word (路, 中路,
// 大道, 街, 巷, 里, 弄 …) is a street. A city or a district written as one
// alone gives the levels above it; a district name several cities share
// (朝阳区) gives no city, and no province it is not in; under its province
// alone, a name several of its cities share (河北省桥西区) gives the province
// only. A city may be followed by its province (杭州市浙江省西湖区) and a
// district by its city (西湖区杭州市). Blanks, commas, dashes, slashes, dots,
// bars and brackets separate the levels; the grouping words 市辖区 and 县
// after a city are read past; a district is also found by its first
// characters and its level word under its city or province (青龙县, 浦东区),
// and a forest district by its name without 林区 (湖北神农架), where no other
// district there starts so. A name is read only where it starts, never inside
// a longer region name (和县 in 永和县). Filled fields decide their levels; the
// address fills only the levels they leave empty, under the rows they name.

// The recipient's region fields as filled in a window or a sheet ("" = empty).
struct RegionFields {
    QString province, city, district;
};

// What the search found: the rows (-1: none, or a field naming no row) with
// their ids and the names the mark prints (short names; a field naming no row
// as written; districts without blanks; a county-level place kept under a
// province's group row stands as the city).
struct FoundRegions {
    bool found = false;       // any level named
    bool climbMissed = false; // the row above a found city or district is missing
    int provinceRow = -1, cityRow = -1, districtRow = -1;
    QString provinceId, cityId, districtId;
    QString province, city, district;
};
FoundRegions findRegions(const QString &address, const RegionSet &regions, const RegionFields &fields = {});

// The routing mark of what was found under mode ("空白", "" = "省市", or any
// text whose "省", "市", "区" switch the parts on): province, city and
// district joined by blanks, the parts not chosen removed, a municipality's
// province dropped in favour of its city. Empty when nothing was found; a
// blank and the city when the city's province row is missing.
QString composeDaTouBi(const FoundRegions &found, const QString &mode);

// The routing mark of address under mode, searched in the region tables of
// the shared connection (read once and kept until they change).
QString get_DaTouBi(const QString &address, const QString &mode);
// The same with the region fields deciding their levels.
QString get_DaTouBi(const QString &address, const QString &mode, const RegionFields &fields);
// The same search over the given region rows.
QString get_DaTouBi(const QString &address, const QString &mode, const RegionSet &regions);
// The province, city and district that the same search finds in address, as
// findRegions names them. Left as they were when nothing is found or the
// region tables cannot be read.
void get_ShengShiQu(const QString &address, QString &province, QString &city, QString &district);
void get_ShengShiQu(const QString &address, QString &province, QString &city, QString &district,
                    const RegionSet &regions);
// KaiDanCS.ini [开单参数] 大头笔, "" when missing.
QString get_DaTouBiCS();

} // namespace my_mod
