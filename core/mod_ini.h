#pragma once
// The four settings files of the program folder. A read succeeds exactly when
// the value is not empty; the value always replaces the caller's variable. A
// write returns false when the file could not be written.
#include <QString>

namespace mod_ini {

bool write_update_ini(const QString &chengXuBanBenHao, const QString &shuJuKuBanBen);
bool write_printerset_ini(const QString &section, const QString &key, const QString &value);
bool read_printerset_ini(const QString &section, const QString &key, QString &value);
bool write_KaiDanCS_ini(const QString &section, const QString &key, const QString &value);
bool read_KaiDanCS_ini(const QString &section, const QString &key, QString &value);
bool write_PiLiangDaYin_ini(const QString &key, const QString &value);
bool read_PiLiangDaYin_ini(const QString &key, QString &value);

// The delivery-note edition switch, KaiDanCS.ini [启动参数] 送货单版: on only
// for "1"; anything else or nothing is the single-user waybill edition.
bool read_SongHuoDanBan();

// Tells the user that the settings file `file` (a name of the program folder)
// could not be written, so the settings just made are not kept.
void showNotWritten(const QString &file);

} // namespace mod_ini
