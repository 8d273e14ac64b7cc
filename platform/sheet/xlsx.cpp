// Excel 2007 workbooks: the parts of the package are inflated by minizip's
// unzip a piece at a time and read by a scanner of their markup made for the
// few elements a workbook's reader needs; element and attribute names are
// matched without their namespace prefix, as writers differ in prefixes.
//
// The scanner's cost is a small, bounded amount for each byte whatever the
// markup (it holds no more than one tag or text at a time, and never goes
// back over bytes it has passed), and every byte inflated is charged to the
// workbook's budget (CellGrid), over all parts together: the part caps and
// that budget bound the time of any package.
//
// minizip is called directly: the program links it ahead of everything else
// for libxlsxwriter (CMakeLists.txt), and a QuaZip linked beside it would have
// its internal unzip calls land in minizip's copies and crash.
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <charconv>
#include <cstring>
#include <minizip/unzip.h>

namespace platform::sheet {

namespace {

// Zip bombs: a part may inflate to at most this, and the parts read from one
// package together to twice this (the budget's work stops them sooner).
constexpr qint64 kMaxPartBytes = kMaxFileBytes;
constexpr qint64 kMaxPackageBytes = 2 * kMaxPartBytes;
// A tag, text, comment, CDATA section or instruction is held whole while it
// is read; no real workbook's is near this (a cell holds at most 32,767
// characters).
constexpr qint64 kMaxRunBytes = qint64(1024) * 1024;
// Workbook parts use a few dozen attributes at most and nest a dozen deep.
constexpr int kMaxAttributes = 100;
constexpr int kMaxDepth = 256;
// Inflated at a time, at least.
constexpr qint64 kChunkBytes = 64 * 1024;
// Entries of the zip, and relationships of one part: a real workbook has a
// few for each sheet, picture and chart.
constexpr int kMaxEntries = 16384;
constexpr int kMaxRelationships = 4 * kMaxSheets;
// Part names longer than this are never looked up.
constexpr int kMaxNameBytes = 1024;

struct Failure {
    QString reason;
};

QString unsupportedText() { return QStringLiteral("工作簿中有不支持的内容，无法读取"); }
QString overlongText() { return QStringLiteral("工作簿中有超长的内容，无法读取"); }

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
    friend class XmlScan;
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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What follows the prefix of a qualified name ("x:c" → "c").
QByteArrayView localName(QByteArrayView q) {
    const qsizetype colon = q.indexOf(':');
    return colon < 0 ? q : q.sliced(colon + 1);
}

// How a run of markup text is read: the text of an element, an attribute's
// value, or a CDATA section (taken as it stands, but for its line ends).
enum class Run { Text, Attribute, Cdata };

int hexDigit(char16_t c) {
    return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
}

// The character a reference at `p` (just after its "&", ending at `end`)
// stands for, and where it ends; 0 for an unknown entity or a character XML
// cannot hold.
char32_t reference(const char16_t *&p, const char16_t *end) {
    const char16_t *semi = p;
    // The longest a reference may run: "#x10FFFF" and a few leading zeros.
    const char16_t *last = end - p > 12 ? p + 12 : end;
    while (semi < last && *semi != u';')
        ++semi;
    if (semi == last)
        return 0;
    const QStringView name(p, semi);
    p = semi + 1;
    if (name.size() >= 2 && name[0] == u'#') {
        const bool hex = name[1] == u'x';
        char32_t code = 0;
        for (qsizetype i = hex ? 2 : 1; i < name.size(); ++i) {
            const int digit = hexDigit(name[i].unicode());
            if (digit < 0 || digit >= (hex ? 16 : 10))
                return 0;
            code = code * (hex ? 16 : 10) + char32_t(digit);
            if (code > 0x10FFFF)
                return 0;
        }
        if (name.size() == (hex ? 2 : 1) || code == 0 || (code >= 0xD800 && code < 0xE000))
            return 0;
        return code;
    }
    if (name == u"lt")
        return U'<';
    if (name == u"gt")
        return U'>';
    if (name == u"amp")
        return U'&';
    if (name == u"quot")
        return U'"';
    if (name == u"apos")
        return U'\'';
    return 0;
}

// Appends UTF-8 markup text decoded: references resolved (not in a CDATA
// section), line ends as XML reads them (CR LF and a lone CR are LF; in an
// attribute value every literal white-space character is a space; a CR
// written as "&#13;" stays). The bytes are decoded at once into the output,
// then references and line ends are worked out in place, each in a few
// steps (the output only shrinks). Gives the number of references, or -1
// for an unknown entity or a character XML cannot hold.
qsizetype appendDecoded(QString &out, QByteArrayView raw, Run run) {
    const qsizetype old = out.size();
    // UTF-16 units never outnumber the UTF-8 bytes.
    out.resize(old + raw.size());
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data()) + old;
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const char16_t *const end =
        reinterpret_cast<const char16_t *>(utf8.appendToBuffer(reinterpret_cast<QChar *>(begin), raw));
    auto special = [run](char16_t c) {
        return c == u'\r' || (run != Run::Cdata && c == u'&') || (run == Run::Attribute && (c == u'\n' || c == u'\t'));
    };
    const char16_t *r = begin;
    while (r < end && !special(*r))
        ++r;
    char16_t *w = const_cast<char16_t *>(r);
    qsizetype references = 0;
    while (r < end) {
        const char16_t c = *r++;
        if (!special(c)) {
            *w++ = c;
        } else if (c == u'&') {
            const char32_t code = reference(r, end);
            if (code == 0) {
                out.truncate(w - reinterpret_cast<const char16_t *>(out.constData()));
                return -1;
            }
            if (code >= 0x10000) {
                *w++ = QChar::highSurrogate(code);
                *w++ = QChar::lowSurrogate(code);
            } else {
                *w++ = char16_t(code);
            }
            ++references;
        } else {
            if (c == u'\r' && r < end && *r == u'\n')
                ++r;
            *w++ = run == Run::Attribute ? u' ' : u'\n';
        }
    }
    out.truncate(w - reinterpret_cast<const char16_t *>(out.constData()));
    return references;
}

// One part of the package read as a stream of start tags, end tags and
// texts, inflated a piece at a time, never held whole. Comments and
// processing instructions are passed over; CDATA sections are texts. A
// document type declaration is refused: its entities would let a few bytes
// expand to gigabytes; so is a NUL byte or a UTF-16 part (workbook parts are
// UTF-8). Only one part of a package is open at a time.
//
// Bad markup (unbalanced tags, an unknown entity, a cut-off part) throws
// `damaged` with the reason in it ("%1"); with no such text the part just
// ends there, its reader keeping what it read.
class XmlScan {
public:
    enum Token { Start, End, Text };

    XmlScan(Package &pkg, const QString &name, CellGrid &cells, const QString &damaged = {})
        : m_pkg(pkg), m_cells(cells), m_damaged(damaged) {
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
        m_name = name;
        m_open = true;
    }
    ~XmlScan() {
        if (m_open)
            unzCloseCurrentFile(m_pkg.m_zip);
    }
    XmlScan(const XmlScan &) = delete;
    XmlScan &operator=(const XmlScan &) = delete;

    // The next tag or text; false at the end of the part.
    bool next();
    Token token() const { return m_token; }
    // A start or end tag's name without its prefix.
    QByteArrayView name() const { return m_local; }
    bool isStart(const char *local) const { return m_token == Start && m_local == local; }
    bool isEnd(const char *local) const { return m_token == End && m_local == local; }
    // Elements open around the current token (a start tag counts itself,
    // and an end tag its element; a text counts the elements around it).
    int depth() const { return int(m_names.size()); }
    // A start tag's attribute by its name without prefix; `prefixed`: only
    // one that has a prefix. Its raw value (references not resolved).
    QByteArrayView attribute(QByteArrayView local, bool prefixed = false) const {
        for (const Attribute &a : m_attributes)
            if (localName(a.name) == local && (!prefixed || a.name.size() > local.size()))
                return a.value;
        return {};
    }
    QString attributeText(QByteArrayView local, bool prefixed = false) const {
        QString out;
        decode(out, attribute(local, prefixed), Run::Attribute, QStringLiteral("属性值中有无效的引用"));
        return out;
    }
    // A text's raw bytes, and whether they are a CDATA section (taken as
    // they are).
    QByteArrayView text() const { return m_text; }
    // Appends the current text, resolved.
    void appendText(QString &out) const {
        decode(out, m_text, m_cdata ? Run::Cdata : Run::Text, QStringLiteral("文字中有无效的引用"));
    }
    // After a start tag: appends every text inside the element, until its
    // end tag, while `out` holds at most `limit` characters (the rest is
    // passed over).
    void appendElementText(QString &out, qsizetype limit = kMaxCellText) {
        const int d = depth();
        while (next() && !(m_token == End && depth() == d))
            if (m_token == Text && out.size() <= limit)
                appendText(out);
    }
    // After a start tag: the element's text as UTF-8 in `scratch` (cleared
    // first, its room kept), references resolved, at most kMaxRunBytes.
    QByteArrayView elementBytes(QByteArray &scratch) {
        scratch.clear();
        const int d = depth();
        while (next() && !(m_token == End && depth() == d)) {
            if (m_token != Text || scratch.size() > kMaxRunBytes)
                continue;
            // Most values are digits: taken as they stand when nothing in
            // them needs decoding.
            if (!m_text.contains('\r') && (m_cdata || !m_text.contains('&'))) {
                scratch.append(m_text);
            } else {
                QString decoded;
                appendText(decoded);
                scratch.append(decoded.toUtf8());
            }
        }
        return scratch;
    }
    // After a start tag: passes over the element's content and its end tag.
    void skipElement() {
        const int d = depth();
        while (next() && !(m_token == End && depth() == d)) {
        }
    }
    // Thousandths of the part inflated so far, by the size the directory gives.
    int permille() const { return m_size > 0 ? int(qMin<qint64>(1000, m_inflated * 1000 / m_size)) : 0; }

private:
    struct Attribute {
        QByteArrayView name, value;
    };

    [[noreturn]] void refuse(const QString &why) const { throw Failure{why}; }
    // Appends a run decoded, charged for itself and its references. It is
    // decoded into room kept for that (as long as the bytes), so that what
    // the output keeps is the text's own length.
    void decode(QString &out, QByteArrayView raw, Run run, const QString &bad) const {
        m_decoded.resize(0); // its room kept
        const qsizetype references = appendDecoded(m_decoded, raw, run);
        out.append(QStringView(m_decoded));
        if (references < 0)
            badValue(bad);
        else if (!m_cells.spend(CellGrid::kTextWork + references * CellGrid::kReferenceWork))
            refuse(m_cells.refusal());
    }
    // Bad markup: refused with the part's own reason, or the part ends.
    void bad(const QString &why) const {
        if (!m_damaged.isEmpty())
            throw Failure{m_damaged.arg(why)};
        throw Quiet{};
    }
    struct Quiet {};
    // A bad reference in a value a reader asked for: refused, or kept as
    // far as it was read.
    void badValue(const QString &why) const {
        if (!m_damaged.isEmpty())
            throw Failure{m_damaged.arg(why)};
    }

    bool fill();
    void needMore();
    qsizetype findFrom(qsizetype from, char c);
    qsizetype findFrom(qsizetype from, const char *seq);
    bool scan();
    void startTag();

    Package &m_pkg;
    CellGrid &m_cells;
    QString m_damaged, m_name;
    bool m_open = false, m_eof = false, m_ended = false, m_rootSeen = false;
    qint64 m_size = 0, m_inflated = 0;
    std::vector<char> m_buf;
    qsizetype m_pos = 0, m_len = 0;
    Token m_token = Text;
    QByteArrayView m_local, m_qname, m_text;
    bool m_cdata = false;
    bool m_pendingEnd = false; // a self-closing tag's end comes next
    bool m_popPending = false; // an end tag was given out: its element closes
    std::vector<Attribute> m_attributes;
    mutable QString m_decoded; // a run being decoded
    std::vector<std::string> m_names; // the open elements, outermost first
};

// Reads on into the buffer, moving what is unread to its front: at least a
// chunk, and at least as much again as is unread, so a long token is scanned
// over a few times at most. False at the end of the part.
bool XmlScan::fill() {
    if (m_eof)
        return false;
    const qsizetype unread = m_len - m_pos;
    if (m_pos > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_pos, size_t(unread));
        // What the current token points into moved with it.
        m_len = unread;
        m_pos = 0;
    }
    const qsizetype want = std::max<qsizetype>(kChunkBytes, unread);
    if (qsizetype(m_buf.size()) < unread + want)
        m_buf.resize(size_t(unread + want));
    qsizetype got = 0;
    while (got < want) {
        const int n = unzReadCurrentFile(m_pkg.m_zip, m_buf.data() + m_len, unsigned(want - got));
        if (n < 0)
            refuse(QStringLiteral("%1 已损坏").arg(m_name));
        if (n == 0) {
            // Closing checks the CRC of what was read.
            m_eof = true;
            m_open = false;
            if (unzCloseCurrentFile(m_pkg.m_zip) != UNZ_OK)
                refuse(QStringLiteral("%1 已损坏").arg(m_name));
            break;
        }
        if (std::memchr(m_buf.data() + m_len, 0, size_t(n)))
            refuse(unsupportedText());
        if (m_inflated == 0 && n >= 2 && ((uchar(m_buf[0]) == 0xFF && uchar(m_buf[1]) == 0xFE)
                                          || (uchar(m_buf[0]) == 0xFE && uchar(m_buf[1]) == 0xFF)))
            refuse(unsupportedText());
        m_inflated += n;
        m_len += n;
        got += n;
        if (!m_cells.spend(n * CellGrid::kByteWork))
            refuse(m_cells.refusal());
    }
    return got > 0;
}

// The current token is not whole in the buffer: reads on, or refuses a
// token beyond kMaxRunBytes or cut off by the end of the part.
void XmlScan::needMore() {
    if (m_len - m_pos > kMaxRunBytes)
        refuse(overlongText());
    if (!fill())
        bad(QStringLiteral("文档意外结束"));
}

qsizetype XmlScan::findFrom(qsizetype from, char c) {
    for (;;) {
        const void *hit = std::memchr(m_buf.data() + from, c, size_t(m_len - from));
        if (hit)
            return static_cast<const char *>(hit) - m_buf.data();
        const qsizetype done = m_len - m_pos;
        needMore();
        from = m_pos + done; // the buffer may have moved
    }
}

qsizetype XmlScan::findFrom(qsizetype from, const char *seq) {
    const qsizetype n = qsizetype(std::strlen(seq));
    for (;;) {
        const qsizetype at = QByteArrayView(m_buf.data() + from, m_len - from).indexOf(QByteArrayView(seq, n));
        if (at >= 0)
            return from + at;
        const qsizetype done = std::max<qsizetype>(from - m_pos, m_len - m_pos - n + 1);
        needMore();
        from = m_pos + done;
    }
}

bool XmlScan::next() {
    if (m_ended)
        return false;
    try {
        if (m_popPending) {
            m_names.pop_back();
            m_popPending = false;
        }
        if (m_pendingEnd) {
            m_pendingEnd = false;
            m_token = End;
            m_popPending = true;
            if (!m_cells.spend(CellGrid::kTokenWork))
                refuse(m_cells.refusal());
            return true;
        }
        if (scan())
            return true;
    } catch (const Quiet &) {
    }
    m_ended = true;
    return false;
}

bool XmlScan::scan() {
    for (;;) {
        if (m_pos == m_len && !fill()) {
            if (!m_names.empty() || !m_rootSeen)
                bad(QStringLiteral("文档意外结束"));
            return false;
        }
        const char *b = m_buf.data();
        if (b[m_pos] != '<') {
            // A text runs to the next tag; the part's last one to its end.
            const void *hit = std::memchr(b + m_pos, '<', size_t(m_len - m_pos));
            qsizetype end;
            if (hit) {
                end = static_cast<const char *>(hit) - b;
            } else {
                if (m_len - m_pos > kMaxRunBytes)
                    refuse(overlongText());
                if (fill())
                    continue; // scanned again from its start: it at least doubled
                end = m_len;
            }
            m_text = QByteArrayView(m_buf.data() + m_pos, end - m_pos);
            m_cdata = false;
            m_pos = end;
            m_token = Text;
            return true;
        }
        while (m_len - m_pos < 2 && fill()) {
        }
        b = m_buf.data();
        const char second = m_pos + 1 < m_len ? b[m_pos + 1] : '\0';
        if (!m_cells.spend(CellGrid::kTokenWork))
            refuse(m_cells.refusal());
        if (second == '?') {
            m_pos = findFrom(m_pos + 2, "?>") + 2;
            continue;
        }
        if (second == '!') {
            while (m_len - m_pos < 9 && fill()) {
            }
            const QByteArrayView head(m_buf.data() + m_pos, std::min<qsizetype>(9, m_len - m_pos));
            if (head.startsWith("<!--")) {
                m_pos = findFrom(m_pos + 4, "-->") + 3;
                continue;
            }
            if (head.startsWith("<![CDATA[")) {
                const qsizetype end = findFrom(m_pos + 9, "]]>");
                m_text = QByteArrayView(m_buf.data() + m_pos + 9, end - m_pos - 9);
                m_cdata = true;
                m_pos = end + 3;
                m_token = Text;
                return true;
            }
            refuse(unsupportedText()); // <!DOCTYPE and the like
        }
        if (second == '/') {
            const qsizetype gt = findFrom(m_pos + 2, '>');
            QByteArrayView name(m_buf.data() + m_pos + 2, gt - m_pos - 2);
            while (!name.isEmpty() && isSpace(name.back()))
                name.chop(1);
            if (m_names.empty() || QByteArrayView(m_names.back()) != name)
                bad(QStringLiteral("结束标记 %1 不配对").arg(QString::fromUtf8(name)));
            m_local = localName(name);
            m_pos = gt + 1;
            m_token = End;
            m_popPending = true;
            return true;
        }
        startTag();
        return true;
    }
}

// A start tag at m_pos: its end is the first ">" outside quotes.
void XmlScan::startTag() {
    qsizetype at = m_pos + 1;
    for (;;) {
        if (at >= m_len) {
            const qsizetype done = at - m_pos;
            needMore();
            at = m_pos + done;
            continue;
        }
        const char c = m_buf[size_t(at)];
        if (c == '>')
            break;
        if (c == '"' || c == '\'') {
            at = findFrom(at + 1, c);
        }
        ++at;
    }
    const char *b = m_buf.data();
    const qsizetype gt = at;
    qsizetype i = m_pos + 1;
    while (i < gt && !isSpace(b[i]) && b[i] != '/')
        ++i;
    m_qname = QByteArrayView(b + m_pos + 1, i - m_pos - 1);
    if (m_qname.isEmpty())
        bad(QStringLiteral("标记没有名称"));
    m_local = localName(m_qname);
    m_attributes.clear();
    bool closed = false;
    for (;;) {
        while (i < gt && isSpace(b[i]))
            ++i;
        if (i == gt)
            break;
        if (b[i] == '/') {
            if (i + 1 != gt)
                bad(QStringLiteral("标记 %1 的写法无效").arg(QString::fromUtf8(m_qname)));
            closed = true;
            break;
        }
        const qsizetype nameStart = i;
        while (i < gt && b[i] != '=' && !isSpace(b[i]))
            ++i;
        const QByteArrayView name(b + nameStart, i - nameStart);
        while (i < gt && isSpace(b[i]))
            ++i;
        if (i == gt || b[i] != '=')
            bad(QStringLiteral("属性 %1 没有值").arg(QString::fromUtf8(name)));
        ++i;
        while (i < gt && isSpace(b[i]))
            ++i;
        if (i == gt || (b[i] != '"' && b[i] != '\''))
            bad(QStringLiteral("属性 %1 的值没有引号").arg(QString::fromUtf8(name)));
        const char q = b[i];
        const char *close = static_cast<const char *>(std::memchr(b + i + 1, q, size_t(gt - i - 1)));
        if (!close)
            bad(QStringLiteral("属性 %1 的值没有引号").arg(QString::fromUtf8(name)));
        if (int(m_attributes.size()) >= kMaxAttributes)
            refuse(unsupportedText());
        m_attributes.push_back({name, QByteArrayView(b + i + 1, close - b - i - 1)});
        if (!m_cells.spend(CellGrid::kAttributeWork))
            refuse(m_cells.refusal());
        i = close - b + 1;
    }
    if (m_names.empty() && m_rootSeen)
        bad(QStringLiteral("文档结束后还有内容"));
    if (int(m_names.size()) >= kMaxDepth)
        refuse(unsupportedText());
    m_rootSeen = true;
    m_names.emplace_back(m_qname.data(), m_qname.size());
    m_pos = gt + 1;
    m_token = Start;
    m_pendingEnd = closed;
}

// "_x000D_" and the like stand for characters XML cannot carry: worked out
// in place, each in a few steps, and charged as references.
QString unescapeText(QString s, CellGrid &cells) {
    qsizetype r = s.indexOf(QLatin1String("_x"));
    if (r < 0)
        return s;
    char16_t *d = reinterpret_cast<char16_t *>(s.data());
    const qsizetype n = s.size();
    qsizetype w = r, escapes = 0;
    while (r < n) {
        if (d[r] == u'_' && r + 6 < n && d[r + 1] == u'x' && d[r + 6] == u'_') {
            const int a = hexDigit(d[r + 2]), b = hexDigit(d[r + 3]), c = hexDigit(d[r + 4]), e = hexDigit(d[r + 5]);
            if ((a | b | c | e) >= 0) {
                d[w++] = char16_t(a << 12 | b << 8 | c << 4 | e);
                r += 7;
                ++escapes;
                continue;
            }
        }
        d[w++] = d[r++];
    }
    s.truncate(w);
    // What is kept is the text's own length, not the room of its escapes.
    if (escapes > 0)
        s.squeeze();
    if (!cells.spend(escapes * CellGrid::kReferenceWork))
        throw Failure{cells.refusal()};
    return s;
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

QHash<QString, Relationship> readRels(Package &pkg, const QString &part, CellGrid &cells) {
    QHash<QString, Relationship> out;
    const QString rels = relsOf(part);
    if (!pkg.has(rels))
        return out;
    XmlScan x(pkg, rels, cells);
    int count = 0;
    while (x.next()) {
        if (x.isStart("Relationship")) {
            if (++count > kMaxRelationships) // counted as read: equal ids would not grow the table
                throw Failure{bookTooLargeText()};
            out.insert(x.attributeText("Id"), {x.attributeText("Type"), resolve(part, x.attributeText("Target"))});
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
QString readStringItem(XmlScan &x, CellGrid &cells) {
    if (!cells.spend(CellGrid::kStringItemWork))
        throw Failure{cells.refusal()};
    QString out;
    const int d = x.depth();
    while (x.next() && !(x.token() == XmlScan::End && x.depth() == d)) {
        if (x.token() != XmlScan::Start)
            continue;
        if (x.name() == "t") {
            x.appendElementText(out); // the rest is cut anyway
        } else if (x.name() == "rPh" || x.name() == "phoneticPr") {
            x.skipElement();
        }
    }
    return cellText(unescapeText(out, cells));
}

// The texts are cut here and counted against the workbook's budget once:
// cells share them.
QStringList readSharedStrings(Package &pkg, const QString &part, CellGrid &cells) {
    QStringList out;
    if (part.isEmpty() || !pkg.has(part))
        return out;
    XmlScan x(pkg, part, cells, QStringLiteral("共享字符串已损坏：%1"));
    while (x.next()) {
        if (x.isStart("si")) {
            out << readStringItem(x, cells);
            if (!cells.keepText(out.constLast().size()))
                throw Failure{cells.refusal()};
        }
    }
    return out;
}

void readStyles(Package &pkg, const QString &part, NumberFormats &formats, CellGrid &cells) {
    if (part.isEmpty() || !pkg.has(part))
        return;
    XmlScan x(pkg, part, cells);
    bool inCellXfs = false;
    while (x.next()) {
        if (x.token() == XmlScan::Start) {
            bool kept = true;
            if (x.name() == "numFmt")
                kept = formats.setCode(x.attributeText("numFmtId").toInt(),
                                       x.attributeText("formatCode").left(kMaxFormatCode));
            else if (x.name() == "cellXfs")
                inCellXfs = true;
            else if (inCellXfs && x.name() == "xf")
                kept = formats.addXf(x.attributeText("numFmtId").toInt());
            if (!kept)
                throw Failure{bookTooLargeText()};
        } else if (x.isEnd("cellXfs")) {
            inCellXfs = false;
        }
    }
}

// "B12" → row 11, column 1; false for a reference outside a sheet.
bool parseRef(QByteArrayView ref, int &row, int &col) {
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (c > kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
        if (r > kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    col = c - 1;
    return true;
}

// A small non-negative number written in ASCII digits (an index, a style).
bool smallNumber(QByteArrayView v, int &out) {
    while (!v.isEmpty() && isSpace(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isSpace(v.back()))
        v.chop(1);
    if (v.isEmpty() || v.size() > 9)
        return false;
    int n = 0;
    for (const char c : v) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

// A number as a cell's value writes it; std::from_chars reads the usual
// forms several times faster than QString::toDouble, which takes the rest
// of the short ones. A long one (a thousand digits) is read in one pass as
// well, never character by character through toDouble.
double parseNumber(QStringView value, bool &ok) {
    constexpr qsizetype kShort = 64;
    const QStringView t = value.trimmed();
    QVarLengthArray<char, kShort> buf(t.size());
    qsizetype n = 0;
    for (const QChar c : t) {
        if (c.unicode() >= 128)
            break;
        buf[n++] = char(c.unicode());
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buf.data(), buf.data() + n, v);
    ok = n == t.size() && ec == std::errc() && end == buf.data() + n;
    if (ok || t.size() >= kShort)
        return v;
    return t.toDouble(&ok);
}

// An ISO 8601 date or date-time value (cells of type "d"). The usual forms
// ("2024-03-01", "2024-03-01T08:30:00" with or without a fraction) are
// read by hand; anything else goes through QDateTime.
QString isoDateText(const QString &v, DateKind kind) {
    auto digits = [&v](int at, int n, int &out) {
        if (at + n > v.size())
            return false;
        out = 0;
        for (int i = at; i < at + n; ++i) {
            const char16_t c = v[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    bool plain = v.size() >= 10 && digits(0, 4, y) && v[4] == QLatin1Char('-') && digits(5, 2, mo)
                 && v[7] == QLatin1Char('-') && digits(8, 2, d) && QDate::isValid(y, mo, d);
    if (plain && v.size() > 10) {
        plain = v.size() >= 19 && v[10] == QLatin1Char('T') && digits(11, 2, h) && v[13] == QLatin1Char(':')
                && digits(14, 2, mi) && v[16] == QLatin1Char(':') && digits(17, 2, sec) && h < 24 && mi < 60 && sec < 60;
        // A fraction of a second is dropped, as the time is shown to the second.
        for (int i = 19; plain && i < v.size(); ++i)
            plain = (i == 19 && v[i] == QLatin1Char('.')) || (i > 19 && v[i].isDigit() && i < 23);
    }
    if (!plain) {
        QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(v.left(10), Qt::ISODate), QTime(0, 0));
        if (!dt.isValid())
            return v;
        dt.date().getDate(&y, &mo, &d);
        h = dt.time().hour(), mi = dt.time().minute(), sec = dt.time().second();
        if (y < 0 || y > 9999)
            return v;
    }
    // "yyyy-mm-dd hh:mm:ss", written by hand: a column of dates comes here.
    char all[19];
    auto put = [&all](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            all[at + i] = char('0' + value % 10);
    };
    put(0, y, 4);
    all[4] = all[7] = '-';
    put(5, mo, 2);
    put(8, d, 2);
    all[10] = ' ';
    put(11, h, 2);
    all[13] = all[16] = ':';
    put(14, mi, 2);
    put(17, sec, 2);
    if (kind == DateKind::Time)
        return QString::fromLatin1(all + 11, 8);
    if (kind == DateKind::DateTime || (kind == DateKind::None && (h || mi || sec)))
        return QString::fromLatin1(all, 19);
    return QString::fromLatin1(all, 10);
}

void readSheet(Package &pkg, const QString &part, const QStringList &strings, const NumberFormats &formats,
               CellGrid &cells, const Progress &progress) {
    XmlScan x(pkg, part, cells, QStringLiteral("工作表已损坏：%1"));
    int row = -1, col = -1;
    int shown = -1;
    unsigned tags = 0;
    enum CellType { Number, Shared, Str, Inline, Bool, Error, Date };
    QByteArray scratch;
    auto check = [&cells](bool kept) {
        if (!kept)
            throw Failure{cells.refusal()};
    };
    while (x.next()) {
        if (x.token() != XmlScan::Start)
            continue;
        // Asked every few thousand tags: the part's size says how far we are.
        if (progress && (++tags & 0xFFF) == 0 && x.permille() != shown)
            progress(shown = x.permille());
        const QByteArrayView name = x.name();
        if (name == "c") {
            const QByteArrayView ref = x.attribute("r");
            // The type: the attribute's bytes go when the scanner reads on.
            const QByteArrayView t = x.attribute("t");
            const CellType type = t.isEmpty() || t == "n" ? Number : t == "s" ? Shared : t == "str" ? Str
                                  : t == "inlineStr" ? Inline : t == "b" ? Bool : t == "e" ? Error : t == "d" ? Date : Number;
            int xf = 0;
            smallNumber(x.attribute("s"), xf);
            if (ref.isEmpty()) {
                // Cells without a place follow the one before; they count
                // against the sheet's columns all the same.
                ++col;
                row = std::max(row, 0);
                if (col >= kMaxColumns)
                    throw Failure{tooWideText()};
            } else if (!parseRef(ref, row, col)) {
                throw Failure{QStringLiteral("单元格位置 %1 无效").arg(QString::fromUtf8(ref))};
            }
            QString value;
            QByteArrayView bytes;
            bool hasValue = false, inlineText = false;
            const int d = x.depth();
            while (x.next() && !(x.token() == XmlScan::End && x.depth() == d)) {
                if (x.token() != XmlScan::Start)
                    continue;
                if (x.name() == "v") {
                    bytes = x.elementBytes(scratch);
                    hasValue = true;
                    inlineText = false;
                } else if (x.name() == "is") {
                    value = readStringItem(x, cells);
                    hasValue = inlineText = true;
                } else {
                    x.skipElement();
                }
            }
            if (!hasValue)
                continue;
            if (type == Shared) {
                int i = -1;
                if (!inlineText)
                    smallNumber(bytes, i);
                check(cells.putShared(row, col, i >= 0 ? strings.value(i) : QString()));
                continue;
            }
            if (!inlineText)
                value = QString::fromUtf8(bytes);
            QString text;
            if (type == Str || type == Inline) {
                // An inline text was unescaped as it was read.
                text = inlineText ? value : unescapeText(value, cells);
            } else if (type == Bool) {
                text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == Error) {
                text = value;
            } else if (type == Date) {
                check(cells.spend(CellGrid::kValueWork + value.size() * CellGrid::kValueCharWork));
                text = isoDateText(value.trimmed(), formats.kindOfXf(xf));
            } else if (formats.kindOfXf(xf) == DateKind::None && isPlainNumber(value)) {
                text = value;
            } else {
                // Read in one pass, and charged by its length.
                check(cells.spend(CellGrid::kValueWork + value.size() * CellGrid::kValueCharWork));
                bool ok = false;
                const double v = parseNumber(value, ok);
                text = ok ? formats.numberText(v, xf) : value;
            }
            check(cells.put(row, col, text));
        } else if (name == "row") {
            int n = 0;
            row = smallNumber(x.attribute("r"), n) && n >= 1 && n <= kMaxRows ? n - 1 : row + 1;
            col = -1;
            if (row >= kMaxRows)
                throw Failure{tooWideText()};
        } else if (name == "mergeCell") {
            const QByteArrayView ref = x.attribute("ref");
            const qsizetype colon = ref.indexOf(':');
            int r0, c0, r1, c1;
            if (colon > 0 && parseRef(ref.first(colon), r0, c0) && parseRef(ref.sliced(colon + 1), r1, c1))
                check(cells.merge(std::min(r0, r1), std::max(r0, r1), std::min(c0, c1), std::max(c0, c1)));
        }
    }
}

} // namespace

Result readXlsx(const QString &path, Layout layout, const Progress &progress) {
    CellGrid cells(kMaxColumns, kMaxRows);
    try {
        Package pkg(path);
        const QString workbook = [&] {
            const QString t = relTarget(readRels(pkg, QString(), cells), QStringLiteral("/officeDocument"));
            return t.isEmpty() ? QStringLiteral("xl/workbook.xml") : t;
        }();
        const auto rels = readRels(pkg, workbook, cells);
        NumberFormats formats;
        struct SheetEntry {
            QString name, rel;
        };
        std::vector<SheetEntry> sheets;
        {
            XmlScan x(pkg, workbook, cells, QStringLiteral("工作簿已损坏：%1"));
            while (x.next()) {
                if (x.isStart("workbookPr")) {
                    const QByteArrayView v = x.attribute("date1904");
                    formats.date1904 = v == "1" || v == "true";
                } else if (x.isStart("sheet")) {
                    if (sheets.size() >= size_t(kMaxSheets))
                        throw Failure{bookTooLargeText()};
                    sheets.push_back({x.attributeText("name"), x.attributeText("id", true)});
                }
            }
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
        QStringList strings = readSharedStrings(pkg, relTarget(rels, QStringLiteral("/sharedStrings")), cells);
        readStyles(pkg, relTarget(rels, QStringLiteral("/styles")), formats, cells);
        readSheet(pkg, sheetPart, strings, formats, cells, progress);
        // The cells share the texts; the table's rows take the list's room.
        strings = QStringList();
        return cells.toTable(layout);
    } catch (const Failure &f) {
        Result r;
        r.error = f.reason;
        r.work = cells.work();
        return r;
    } catch (const std::bad_alloc &) {
        Result r;
        r.error = bookTooLargeText();
        r.work = cells.work();
        return r;
    }
}

} // namespace platform::sheet
