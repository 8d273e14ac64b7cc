/*
 * Checks a template's name, picture and layout before they are used, and answers questions about
 * stored templates from the database. The checks report by return value and show nothing; the
 * matching text functions supply the wording, so the caller decides when to show a message. The
 * database lookups let their errors through to the caller.
 */
#include "templates/templatestore.h"

#include "core/mainmodule.h"
#include "core/settings.h"
#include "core/windows.h"
#include "platform/http.h"
#include "platform/picture.h"
#include "platform/report/layoutio.h"
#include "platform/safepath.h"
#include "platform/seams.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace templatestore {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const core::RowKind &templateRowKind() {
    static const core::RowKind k{QStringLiteral("KD_快递单模板"), QStringLiteral("序号"), {QStringLiteral("模板名称")}};
    return k;
}

// Both forms matter: trimming would strip a trailing tab, so only the check of the untrimmed name
// refuses that control character.
bool safeTemplateName(const QString &name) {
    // " . " would name the folder itself once trimmed.
    return platform::isSafePathComponent(name) && platform::isSafePathComponent(name.trimmed());
}

QString templateFile(const QString &name) {
    return safeTemplateName(name) ? platform::pathInside(MainModule::templateFolder(), name.trimmed()) : QString();
}

QString unsafeNameText() {
    return QStringLiteral("模板名称不能用作文件名：不能是“.”或“..”，不能有“/”、“\\”或控制字符，也不能超过255个字节，请修改");
}

bool pictureReadable(const QString &path) {
    return QFileInfo(path).isFile() && !platform::picture::fromFile(path).isNull();
}

QString unreadablePictureText() { return QStringLiteral("快递单底片不是可以读取的图片文件，请重新选择"); }

QString reportLayoutProblem(const QString &path) {
    if (!QFileInfo(path).isFile())
        return QStringLiteral("找不到文件“%1”").arg(path);
    try {
        platform::report::readLayoutFile(path);
        return QString();
    } catch (const platform::report::LayoutError &e) {
        // An empty result means the layout loads, so an error without a message must be given some
        // text or it would pass as success.
        return e.message().isEmpty() ? QStringLiteral("无法读取") : e.message();
    }
}

QString unloadableLayoutText(const QString &why) {
    return QStringLiteral("快递单格式文件不是本软件的报表格式，无法导入。\n") + why;
}

// Root and request are joined without a separator, so the root setting has to end in the slash
// itself.
QString serverAddress(const QString &request) {
    const QString root = core::settings::templateServerRoot();
    return platform::http::allowedAddress(root) ? root + request : QString();
}

// Should several rows carry the flag, the lowest rowid wins, which keeps the answer the same from
// call to call. No flagged row gives nullopt, which stays distinct from a default whose name is
// empty.
std::optional<QString> defaultTemplate() {
    const platform::RecordSet rs =
        MainModule::db().query(QStringLiteral("select 模板名称 from KD_快递单模板 where 默认='1' order by rowid"));
    if (rs.empty())
        return std::nullopt;
    return rs.text(0, QStringLiteral("模板名称"));
}

bool templateExists(const QString &name) {
    return !MainModule::db()
                .query(QStringLiteral("select 1 from KD_快递单模板 where 模板名称=? limit 1"), {name})
                .empty();
}

qint64 historyRowsUsing(const QString &name) {
    return MainModule::db()
        .scalar(QStringLiteral("select count(*) from KD_业务_快递_开单_OK where 模板名称=?"), {name})
        .toLongLong();
}

void showTemplateMissing(const QString &name) {
    platform::msgbox(QStringLiteral("这张快递单使用的模板“%1”已被删除，不能再打开。\r\n\r\n"
                                    "单据的内容仍保存在快递单历史记录中，可以查看和导出。")
                         .arg(name),
                     platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

void askForDefaultTemplate() {
    platform::msgbox(QStringLiteral("必须选择一个默认格式"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                     QStringLiteral("提示"));
    // The guarded pointer turns null if the window is destroyed while it is shown, and the delete
    // below then does nothing.
    QPointer<QWidget> w = core::windows::create(QStringLiteral("KuaiDiDanGeShi"));
    if (w)
        platform::showModal(w);
    delete w.data();
}

} // namespace templatestore
