// Excel 2007 workbooks: the parts of the package are read with minizip's
// unzip and parsed with QXmlStreamReader; element names are matched without
// their namespace prefix, as writers differ in prefixes.
//
// minizip is called directly: the program links it ahead of everything else
// for libxlsxwriter (CMakeLists.txt), and a QuaZip linked beside it would have
// its internal unzip calls land in minizip's copies and crash.
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <minizip/unzip.h>

namespace platform::sheet {

namespace {

// A package part larger than this is refused (a zip bomb would otherwise
// fill the memory).
constexpr qint64 kMaxPartBytes = qint64(512) * 1024 * 1024;

struct Failure {
    QString reason;
};

class Package {
public:
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {
        if (!m_zip)
            throw Failure{QStringLiteral("不是 xlsx 工作簿（无法按 zip 打开）")};
    }
    ~Package() { unzClose(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &name) {
        return !name.isEmpty() && unzLocateFile(m_zip, name.toUtf8().constData(), 2) == UNZ_OK;
    }
    QByteArray read(const QString &name) {
        if (!has(name))
            throw Failure{QStringLiteral("工作簿缺少 %1").arg(name)};
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw Failure{QStringLiteral("无法读取 %1").arg(name)};
        QByteArray out;
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            if (out.size() + n > kMaxPartBytes) {
                unzCloseCurrentFile(m_zip);
                throw Failure{tooLargeText()};
            }
            out.append(buf, n);
        }
        // Closing checks the CRC of what was read.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || n < 0)
            throw Failure{QStringLiteral("%1 已损坏").arg(name)};
        return out;
    }

private:
    unzFile m_zip;
};

// "_x000D_" and the like stand for characters XML cannot carry.
QString unescapeText(const QString &s) {
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') && s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Resolves a relationship target against the folder of the part that names it.
QString resolve(const QString &base, const QString &target) {
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = base.split(QLatin1Char('/'));
    parts.removeLast();
    for (const QString &p : target.split(QLatin1Char('/'))) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".") && !p.isEmpty())
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

QString relsOf(const QString &part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString type, target;
};

QHash<QString, Relationship> readRels(Package &pkg, const QString &part) {
    QHash<QString, Relationship> out;
    const QString rels = relsOf(part);
    if (!pkg.has(rels))
        return out;
    QXmlStreamReader x(pkg.read(rels));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
            const auto a = x.attributes();
            out.insert(a.value(QLatin1String("Id")).toString(),
                       {a.value(QLatin1String("Type")).toString(),
                        resolve(part, a.value(QLatin1String("Target")).toString())});
        }
    }
    return out;
}

QString relTarget(const QHash<QString, Relationship> &rels, const QString &typeEnd) {
    for (const auto &r : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return QString();
}

// The text of an <si> or <is> element: its <t>, or the <t> of every rich-text
// run joined; phonetic runs are not part of the value.
QString readStringItem(QXmlStreamReader &x) {
    QString out;
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("t")) {
                out += x.readElementText();
            } else if (x.name() == QLatin1String("rPh") || x.name() == QLatin1String("phoneticPr")) {
                x.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return unescapeText(out);
}

QStringList readSharedStrings(Package &pkg, const QString &part) {
    QStringList out;
    if (part.isEmpty() || !pkg.has(part))
        return out;
    QXmlStreamReader x(pkg.read(part));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) {
            out << readStringItem(x);
            if (out.size() > kMaxCells)
                throw Failure{tooLargeText()};
        }
    }
    if (x.hasError())
        throw Failure{QStringLiteral("共享字符串已损坏：%1").arg(x.errorString())};
    return out;
}

void readStyles(Package &pkg, const QString &part, NumberFormats &formats) {
    if (part.isEmpty() || !pkg.has(part))
        return;
    QXmlStreamReader x(pkg.read(part));
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            if (x.name() == QLatin1String("numFmt"))
                formats.codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                     a.value(QLatin1String("formatCode")).toString());
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && x.name() == QLatin1String("xf"))
                formats.xfFormat.push_back(a.value(QLatin1String("numFmtId")).toInt());
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
}

// "B12" → row 11, column 1; false for a reference outside a sheet.
bool parseRef(QStringView ref, int &row, int &col) {
    int i = 0, c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > 1048576)
        return false;
    row = r - 1;
    col = c - 1;
    return true;
}

// An ISO 8601 date or date-time value (cells of type "d").
QString isoDateText(const QString &v, DateKind kind) {
    QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.left(10), Qt::ISODate), QTime(0, 0));
    if (!dt.isValid())
        return v;
    const QString date = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = dt.time().toString(QStringLiteral("hh:mm:ss"));
    if (kind == DateKind::Time)
        return time;
    if (kind == DateKind::DateTime || (kind == DateKind::None && dt.time() != QTime(0, 0)))
        return date + QLatin1Char(' ') + time;
    return date;
}

void readSheet(Package &pkg, const QString &part, const QStringList &strings, const NumberFormats &formats,
               CellGrid &cells) {
    QXmlStreamReader x(pkg.read(part));
    int row = -1, col = -1;
    auto fail = [] { throw Failure{tooLargeText()}; };
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const QStringView name = x.name();
        if (name == QLatin1String("row")) {
            const QStringView r = x.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int n = r.toInt(&ok);
            row = ok && n >= 1 && n <= 1048576 ? n - 1 : row + 1;
            col = -1;
        } else if (name == QLatin1String("c")) {
            const auto a = x.attributes();
            const QStringView ref = a.value(QLatin1String("r"));
            if (ref.isEmpty()) {
                ++col;
                row = std::max(row, 0);
            } else if (!parseRef(ref, row, col)) {
                throw Failure{QStringLiteral("单元格位置 %1 无效").arg(ref.toString())};
            }
            const QString type = a.value(QLatin1String("t")).toString();
            const int xf = a.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
                if (!x.isStartElement())
                    continue;
                if (x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    hasValue = true;
                } else if (x.name() == QLatin1String("is")) {
                    value = readStringItem(x);
                    hasValue = true;
                } else {
                    x.skipCurrentElement();
                }
            }
            if (!hasValue)
                continue;
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.trimmed().toInt(&ok);
                text = ok ? strings.value(i) : QString();
            } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                text = unescapeText(value);
            } else if (type == QLatin1String("b")) {
                text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("d")) {
                text = isoDateText(value.trimmed(), formats.kindOfXf(xf));
            } else {
                bool ok = false;
                const double d = value.trimmed().toDouble(&ok);
                text = ok ? formats.numberText(d, xf) : value;
            }
            if (!cells.put(row, col, text))
                fail();
        } else if (name == QLatin1String("mergeCell")) {
            const QStringList ends = x.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
            int r0, c0, r1, c1;
            if (ends.size() == 2 && parseRef(ends[0], r0, c0) && parseRef(ends[1], r1, c1))
                cells.merge(std::min(r0, r1), std::max(r0, r1), std::min(c0, c1), std::max(c0, c1));
        }
    }
    if (x.hasError())
        throw Failure{QStringLiteral("工作表已损坏：%1").arg(x.errorString())};
}

} // namespace

Result readXlsx(const QString &path, Layout layout) {
    try {
        Package pkg(path);
        const QString workbook = [&] {
            const QString t = relTarget(readRels(pkg, QString()), QStringLiteral("/officeDocument"));
            return t.isEmpty() ? QStringLiteral("xl/workbook.xml") : t;
        }();
        const auto rels = readRels(pkg, workbook);
        NumberFormats formats;
        struct SheetEntry {
            QString name, rel;
        };
        std::vector<SheetEntry> sheets;
        {
            QXmlStreamReader x(pkg.read(workbook));
            while (!x.atEnd()) {
                x.readNext();
                if (!x.isStartElement())
                    continue;
                if (x.name() == QLatin1String("workbookPr")) {
                    const QStringView v = x.attributes().value(QLatin1String("date1904"));
                    formats.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
                } else if (x.name() == QLatin1String("sheet")) {
                    SheetEntry e;
                    for (const auto &a : x.attributes()) {
                        if (a.name() == QLatin1String("name"))
                            e.name = a.value().toString();
                        else if (a.name() == QLatin1String("id") && !a.prefix().isEmpty())
                            e.rel = a.value().toString();
                    }
                    sheets.push_back(e);
                }
            }
            if (x.hasError())
                throw Failure{QStringLiteral("工作簿已损坏：%1").arg(x.errorString())};
        }
        const SheetEntry *chosen = nullptr;
        for (const auto &s : sheets) {
            if (layout == Layout::FirstSheet
                || s.name.compare(QLatin1String("Sheet1"), Qt::CaseInsensitive) == 0) {
                chosen = &s;
                break;
            }
        }
        if (!chosen)
            throw Failure{layout == Layout::FirstSheet ? QStringLiteral("工作簿中没有工作表")
                                                       : QStringLiteral("找不到工作表 Sheet1")};
        const QString sheetPart = rels.value(chosen->rel).target;
        if (sheetPart.isEmpty())
            throw Failure{QStringLiteral("找不到工作表 %1 的内容").arg(chosen->name)};
        const QStringList strings = readSharedStrings(pkg, relTarget(rels, QStringLiteral("/sharedStrings")));
        readStyles(pkg, relTarget(rels, QStringLiteral("/styles")), formats);
        CellGrid cells;
        readSheet(pkg, sheetPart, strings, formats, cells);
        return cells.toTable(layout);
    } catch (const Failure &f) {
        Result r;
        r.error = f.reason;
        return r;
    }
}

} // namespace platform::sheet
