#include "core/mod_ini.h"

#include "core/sqltext.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace mod_ini {

namespace {

// The path is built at every call: the program folder may differ between runs of the tests.
QString iniPath(const char *name) { return platform::programPath(QString::fromLatin1(name)); }

bool readValue(const char *file, const QString &section, const QString &key, QString &value) {
    value = MainModule::cut_Null(platform::profile::read(iniPath(file), section, key));
    return !value.isEmpty();
}

const QString kPiLiangSection = QStringLiteral("打印机缓存设置");

} // namespace

void write_update_ini(const QString &chengXuBanBenHao, const QString &shuJuKuBanBen) {
    platform::profile::write(iniPath("update.ini"), QStringLiteral("Version"), QStringLiteral("程序版本号"),
                             chengXuBanBenHao);
    platform::profile::write(iniPath("update.ini"), QStringLiteral("Version"), QStringLiteral("数据库版本"),
                             shuJuKuBanBen);
}

void write_printerset_ini(const QString &section, const QString &key, const QString &value) {
    platform::profile::write(iniPath("printerset.ini"), section, key, value);
}

bool read_printerset_ini(const QString &section, const QString &key, QString &value) {
    return readValue("printerset.ini", section, key, value);
}

void write_KaiDanCS_ini(const QString &section, const QString &key, const QString &value) {
    platform::profile::write(iniPath("KaiDanCS.ini"), section, key, value);
}

bool read_KaiDanCS_ini(const QString &section, const QString &key, QString &value) {
    return readValue("KaiDanCS.ini", section, key, value);
}

void write_PiLiangDaYin_ini(const QString &key, const QString &value) {
    platform::profile::write(iniPath("PiLiangDaYin.ini"), kPiLiangSection, key, value);
}

bool read_PiLiangDaYin_ini(const QString &key, QString &value) {
    return readValue("PiLiangDaYin.ini", kPiLiangSection, key, value);
}

bool read_SongHuoDanBan() {
    QString value;
    read_KaiDanCS_ini(QStringLiteral("启动参数"), QStringLiteral("送货单版"), value);
    return value == QLatin1String("1");
}

} // namespace mod_ini
