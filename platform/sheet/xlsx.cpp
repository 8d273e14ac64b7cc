// Excel 2007 workbooks: the parts of the package are inflated by minizip's
// unzip as QXmlStreamReader parses them; element names are matched without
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
#include <QIODevice>
#include <QXmlStreamReader>
#include <minizip/unzip.h>

namespace platform::sheet {

namespace {

// Zip bombs: a part may inflate to at most this, and the parts read from one
// package together to twice this.
constexpr qint64 kMaxPartBytes = kMaxFileBytes;
constexpr qint64 kMaxPackageBytes = 2 * kMaxPartBytes;
// The XML reader holds a whole text, tag, comment or CDATA section in memory
// and takes ages over a long one; no real workbook's is near this (a cell
// holds at most 32,767 characters).
constexpr qint64 kMaxRunBytes = qint64(1024) * 1024;
// It compares each attribute of an element with all the others, and keeps
// some hundred bytes for every element still open; workbook parts use a few
// dozen attributes at most and nest a dozen deep.
constexpr int kMaxAttributes = 100;
constexpr int kMaxDepth = 256;
// The XML reader's work on a part, in steps of about one start tag: each
// attribute adds a share, growing with the attributes before it in the tag
// (it compares each with the others). A cell takes two to four steps (a row
// of one cell with its attributes the most); 30 million empty cells would
// take the XML reader ten seconds.
constexpr qint64 kStep = 8; // work is counted in eighths of a step
constexpr qint64 kMaxPartWork = 5 * kMaxCells * kStep;
// Entries of the zip, and relationships of one part: a real workbook has a
// few for each sheet, picture and chart.
constexpr int kMaxEntries = 16384;
constexpr int kMaxRelationships = 4 * kMaxSheets;
// Part names longer than this are never looked up.
constexpr int kMaxNameBytes = 1024;

struct Failure {
    QString reason;
};

// Watches a part's bytes on their way to the XML reader, so that no single
// text, tag, comment, CDATA section or processing instruction grows beyond
// kMaxRunBytes, no element has more than kMaxAttributes attributes and none
// lies deeper than kMaxDepth. A document type declaration is refused: its
// entities would let a few bytes expand to gigabytes. So is a NUL byte:
// workbook parts are UTF-8, and in UTF-16 or UTF-32 the bytes could not be
// watched this way.
class MarkupGuard {
public:
    // Empty while the bytes keep the rules, else why not.
    QString feed(const char *p, qint64 n) {
        for (qint64 i = 0; i < n; ++i) {
            const char c = p[i];
            if (c == '\0')
                return unsupported();
            if (++m_run > kMaxRunBytes)
                return QStringLiteral("工作簿中有超长的内容，无法读取");
            if (m_work > kMaxPartWork)
                return bookTooLargeText();
            switch (m_state) {
            case Text:
                if (c == '<')
                    enter(Open);
                break;
            case Open:
                if (c == '!') {
                    m_bang.clear();
                    enter(Bang);
                } else if (c == '?') {
                    enter(Pi);
                } else {
                    enter(Tag);
                    m_closing = c == '/';
                    m_attributes = 0;
                    m_last[1] = c;
                    if (!m_closing)
                        m_work += kStep;
                }
                break;
            case Bang:
                m_bang += c;
                if (m_bang == "--")
                    enter(Comment);
                else if (m_bang == "[CDATA[")
                    enter(CData);
                else if (!QByteArrayView("--").startsWith(m_bang) && !QByteArrayView("[CDATA[").startsWith(m_bang))
                    return unsupported(); // <!DOCTYPE and the like
                break;
            case Tag:
                if (m_quote) {
                    if (c == m_quote)
                        m_quote = 0;
                    break;
                }
                if (c == '"' || c == '\'') {
                    m_quote = c;
                } else if (c == '=') {
                    if (++m_attributes > kMaxAttributes)
                        return unsupported();
                    m_work += 1 + m_attributes / 2;
                } else if (c == '>') {
                    if (m_closing)
                        m_depth = qMax(0, m_depth - 1);
                    else if (m_last[1] != '/' && ++m_depth > kMaxDepth)
                        return unsupported();
                    enter(Text);
                    break;
                }
                m_last[1] = c;
                break;
            case Comment:
            case CData:
            case Pi: {
                const char *end = m_state == Comment ? "--" : m_state == CData ? "]]" : "?";
                if (c == '>' && (m_state == Pi ? m_last[1] == '?' : m_last[0] == end[0] && m_last[1] == end[1]))
                    enter(Text);
                else
                    m_last[0] = m_last[1], m_last[1] = c;
                break;
            }
            }
        }
        return QString();
    }

private:
    enum State { Text, Open, Bang, Tag, Comment, CData, Pi };
    static QString unsupported() { return QStringLiteral("工作簿中有不支持的内容，无法读取"); }
    void enter(State s) {
        m_state = s;
        m_run = 0;
        m_quote = 0;
        m_last[0] = m_last[1] = 0;
    }
    State m_state = Text;
    qint64 m_run = 0;
    int m_depth = 0;        // elements open
    bool m_closing = false; // the tag is an end tag
    int m_attributes = 0;   // of the tag
    qint64 m_work = 0;
    char m_quote = 0;
    char m_last[2] = {0, 0};
    QByteArray m_bang; // what follows "<!" so far
};

class Package {
public:
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {
        if (!m_zip)
            throw Failure{QStringLiteral("不是 xlsx 工作簿（无法按 zip 打开）")};
        const QString why = index();
        if (!why.isEmpty()) {
            unzClose(m_zip);
            throw Failure{why};
        }
    }
    ~Package() { unzClose(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &name) const { return !name.isEmpty() && m_entries.contains(name.toLower()); }

private:
    friend class PartStream;
    struct Entry {
        unz64_file_pos pos;
        quint64 size; // inflated, as the directory claims
    };

    // The central directory is read once into an index: unzip's own look-up
    // walks the whole directory each time. Empty, or why not.
    QString index() {
        unz_global_info64 global;
        if (unzGetGlobalInfo64(m_zip, &global) != UNZ_OK)
            return QStringLiteral("不是 xlsx 工作簿（无法按 zip 打开）");
        if (global.number_entry > quint64(kMaxEntries))
            return bookTooLargeText();
        char name[kMaxNameBytes + 1];
        int count = 0;
        for (int rc = unzGoToFirstFile(m_zip); rc == UNZ_OK; rc = unzGoToNextFile(m_zip)) {
            // unzip walks on past the count when the directory claims 65,535.
            if (++count > kMaxEntries)
                return bookTooLargeText();
            unz_file_info64 info;
            Entry e;
            if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
                || unzGetFilePos64(m_zip, &e.pos) != UNZ_OK)
                break;
            if (info.size_filename > quint64(kMaxNameBytes))
                continue;
            e.size = info.uncompressed_size;
            // Names are compared without regard to letter case, the first of
            // equal names counting, as unzip's look-up did.
            const QString key = QString::fromUtf8(name, qsizetype(info.size_filename)).toLower();
            if (!m_entries.contains(key))
                m_entries.insert(key, e);
        }
        return QString();
    }

    unzFile m_zip;
    QHash<QString, Entry> m_entries;
    qint64 m_claimed = 0; // the sizes of the parts opened so far
};

// One part of the package, inflated as the XML reader asks for more, never
// held whole. Only one part of a package is open at a time.
class PartStream : public QIODevice {
public:
    PartStream(Package &pkg, const QString &name) : m_pkg(pkg), m_name(name) {
        const auto entry = pkg.m_entries.constFind(name.toLower());
        if (name.isEmpty() || entry == pkg.m_entries.constEnd())
            throw Failure{QStringLiteral("工作簿缺少 %1").arg(name)};
        // unzip inflates no more than the size the zip's directory gives, so
        // the caps hold when checked against that size.
        if (entry->size > quint64(kMaxPartBytes))
            throw Failure{bookTooLargeText()};
        m_size = qint64(entry->size);
        pkg.m_claimed += qint64(entry->size);
        if (pkg.m_claimed > kMaxPackageBytes)
            throw Failure{bookTooLargeText()};
        unz64_file_pos pos = entry->pos;
        if (unzGoToFilePos64(pkg.m_zip, &pos) != UNZ_OK || unzOpenCurrentFile(pkg.m_zip) != UNZ_OK)
            throw Failure{QStringLiteral("无法读取 %1").arg(name)};
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~PartStream() override {
        if (!m_ended)
            unzCloseCurrentFile(m_pkg.m_zip);
    }
    bool isSequential() const override { return true; }
    // Thousandths of the part inflated so far, by the size the directory gives.
    int permille() const { return m_size > 0 ? int(qMin<qint64>(1000, m_inflated * 1000 / m_size)) : 0; }
    // Why the part was refused, if it was.
    const QString &refusal() const { return m_refusal; }

protected:
    qint64 readData(char *data, qint64 max) override {
        if (!m_refusal.isEmpty())
            return -1;
        if (m_ended)
            return 0;
        const int n = unzReadCurrentFile(m_pkg.m_zip, data, unsigned(qMin<qint64>(max, 1 << 20)));
        if (n <= 0) {
            // Closing checks the CRC of what was read.
            m_ended = true;
            if (unzCloseCurrentFile(m_pkg.m_zip) != UNZ_OK || n < 0)
                return refuse(QStringLiteral("%1 已损坏").arg(m_name));
            return 0;
        }
        m_inflated += n;
        const QString why = m_guard.feed(data, n);
        if (!why.isEmpty())
            return refuse(why);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 refuse(const QString &why) {
        m_refusal = why;
        return -1;
    }
    Package &m_pkg;
    QString m_name;
    MarkupGuard m_guard;
    bool m_ended = false;
    qint64 m_size = 0, m_inflated = 0;
    QString m_refusal;
};

// A part read by the XML reader straight from the package.
class XmlPart {
public:
    XmlPart(Package &pkg, const QString &name) : m_stream(pkg, name), m_xml(&m_stream) {
        // Names are matched without their prefix; resolving prefixes would
        // only cost time (it grows with the declarations in scope).
        m_xml.setNamespaceProcessing(false);
    }
    QXmlStreamReader &xml() { return m_xml; }
    int permille() const { return m_stream.permille(); }
    // After reading: throws the stream's refusal, else the XML reader's
    // error put into `xmlError` ("%1"), when one is given.
    void finish(const QString &xmlError = QString()) const {
        if (!m_stream.refusal().isEmpty())
            throw Failure{m_stream.refusal()};
        if (m_xml.hasError() && !xmlError.isEmpty())
            throw Failure{xmlError.arg(m_xml.errorString())};
    }

private:
    PartStream m_stream;
    QXmlStreamReader m_xml;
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
    XmlPart in(pkg, rels);
    QXmlStreamReader &x = in.xml();
    int count = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
            if (++count > kMaxRelationships) // counted as read: equal ids would not grow the table
                throw Failure{bookTooLargeText()};
            const auto a = x.attributes();
            out.insert(a.value(QLatin1String("Id")).toString(),
                       {a.value(QLatin1String("Type")).toString(),
                        resolve(part, a.value(QLatin1String("Target")).toString())});
        }
    }
    in.finish();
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
                if (out.size() <= kMaxCellText) // the rest is cut anyway
                    out += x.readElementText();
                else
                    x.skipCurrentElement();
            } else if (x.name() == QLatin1String("rPh") || x.name() == QLatin1String("phoneticPr")) {
                x.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return cellText(unescapeText(out));
}

// The texts are cut here and counted against the sheet's text budget once:
// cells share them.
QStringList readSharedStrings(Package &pkg, const QString &part, CellGrid &cells) {
    QStringList out;
    if (part.isEmpty() || !pkg.has(part))
        return out;
    XmlPart in(pkg, part);
    QXmlStreamReader &x = in.xml();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) {
            out << readStringItem(x);
            if (out.size() > kMaxCells)
                throw Failure{tooLargeText()};
            if (!cells.keep(out.constLast().size()))
                throw Failure{cells.refusal()};
        }
    }
    in.finish(QStringLiteral("共享字符串已损坏：%1"));
    return out;
}

void readStyles(Package &pkg, const QString &part, NumberFormats &formats) {
    if (part.isEmpty() || !pkg.has(part))
        return;
    XmlPart in(pkg, part);
    QXmlStreamReader &x = in.xml();
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            bool kept = true;
            if (x.name() == QLatin1String("numFmt"))
                kept = formats.setCode(a.value(QLatin1String("numFmtId")).toInt(),
                                       a.value(QLatin1String("formatCode")).toString());
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && x.name() == QLatin1String("xf"))
                kept = formats.addXf(a.value(QLatin1String("numFmtId")).toInt());
            if (!kept)
                throw Failure{bookTooLargeText()};
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    in.finish();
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
               CellGrid &cells, const Progress &progress) {
    XmlPart in(pkg, part);
    QXmlStreamReader &x = in.xml();
    int row = -1, col = -1;
    int shown = -1;
    unsigned tags = 0;
    auto check = [&cells](bool kept) {
        if (!kept)
            throw Failure{cells.refusal()};
    };
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Asked every few thousand tags: the part's size says how far we are.
        if (progress && (++tags & 0xFFF) == 0 && in.permille() != shown)
            progress(shown = in.permille());
        const QStringView name = x.name();
        if (name == QLatin1String("c")) {
            // Kept until the cell is read: the views below point into it.
            const QXmlStreamAttributes a = x.attributes();
            QStringView ref, type;
            int xf = 0;
            for (const QXmlStreamAttribute &at : a) {
                const QStringView n = at.qualifiedName();
                if (n == QLatin1String("r"))
                    ref = at.value();
                else if (n == QLatin1String("t"))
                    type = at.value();
                else if (n == QLatin1String("s"))
                    xf = at.value().toInt();
            }
            if (ref.isEmpty()) {
                // Cells without a place follow the one before; they count
                // against the sheet's columns all the same.
                ++col;
                row = std::max(row, 0);
                if (col >= kMaxColumns)
                    throw Failure{tooWideText()};
            } else if (!parseRef(ref, row, col)) {
                throw Failure{QStringLiteral("单元格位置 %1 无效").arg(ref.toString())};
            }
            QString value;
            bool hasValue = false;
            while (!x.atEnd()) {
                const auto token = x.readNext();
                if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                    break;
                if (token != QXmlStreamReader::StartElement)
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
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.trimmed().toInt(&ok);
                check(cells.putShared(row, col, ok ? strings.value(i) : QString()));
                continue;
            }
            QString text;
            if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                text = unescapeText(value);
            } else if (type == QLatin1String("b")) {
                text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("d")) {
                text = isoDateText(value.trimmed(), formats.kindOfXf(xf));
            } else if (formats.kindOfXf(xf) == DateKind::None && isPlainNumber(value)) {
                text = value;
            } else {
                bool ok = false;
                const double d = value.trimmed().toDouble(&ok);
                text = ok ? formats.numberText(d, xf) : value;
            }
            check(cells.put(row, col, text));
        } else if (name == QLatin1String("row")) {
            const QStringView r = x.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int n = r.toInt(&ok);
            row = ok && n >= 1 && n <= kMaxRows ? n - 1 : row + 1;
            col = -1;
            if (row >= kMaxRows)
                throw Failure{tooWideText()};
        } else if (name == QLatin1String("mergeCell")) {
            const QStringList ends = x.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
            int r0, c0, r1, c1;
            if (ends.size() == 2 && parseRef(ends[0], r0, c0) && parseRef(ends[1], r1, c1))
                check(cells.merge(std::min(r0, r1), std::max(r0, r1), std::min(c0, c1), std::max(c0, c1)));
        }
    }
    in.finish(QStringLiteral("工作表已损坏：%1"));
}

} // namespace

Result readXlsx(const QString &path, Layout layout, const Progress &progress) {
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
            XmlPart in(pkg, workbook);
            QXmlStreamReader &x = in.xml();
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
                    if (sheets.size() >= size_t(kMaxSheets))
                        throw Failure{bookTooLargeText()};
                    sheets.push_back(e);
                }
            }
            in.finish(QStringLiteral("工作簿已损坏：%1"));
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
        CellGrid cells(kMaxColumns, kMaxRows);
        const QStringList strings = readSharedStrings(pkg, relTarget(rels, QStringLiteral("/sharedStrings")), cells);
        readStyles(pkg, relTarget(rels, QStringLiteral("/styles")), formats);
        readSheet(pkg, sheetPart, strings, formats, cells, progress);
        return cells.toTable(layout);
    } catch (const Failure &f) {
        Result r;
        r.error = f.reason;
        return r;
    }
}

} // namespace platform::sheet
