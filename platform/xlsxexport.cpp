#include "platform/xlsxexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <xlsxwriter.h>

namespace platform::xlsx {

namespace {

bool fail(QString *error, const QString &reason) {
    if (error)
        *error = reason;
    return false;
}

QString lxwReason(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// libxlsxwriter's zip calls go to the first zipOpen of the program. QuaZip
// exports one of the same name that takes a different first argument; a
// program linked with QuaZip ahead of minizip would crash in it, so such a
// program gets a reason instead.
QString zipLibraryProblem() {
    static const QString problem = [] {
        Dl_info info{};
        void *f = dlsym(RTLD_DEFAULT, "zipOpen");
        if (!f || !dladdr(f, &info) || !info.dli_fname)
            return QStringLiteral("找不到 minizip 库");
        const QString lib = QString::fromLocal8Bit(info.dli_fname);
        if (!lib.contains(QStringLiteral("minizip")))
            return QStringLiteral("zipOpen 来自 %1 而不是 minizip，程序链接顺序有误").arg(lib);
        return QString();
    }();
    return problem;
}

} // namespace

bool writeTextSheet(const QString &path, const QString &sheetName, int rows, int cols, const CellText &text,
                    QString *error) {
    return writeSheet(path, sheetName, rows, cols, text, {}, error);
}

bool writeSheet(const QString &path, const QString &sheetName, int rows, int cols, const CellText &text,
                const CellIsNumber &isNumber, QString *error) {
    if (path.isEmpty())
        return fail(error, QStringLiteral("没有文件名"));
    if (rows > int(LXW_ROW_MAX) || cols > int(LXW_COL_MAX))
        return fail(error, QStringLiteral("超出电子表格的最大行数或列数"));
    if (const QString p = zipLibraryProblem(); !p.isEmpty())
        return fail(error, p);
    const QFileInfo target(path);
    if (target.isDir())
        return fail(error, QStringLiteral("%1 是一个文件夹").arg(QDir::toNativeSeparators(path)));

    // Written next to the target and moved over it at the end, so a failed
    // export never leaves a broken file in place of a good one.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!part.open())
        return fail(error, part.errorString());
    const QString partPath = part.fileName();
    part.close();
    const QByteArray partName = QFile::encodeName(partPath);

    // Rows are written in order, so the library can stream them to disk
    // instead of holding every cell.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(partName.constData(), &options);
    if (!wb)
        return fail(error, QStringLiteral("无法创建工作簿"));
    const QByteArray sheet = sheetName.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.isEmpty() ? nullptr : sheet.constData());
    lxw_format *asText = workbook_add_format(wb);
    format_set_num_format(asText, "@");

    QString reason;
    if (!ws)
        reason = QStringLiteral("工作表名称无效：%1").arg(sheetName);
    for (int r = 0; ws && reason.isEmpty() && r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QString t = text(r, c);
            if (t.isEmpty())
                continue;
            bool number = false;
            double value = 0;
            if (isNumber && isNumber(r, c))
                value = QString(t).remove(QLatin1Char(',')).trimmed().toDouble(&number);
            const QByteArray utf8 = t.toUtf8();
            const lxw_error e = number ? worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), value, nullptr)
                                       : worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8.constData(), asText);
            if (e != LXW_NO_ERROR) {
                reason = QStringLiteral("第%1行第%2列：%3").arg(r + 1).arg(c + 1).arg(lxwReason(e));
                break;
            }
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (reason.isEmpty() && closed != LXW_NO_ERROR)
        reason = lxwReason(closed);
    if (reason.isEmpty() && std::rename(partName.constData(), QFile::encodeName(path).constData()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) {
        QFile::remove(partPath);
        return fail(error, reason);
    }
    // The file has moved: nothing is left for the temporary file to remove.
    part.setAutoRemove(false);
    // The temporary file was private (0600); give the export the usual mode.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace platform::xlsx
