/*
 * Fills the table through which windows are opened by name, so that the opening code needs no
 * header of the window's class. Each entry pairs a name with a small factory, and nothing is
 * constructed while registerWindows runs; a window comes into being when its factory is called.
 * The names are a contract with the callers: a changed name is not noticed by the compiler but
 * fails when someone asks for it.
 */
#include "app/registry.h"

#include "app/about.h"
#include "app/beifen.h"
#include "app/caozuoyuan.h"
#include "app/denglu.h"
#include "app/gongsixx.h"
#include "app/mainform.h"
#include "app/mima.h"
#include "app/welcome.h"
#include "app/xitongshezhi.h"
#include "app/yasuodb.h"
#include "addressbook/kuaididan_xls_daoru.h"
#include "addressbook/kuaididandzsb.h"
#include "addressbook/kuaididanplsbdz.h"
#include "addressbook/shoujianrenlist.h"
#include "addressbook/xls_in.h"
#include "core/windows.h"
#include "delivery/geshigl.h"
#include "delivery/geshilist.h"
#include "delivery/songhuodan2.h"
#include "delivery/songhuodanentry.h"
#include "delivery/piliangcl.h"
#include "delivery/songhuodanlist.h"
#include "reports/chaxuntj.h"
#include "reports/duizhangdan.h"
#include "sales/cankaojiage.h"
#include "sales/chanpin.h"
#include "sales/danjushezhi.h"
#include "sales/daoruexcel.h"
#include "sales/kehu.h"
#include "sales/shangchuan.h"
#include "sales/valuelist.h"
#include "sales/xiaofei.h"
#include "templates/kddmubanzhongxin.h"
#include "templates/kuaididangeshi.h"
#include "templates/kuaididanmblist.h"
#include "templates/shejigeshi.h"
#include "waybill/kuaididan.h"
#include "waybill/kuaididanclear.h"
#include "waybill/kuaididanlist.h"

namespace app {
// Must run before the first window is opened by name. The factories capture nothing and keep no
// pointer to what they make, so calling one twice gives two separate windows. They pass no parent
// and no other argument, so every class listed needs a constructor that can be called without
// arguments. QuanXian and Welcome get no entry from this function.
void registerWindows() {
    // Names come in two forms: a literal, which must be kept in step with its callers by hand, or
    // the class's own kName, which callers can share.
    core::windows::add(QStringLiteral("ShouJianRenList"), [] { return new ShouJianRenList; });
    core::windows::add(QStringLiteral("FaJianRenList"), [] { return new FaJianRenList; });
    core::windows::add(KuaiDiDan_xls_DaoRu::kName, [] { return new KuaiDiDan_xls_DaoRu; });
    core::windows::add(ShouJianRen_xls_in::kName, [] { return new ShouJianRen_xls_in; });
    core::windows::add(FaJianRen_xls_in::kName, [] { return new FaJianRen_xls_in; });
    core::windows::add(QStringLiteral("KuaiDiDanMBList"), [] { return new KuaiDiDanMBList; });
    core::windows::add(KuaiDiDanDZSB::kName, [] { return new KuaiDiDanDZSB; });
    core::windows::add(KuaiDiDanPLSBDZ::kName, [] { return new KuaiDiDanPLSBDZ; });
    core::windows::add(QStringLiteral("MainForm"), [] { return new MainForm; });
    // The class name is written in lower case, and the registered name follows it exactly.
    core::windows::add(QStringLiteral("about"), [] { return new about; });
    // The printer list is read in the constructor, so each newly made window shows the printers
    // present at that moment.
    core::windows::add(QStringLiteral("XiTongSheZhi"), [] { return new XiTongSheZhi; });
    core::windows::add(QStringLiteral("BeiFen"), [] { return new BeiFen; });
    core::windows::add(QStringLiteral("HuiFuDB"), [] { return new HuiFuDB; });
    // The constructor reads the database file's size and the password, so a window made after an
    // optimization starts from the new size.
    core::windows::add(QStringLiteral("YaSuoDB"), [] { return new YaSuoDB; });
    // No window opens these two; they are here for whoever needs them.
    core::windows::add(QStringLiteral("TuiChu"), [] { return new TuiChu; });
    // This window queues its own hiding whenever it is shown, so opening it by name does not leave
    // it on the screen.
    core::windows::add(QStringLiteral("KDD_Help"), [] { return new KDD_Help; });
    core::windows::add(QStringLiteral("KuaiDiDan"), [] { return new KuaiDiDan; });
    core::windows::add(QStringLiteral("KuaiDiDanClear"), [] { return new KuaiDiDanClear; });
    core::windows::add(QStringLiteral("KuaiDiDanList"), [] { return new KuaiDiDanList; });
    core::windows::add(QStringLiteral("KuaiDiDanGeShi"), [] { return new KuaiDiDanGeShi; });
    core::windows::add(QStringLiteral("KDDMuBanZhongXin"), [] { return new KDDMuBanZhongXin; });
    core::windows::add(xiaofei::kName, [] { return new xiaofei; });
    core::windows::add(ShangChuan::kName, [] { return new ShangChuan; });
    core::windows::add(QStringLiteral("SheJiGeShi"), [] { return new SheJiGeShi; });
    core::windows::add(ZiLiao::kName, [] { return new ZiLiao; });
    core::windows::add(YeWuYuan::kName, [] { return new YeWuYuan; });
    core::windows::add(KeHu::kName, [] { return new KeHu; });
    core::windows::add(DaoRuKeHuExcel::kName, [] { return new DaoRuKeHuExcel; });
    core::windows::add(DaoRuExcel::kName, [] { return new DaoRuExcel; });
    core::windows::add(SongHuoDan::kName, [] { return new SongHuoDan; });
    // Classes in a namespace are qualified for the compiler only; the registered name is whatever
    // kName holds.
    core::windows::add(reports::ChaXunTJ::kName, [] { return new reports::ChaXunTJ; });
    core::windows::add(reports::DuiZhangDan::kName, [] { return new reports::DuiZhangDan; });
    core::windows::add(sales::DanJuSheZhi::kName, [] { return new sales::DanJuSheZhi; });
    // The literal leaves out the namespace: callers ask for "GeShiGL", not "delivery::GeShiGL".
    core::windows::add(QStringLiteral("GeShiGL"), [] { return new delivery::GeShiGL; });
    core::windows::add(QStringLiteral("XiaZaiGeShi"), [] { return new delivery::XiaZaiGeShi; });
    core::windows::add(QStringLiteral("DaYinSheZhi"), [] { return new delivery::DaYinSheZhi; });
    core::windows::add(delivery::SongHuoDanList::kName, [] { return new delivery::SongHuoDanList; });
    core::windows::add(delivery::PiLiangHK::kName, [] { return new delivery::PiLiangHK; });
    core::windows::add(delivery::PiLiangDaYin::kName, [] { return new delivery::PiLiangDaYin; });
    core::windows::add(DengLu::kName, [] { return new DengLu; });
    core::windows::add(CaoZuoYuan::kName, [] { return new CaoZuoYuan; });
    core::windows::add(MiMa::kName, [] { return new MiMa; });
    core::windows::add(GongSiXX::kName, [] { return new GongSiXX; });
    core::windows::add(delivery::SongHuoDan2::kName, [] { return new delivery::SongHuoDan2; });
    core::windows::add(ChanPin::kName, [] { return new ChanPin; });
    core::windows::add(ChanPinAdd::kName, [] { return new ChanPinAdd; });
    core::windows::add(CanKaoJiaGe::kName, [] { return new CanKaoJiaGe; });
}
} // namespace app
