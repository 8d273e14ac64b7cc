#pragma once
// Files a template is made of, written into the test's program folder.
#include "platform/codepage.h"
#include "platform/report/layout.h"
#include "platform/report/layoutio.h"
#include "tests/common/testenv.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace fixtures {

// A PNG of the given size and colour; its bytes.
inline QByteArray png(int w, int h, const QColor &c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

inline QString writePicture(testenv::Home &home, const QString &name, int w, int h, const QColor &c) {
    const QString path = home.path(name);
    testenv::writeFile(path, png(w, h, c));
    return path;
}

// A report layout our engine loads, titled so that files differ.
inline QString writeReport(testenv::Home &home, const QString &name, const QString &title) {
    platform::report::Layout l;
    l.title = title;
    const QString path = home.path(name);
    platform::report::writeLayoutFile(l, path);
    return path;
}

// One layout CSV line: 编号, 模板名称, 窗体名称, 控件名称, 附加数据, 宽度, 高度, 左部, 顶部, 显示.
inline QString line(int id, const QString &control, const QString &tag, int w, int h, int left, int top,
                    const QString &show = QStringLiteral("1")) {
    return QStringLiteral("%1,旧模板,KuaiDiDan,%2,%3,%4,%5,%6,%7,%8")
        .arg(id)
        .arg(control, tag)
        .arg(w)
        .arg(h)
        .arg(left)
        .arg(top)
        .arg(show);
}

inline QString writeCsv(testenv::Home &home, const QString &name, const QStringList &lines,
                        const QString &eol = QStringLiteral("\r\n")) {
    const QString path = home.path(name);
    testenv::writeFile(path, platform::gbk::encode(lines.join(eol) + eol));
    return path;
}

} // namespace fixtures
