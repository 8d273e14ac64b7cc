/*
 * Stores and fetches single values in the settings files, keeping no state between calls. Reads go
 * through readValue, which decides whether a value was found, while writes hand the result of
 * platform::profile::write straight back. A failed write shows nothing by itself: the caller has
 * to test the result and call showNotWritten.
 */
#include "core/mod_ini.h"

#include "core/sqltext.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/seams.h"

#include <QDir>

namespace mod_ini {

namespace {

// The path is built at every call: the program folder may differ between runs of the tests.
QString iniPath(const char *name) { return platform::programPath(QString::fromLatin1(name)); }

// Emptiness is tested after cut_Null, so text it reduces to nothing counts as not found. Apply a
// default after the call, since value is overwritten even when false is returned.
bool readValue(const char *file, const QString &section, const QString &key, QString &value) {
    value = MainModule::cut_Null(platform::profile::read(iniPath(file), section, key));
    return !value.isEmpty();
}

const QString kPiLiangSection = QStringLiteral("打印机缓存设置");

} // namespace

bool write_update_ini(const QString &chengXuBanBenHao, const QString &shuJuKuBanBen) {
    // The first result is kept and tested last, so the second value is still attempted when the
    // first write fails.
    const bool first = platform::profile::write(iniPath("update.ini"), QStringLiteral("Version"),
                                                QStringLiteral("程序版本号"), chengXuBanBenHao);
    return platform::profile::write(iniPath("update.ini"), QStringLiteral("Version"), QStringLiteral("数据库版本"),
                                    shuJuKuBanBen) &&
           first;
}

bool write_printerset_ini(const QString &section, const QString &key, const QString &value) {
    return platform::profile::write(iniPath("printerset.ini"), section, key, value);
}

bool read_printerset_ini(const QString &section, const QString &key, QString &value) {
    return readValue("printerset.ini", section, key, value);
}

bool write_KaiDanCS_ini(const QString &section, const QString &key, const QString &value) {
    return platform::profile::write(iniPath("KaiDanCS.ini"), section, key, value);
}

bool read_KaiDanCS_ini(const QString &section, const QString &key, QString &value) {
    return readValue("KaiDanCS.ini", section, key, value);
}

bool write_PiLiangDaYin_ini(const QString &key, const QString &value) {
    return platform::profile::write(iniPath("PiLiangDaYin.ini"), kPiLiangSection, key, value);
}

bool read_PiLiangDaYin_ini(const QString &key, QString &value) {
    return readValue("PiLiangDaYin.ini", kPiLiangSection, key, value);
}

bool read_SongHuoDanBan() {
    QString value;
    // The result can be ignored: a failed read leaves value empty, which differs from "1".
    read_KaiDanCS_ini(QStringLiteral("启动参数"), QStringLiteral("送货单版"), value);
    return value == QLatin1String("1");
}

void showNotWritten(const QString &file) {
    platform::msgbox(QStringLiteral("设置没有保存：无法写入文件“%1”。\n请检查程序文件夹是否可以写入。")
                         .arg(QDir::toNativeSeparators(platform::programPath(file))),
                     platform::MsgIcon::Critical, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

} // namespace mod_ini
