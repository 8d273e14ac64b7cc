#pragma once
// A template server on the loopback test server: the list page gslist.asp
// (GBK, narrowed by kdgs in GBK %-form) and file_download.asp?id=N&filetype=
// mb|bj|dp over the packages it holds (404 for a file a package lacks).
#include "platform/codepage.h"
#include "platform/report/layout.h"
#include "platform/report/layoutio.h"
#include "tests/common/httpserver.h"
#include "tests/templates/fixtures.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <vector>

namespace templateserver {

struct Package {
    QString xh, name, time, company, size;
    QByteArray report, layout, picture; // filetype mb, bj, dp
};

// Tags and sizes of the layout lines of a package: the picture, 60 boxes, a tick box.
inline QStringList layoutLines(const QString &tag = QStringLiteral("收件人姓名")) {
    QStringList lines{fixtures::line(1, QStringLiteral("Image1"), QStringLiteral("底图"), 9000, 4500, 0, 0)};
    for (int i = 0; i < 60; ++i)
        lines << fixtures::line(i + 2, QStringLiteral("Text1(%1)").arg(i), tag, 1500, 300, 100 * i, 50 * i);
    lines << fixtures::line(62, QStringLiteral("CheckBox2(0)"), QStringLiteral("保价"), 300, 300, 10, 20);
    return lines;
}

// A complete package: a PNG picture, a report layout of our engine titled
// with the name, a 62-line GBK layout CSV.
inline Package package(const QString &xh, const QString &name, const QString &company, const QColor &colour,
                       const QStringList &lines = layoutLines()) {
    Package p{xh, name, QStringLiteral("2026-12-01"), company, QStringLiteral("230*127"), {}, {}, {}};
    QTemporaryDir dir;
    platform::report::Layout l;
    l.title = name;
    const QString file = dir.filePath(QStringLiteral("r"));
    platform::report::writeLayoutFile(l, file);
    p.report = testenv::fileBytes(file);
    p.layout = platform::gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    p.picture = fixtures::png(230, 127, colour);
    return p;
}

// A list page of rows as the server writes it.
inline QString page(const std::vector<Package> &rows) {
    QString out = QStringLiteral("<html>格式名称 模板名称 上传时间<br>总开始");
    for (const Package &p : rows)
        out += QStringLiteral("[序号]%1[/序号][模板名称]%2[/模板名称][上传时间]%3[/上传时间]"
                              "[快递公司名]%4[/快递公司名][票据尺寸]%5[/票据尺寸]行结束\r\n")
                   .arg(p.xh, p.name, p.time, p.company, p.size);
    return out + QStringLiteral("总结束</html>");
}

class Server {
public:
    std::vector<Package> packages;
    testhttp::Server http;

    Server() {
        http.setHandler([this](const QString &path, const QByteArray &query, testhttp::Route &route) {
            if (path == QLatin1String("gslist.asp")) {
                route = testhttp::Route::file(platform::gbk::encode(page(listed(query))));
                return true;
            }
            if (path != QLatin1String("file_download.asp"))
                return false;
            const QUrlQuery q{QString::fromLatin1(query)};
            const QString type = q.queryItemValue(QStringLiteral("filetype"));
            for (const Package &p : packages)
                if (p.xh == q.queryItemValue(QStringLiteral("id"))) {
                    const QByteArray *bytes = type == QLatin1String("mb")   ? &p.report
                                              : type == QLatin1String("bj") ? &p.layout
                                              : type == QLatin1String("dp") ? &p.picture
                                                                            : nullptr;
                    if (bytes && !bytes->isEmpty()) {
                        route = testhttp::Route::file(*bytes);
                        return true;
                    }
                }
            route = testhttp::Route::answer(404);
            return true;
        });
    }
    QString root() const { return http.root(); }

private:
    // kdgs is the company's GBK bytes in %-form, a blank as "+".
    std::vector<Package> listed(const QByteArray &query) const {
        QByteArray company;
        for (const QByteArray &item : query.split('&'))
            if (item.startsWith("kdgs="))
                company = QByteArray::fromPercentEncoding(item.mid(5).replace('+', ' '));
        std::vector<Package> out;
        for (const Package &p : packages)
            if (company.isEmpty() || platform::gbk::encode(p.company) == company)
                out.push_back(p);
        return out;
    }
};

} // namespace templateserver
