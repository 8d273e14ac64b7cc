// Printing of the waybill shown in the waybill window: the template's layout
// written out of the database before every job, filled with the work row as
// it was read right after its save, printed with the template's calibrated
// options; every finished job marks that waybill printed and copies it into
// the history, both in one transaction.
#include "waybill/printing.h"

#include "core/errorbox.h"
#include "core/filedb.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/db.h"
#include "platform/report/report.h"
#include "platform/seams.h"
#include "templates/templatestore.h"
#include "waybill/kuaididan.h"
#include "waybill/preview.h"
#include "waybill/printoptions.h"
#include "waybill/waybillrecord.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using platform::MsgButtons;
using platform::MsgIcon;

namespace waybill_print {

QString templateFolder() { return MainModule::templateFolder(); }

QString reportFilePath(const QString &templateName) { return templatestore::templateFile(templateName); }

QString workRowQuery() { return QStringLiteral("select * from KD_业务_快递_开单 where 序号=?"); }

} // namespace waybill_print

namespace {

QString bound(const QString &text) { return MainModule::clean_SqlStr_bound(text); }

// The work-row number as a bound value: a number when it is one.
QVariant keyValue(const QString &xuHao) {
    bool ok = false;
    const qint64 k = xuHao.trimmed().toLongLong(&ok);
    return ok ? QVariant(k) : QVariant(xuHao);
}

} // namespace

namespace waybill_print {

bool WriteFile(const QString &owner, const QString &sql, const QVariantList &params, const QString &fieldName,
               const QString &filePath) {
    QString error;
    if (File_inout_DB::readFieldToFile(sql, fieldName, filePath, params, &error))
        return true;
    core::showError(owner, QStringLiteral("WriteFile"), error);
    return false;
}

// Whether the file already holds exactly the layout stored in the template
// row: a job then prints from it as it is, instead of writing, syncing and
// renaming the same bytes again. Any difference, or a file that cannot be
// read, and the layout is written out.
static bool holdsStoredLayout(const QString &file, const QVariant &key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    auto &db = MainModule::db();
    if (db.scalar(QStringLiteral("select length(cast(格式文件 as blob)) from KD_快递单模板 where 序号=?"), {key})
            .toLongLong() != f.size())
        return false;
    const QVariant stored =
        db.scalar(QStringLiteral("select cast(格式文件 as blob) from KD_快递单模板 where 序号=?"), {key});
    return stored.typeId() == QMetaType::QByteArray && stored.toByteArray() == f.readAll();
}

bool tiquFile(const QString &owner, const QString &muBanMC, QString *path, bool emptyLayoutAllowed) {
    // The name becomes a file name in the template folder.
    if (!templatestore::safeTemplateName(muBanMC)) {
        platform::msgbox(templatestore::unsafeNameText(), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return false;
    }
    try {
        const platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("SELECT 序号,模板名称,length(格式文件) as 长度 FROM KD_快递单模板 where 模板名称=? order by 序号 limit 1"),
            {muBanMC});
        if (rs.empty()) {
            platform::msgbox(QStringLiteral("没有找到格式"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("错误"));
            return false;
        }
        const QString stored = rs.text(0, QStringLiteral("模板名称"));
        if (!templatestore::safeTemplateName(stored) || stored.trimmed().isEmpty()) {
            platform::msgbox(templatestore::unsafeNameText(), MsgIcon::Exclamation, MsgButtons::Ok,
                             QStringLiteral("错误提示"));
            return false;
        }
        const bool empty = rs.value(0, QStringLiteral("长度")).toLongLong() <= 0;
        if (empty && !emptyLayoutAllowed)
            throw platform::DbError(QStringLiteral("模板“%1”没有报表格式文件").arg(stored));
        const QString folder = templateFolder();
        if (!MainModule::create_Folder(folder))
            throw platform::DbError(QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
        const QString file = reportFilePath(stored);
        if (file.isEmpty()) { // a link in the folder leading out of it
            platform::msgbox(templatestore::unsafeNameText(), MsgIcon::Exclamation, MsgButtons::Ok,
                             QStringLiteral("错误提示"));
            return false;
        }
        if (empty) {
            // The file holds what the field holds: nothing, for the designer to start from.
            if (!File_inout_DB::writeFieldToFile(QByteArray(), file))
                throw platform::DbError(QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(file)));
            if (path)
                *path = file;
            return true;
        }
        // The row found above, by its key: the name may differ in case.
        const QVariant key = rs.value(0, QStringLiteral("序号"));
        if (holdsStoredLayout(file, key)) {
            if (path)
                *path = file;
            return true;
        }
        if (!WriteFile(owner, QStringLiteral("SELECT 格式文件 FROM KD_快递单模板 where 序号=?"),
                       {key}, QStringLiteral("格式文件"), file))
            return false;
        if (path)
            *path = file;
        return true;
    } catch (const platform::DbError &e) {
        core::showError(owner, QStringLiteral("tiquFile"), e.description());
        return false;
    }
}

} // namespace waybill_print

bool KuaiDiDan::WriteFile(const QString &sql, const QVariantList &params, const QString &fieldName,
                          const QString &filePath) {
    return waybill_print::WriteFile(kName, sql, params, fieldName, filePath);
}

bool KuaiDiDan::tiquFile(const QString &muBanMC, bool forDesigner) {
    m_reportFile.clear();
    return waybill_print::tiquFile(kName, muBanMC, &m_reportFile, forDesigner);
}

void KuaiDiDan::DaYin(const QString &XuHao) {
    delete Report;
    Report = new platform::report::Report(this);
    connect(Report, &platform::report::Report::printEnd, this, &KuaiDiDan::Report_PrintEnd);
    const QString name = bound(Text2->text());
    // A missing layout leaves an empty report; the steps still run.
    Report->loadFromFile(m_reportFile.isEmpty() ? waybill_print::reportFilePath(name) : m_reportFile);
    // The record as the save stored it; another key is read once, here.
    m_printed = m_saved;
    if (!m_printed || m_printed->empty() || m_printed->text(0, QStringLiteral("序号")) != XuHao.trimmed()) {
        try {
            m_printed = std::make_shared<platform::RecordSet>(
                MainModule::db().query(waybill_print::workRowQuery(), {keyValue(XuHao)}));
        } catch (const platform::DbError &) {
            m_printed = std::make_shared<platform::RecordSet>();
        }
    }
    Report->setRecordSet(*m_printed);
    Report->setTitle(name);
}

bool KuaiDiDan::prepareReport(const QString &name) {
    if (!tiquFile(name)) {
        platform::msgbox(QStringLiteral("提取模板文件出错"), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return false;
    }
    DaYin(bound(KaiDanXuHao->text()));
    return true;
}

void KuaiDiDan::LiJiDaYin() {
    const QString name = bound(Text2->text());
    if (!prepareReport(name))
        return;
    bool daYin = false;
    PublicPrinterSet::jk(this, Report, daYin, name);
    if (daYin && Report && !Report->print())
        platform::msgbox(QStringLiteral("打印出错：") + Report->lastError(), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("提示"));
}

void KuaiDiDan::DaYinYuLan() {
    const QString name = bound(Text2->text());
    if (!prepareReport(name))
        return;
    PublicPrinter_view::jk(this, Report, name);
}

QString KuaiDiDan::designerQuery() const {
    bool ok = false;
    const qint64 k = bound(KaiDanXuHao->text()).toLongLong(&ok);
    if (!ok)
        return QStringLiteral("select * from KD_业务_快递_开单");
    return QStringLiteral("select * from KD_业务_快递_开单 where 序号=%1").arg(k);
}

void KuaiDiDan::XiuGaiMoBan() {
    const QString sql = designerQuery();
    const QString name = bound(Text2->text());
    // A new courier form without a layout yet opens on an empty one.
    if (!tiquFile(name, true)) {
        platform::msgbox(QStringLiteral("提取格式模板出错"), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return;
    }
    // The designer reads through the shared connection; it gets the
    // template name, the layout file and the query, never a connection string.
    QWidget *designer = core::windows::create(QStringLiteral("SheJiGeShi"));
    if (!designer)
        return;
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setProperty("strMbmc", name);
    designer->setProperty("strFile", m_reportFile);
    designer->setProperty("main_sql", sql);
    platform::showModal(designer);
}

void KuaiDiDan::Report_PrintEnd() {
    // The record the report showed; without a report yet, the one last saved.
    const std::shared_ptr<platform::RecordSet> record = m_printed ? m_printed : m_saved;
    if (!record || record->empty())
        return;
    try {
        if (waybill::recordPrinted(MainModule::db(), *record, QDateTime::currentDateTime()))
            Label2->setText(QStringLiteral("已打印"));
    } catch (const platform::DbError &e) {
        core::showError(kName, QStringLiteral("copy_db_to_db"), e.description());
    }
}
