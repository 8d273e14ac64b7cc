/*
 * Turns pasted recipient text into the fields of a Recipient and stores them as rows of KD_批量_收件人.
 * recognise searches the whole text with patterns, then cuts what it found out of copies to get
 * the name and the street; classifyTokens instead sorts comma-separated pieces one by one for
 * tokenRecognise and lineRecognise. storeBatchRecipient and BatchWriter both write through
 * storeRow, which opens no transaction of its own. A BatchWriter needs commit() after its last
 * add.
 */
#include "addressbook/dizhishibie.h"

#include "core/addresstext.h"
#include "core/dates.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/mregexp.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace recognition {

namespace {

using mRegExp::RegExp_Get;

const QString kMobile = QStringLiteral("(1[0-9]{10})");
// Eleven digits from 1 with at most one whitespace character after each
// digit from the second on.
const QString kSpacedMobile = QStringLiteral(
    "(1[0-9]\\s?[0-9]\\s?[0-9]\\s?[0-9]\\s?[0-9]\\s?[0-9]\\s?[0-9]\\s?[0-9]\\s?[0-9]\\s?[0-9]\\s?)");
// A non-digit must stand before the six digits, so a number at the very start of the text does not
// match, and six digits inside a mobile do not pass for a postcode.
const QString kPostcode = QStringLiteral("[^0-9]([0-9]{6})([^0-9]|$)");

QString trimmed(const QString &text) { return MainModule::clean_SqlStr_bound(text); }

// Removing an empty text changes nothing.
void removeAll(QString &text, const QString &what) {
    if (!what.isEmpty())
        text.remove(what);
}

// The test matters: QString::replace with an empty search text would insert the replacement
// throughout the text.
void replaceAll(QString &text, const QString &what, const QString &by) {
    if (!what.isEmpty())
        text.replace(what, by);
}

void listAppend(QString &field, const QString &value) {
    field = field.isEmpty() ? value : field + QLatin1Char(',') + value;
}

bool numeric(const QString &text) { return MainModule::isShuZi(text); }

} // namespace

QString normalise(const QString &pasted) {
    QString s = pasted;
    s.replace(QChar(u'，'), QLatin1Char(','));
    s.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    s.replace(QLatin1Char('\t'), QLatin1Char(','));
    s.replace(QChar(0x3000), QLatin1Char(','));
    return my_mod::QuanJiao_to_BanJiao(s);
}

Settings readSettings() { return {my_mod::get_DaTouBiCS(), my_mod::sharedRegions()}; }

Recipient recognise(const QString &t, Kind kind) { return recognise(t, kind, readSettings()); }

Recipient recognise(const QString &t, Kind kind, const Settings &settings) {
    Recipient r;
    // One search gives the region boxes and the mark, so they agree. Without
    // region rows nothing is found.
    if (settings.regions) {
        const my_mod::FoundRegions found = my_mod::findRegions(t, *settings.regions);
        r.mark = my_mod::composeDaTouBi(found, settings.markMode);
        if (found.found) {
            r.province = found.province;
            r.city = found.city;
            r.district = found.district;
        }
    }

    r.mobile = RegExp_Get(kMobile, t);
    bool mobileWhole = true;
    if (kind == Kind::Single && r.mobile.isEmpty()) {
        mobileWhole = false;
        // The spaced pattern may match more than one number, so once the blanks are gone the first
        // eleven digits are kept: "123 4567 8901" gives "12345678901".
        r.mobile = my_mod::del_KongBai(RegExp_Get(kSpacedMobile, t)).left(11);
    }
    r.landline = my_mod::get_ZuoJi(t);
    r.postcode = RegExp_Get(kPostcode, t);

    // The name is searched in what is left without numbers and region names.
    QString rest = my_mod::del_CiZu(t, r.mobile, QStringLiteral(" "));
    rest = my_mod::del_CiZu(rest, r.landline, QStringLiteral(" "));
    // The blank keeps the text on either side apart for the name search: "甲200000乙" becomes "甲 乙".
    replaceAll(rest, r.postcode, QStringLiteral(" "));
    removeAll(rest, r.province);
    removeAll(rest, r.city);
    removeAll(rest, r.district);
    r.name = my_mod::get_XingMing(my_mod::del_DouHao(my_mod::del_BiaoQian2(rest)));

    if (kind == Kind::Batch) {
        r.name = trimmed(r.name);
        r.mobile = trimmed(r.mobile);
        r.landline = trimmed(r.landline);
        r.postcode = trimmed(r.postcode);
    }

    // The street is the text without numbers, postcode and name; the region
    // words stay. A mobile found only in its spaced form stays too.
    QString street = t;
    if (!trimmed(r.mobile).isEmpty() && mobileWhole)
        street = my_mod::del_CiZu(street, r.mobile, QString());
    if (!trimmed(r.landline).isEmpty())
        street = my_mod::del_CiZu(street, r.landline, QString());
    if (!trimmed(r.postcode).isEmpty())
        removeAll(street, r.postcode);
    // Kind::Single leaves the name untrimmed, and one made of blanks would take blanks out of the
    // street, hence the test. The name with 收 goes first, as removing the bare name first would
    // leave that character behind.
    if (!trimmed(r.name).isEmpty()) {
        removeAll(street, r.name + QChar(u'收'));
        removeAll(street, r.name);
    }
    street = my_mod::del_MoDouHao(my_mod::del_DouHao(my_mod::del_BiaoQian(street)));
    r.street = my_mod::DouHao_to_KongGe(street);
    return r;
}

namespace {

// The insert of the row and the update of each field, which the caller makes
// one unit. The connection keeps these statements prepared between rows.
// Returns the row's 序号.
qint64 storeRow(platform::Database &db, const Recipient &r) {
    // One clock reading serves both columns, so date and time cannot fall on either side of
    // midnight.
    const QDateTime now = core::dates::now();
    db.exec(QStringLiteral("insert into KD_批量_收件人 (状态,录入日期,录入时间) values ('未打印',?,?)"),
            {now.toString(QStringLiteral("yyyy-MM-dd")), now.toString(QStringLiteral("HH:mm:ss"))});
    const qint64 key = db.lastInsertId();
    // Column names cannot be bound as parameters, so the statements are built once with quoted
    // names and reused.
    static const QStringList updates = [] {
        QStringList out;
        for (const char16_t *column : {u"收件人姓名", u"收件人手机", u"收件人电话", u"收件人邮编", u"收件人地址",
                                       u"收件人省份", u"收件人城市", u"收件人区县", u"大头笔"})
            out << QStringLiteral("update KD_批量_收件人 set %1 = ? where 序号 = ?")
                       .arg(platform::quoteIdent(QString::fromUtf16(column)));
        return out;
    }();
    // Entry i is written to column i of the list above, so both must keep the same order and
    // length: index 4 pairs street with 收件人地址.
    const QString *values[] = {&r.name,     &r.mobile, &r.landline, &r.postcode, &r.street,
                               &r.province, &r.city,   &r.district, &r.mark};
    for (int i = 0; i < updates.size(); ++i)
        db.exec(updates[i], {*values[i], key});
    return key;
}

} // namespace

qint64 storeBatchRecipient(const Recipient &r) {
    platform::Database &db = MainModule::db();
    platform::Transaction tx(db);
    const qint64 key = storeRow(db, r);
    tx.commit();
    return key;
}

// Defined here because the header only declares Transaction, and unique_ptr needs the complete
// type to delete the group.
BatchWriter::BatchWriter() = default;
BatchWriter::~BatchWriter() = default;

bool BatchWriter::add(const Recipient &r) {
    try {
        platform::Database &db = MainModule::db();
        if (!m_group)
            m_group = std::make_unique<platform::Transaction>(db);
        db.exec(QStringLiteral("SAVEPOINT recipient"));
        try {
            storeRow(db, r);
        } catch (const platform::DbError &e) {
            // Kept before the rollback: if that throws too, the outer handler finds m_failure
            // filled and leaves the first cause in place.
            m_failure = core::describe(e);
            // ROLLBACK TO undoes this row but leaves the savepoint on SQLite's stack. The next add
            // opens another of the same name, and RELEASE or ROLLBACK TO acts on the newest, so
            // rows added earlier in the group stay.
            db.exec(QStringLiteral("ROLLBACK TO recipient"));
            return false;
        }
        db.exec(QStringLiteral("RELEASE recipient"));
        ++m_added;
        return true;
    } catch (const platform::DbError &e) {
        // The group itself failed: nothing of it is stored.
        if (m_failure.isEmpty())
            m_failure = core::describe(e);
        // Rows added earlier in this group are lost too; the next add opens a new group and counts
        // from zero.
        end();
        return false;
    }
}

int BatchWriter::commit() {
    if (!m_group)
        return 0;
    // Copied because end() clears the counter before the return.
    const int added = m_added;
    try {
        m_group->commit();
    } catch (const platform::DbError &e) {
        m_failure = core::describe(e);
        end();
        return 0;
    }
    end();
    return added;
}

void BatchWriter::end() {
    m_group.reset(); // rolls back what was not committed
    m_added = 0;
}

// The first test that takes a piece wins; a piece whose length does not fit, or whose field is
// filled, goes on to the later tests. "广东省广州市天河路" has nine characters, so the province and city
// tests refuse it and 路 sends it to the street.
void classifyTokens(const QString &s, Recipient &r, bool listMobiles) {
    if (!s.contains(QLatin1Char(',')))
        return;
    static const QStringList streetWords = QStringLiteral("镇,街,巷,路,村,号,单元,栋,幢").split(QLatin1Char(','));
    for (QString t : s.split(QLatin1Char(','))) {
        if (t.isEmpty())
            continue;
        const qsizetype n = t.size();
        if ((t.contains(QChar(u'省')) || !MainModule::get_ShengFen(t).isEmpty()) && n < 5 && r.province.isEmpty()) {
            r.province = t;
            continue;
        }
        if (t.contains(QChar(u'市')) && n <= 5 && r.city.isEmpty()) {
            r.city = t;
            continue;
        }
        // A county or district: a long one is a place in the street.
        bool handed = false;
        // handed keeps a long piece holding both 县 and 区 from being added to the street twice. A
        // short one that comes when the district is filled stays unhanded and goes on to the tests
        // below.
        for (QChar mark : {QChar(u'县'), QChar(u'区')}) {
            if (handed || !t.contains(mark))
                continue;
            if (n > 4)
                r.street += t;
            else if (r.district.isEmpty())
                r.district = t;
            else
                continue;
            handed = true;
        }
        if (handed)
            continue;
        // Length decides: "12345678901" is a mobile, six digits are a postcode, seven or more
        // otherwise a landline. A shorter number such as "301" passes the remaining tests and ends
        // up in the street.
        if (numeric(t)) {
            if (n == 11 && t.startsWith(QLatin1Char('1'))) {
                if (listMobiles)
                    listAppend(r.mobile, t);
                else
                    r.mobile = t;
                continue;
            }
            if (n == 6) {
                r.postcode = t;
                continue;
            }
            if (n >= 7) {
                listAppend(r.landline, t);
                continue;
            }
        }
        if (std::any_of(streetWords.cbegin(), streetWords.cend(), [&t](const QString &w) { return t.contains(w); })) {
            r.street += t;
            continue;
        }
        if (t.contains(QLatin1Char('-')) && numeric(QString(t).remove(QLatin1Char('-')))) {
            // "86-12345678901" loses its prefix and is appended as a mobile, whatever listMobiles
            // says.
            if (t.startsWith(QStringLiteral("86-"))) {
                t.remove(QStringLiteral("86-"));
                if (t.size() == 11) {
                    listAppend(r.mobile, t);
                    continue;
                }
            }
            const qsizetype dash = t.indexOf(QLatin1Char('-'));
            // Counts the characters after the first dash: "021-12345678" has eight and is a
            // landline, while "5-301" has three and falls through to the street.
            if (t.size() - (dash + 1) >= 7) {
                listAppend(r.landline, t);
                continue;
            }
        }
        // Must stay behind the tests above, or a short region or street piece would be taken as
        // the name. Later pieces that would fit go to the street.
        if (!numeric(t) && t.size() <= 4 && r.name.isEmpty()) {
            r.name = t;
            continue;
        }
        r.street = r.street.isEmpty() ? t + QLatin1Char(',') : r.street + QLatin1Char(',') + t;
    }
}

namespace {

// Blanks, "，", CR LF pairs and tabs become commas.
QString tokenText(const QString &text) {
    QString s = text;
    s.replace(QLatin1Char(' '), QLatin1Char(','));
    s.replace(QChar(u'，'), QLatin1Char(','));
    s.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    s.replace(QLatin1Char('\t'), QLatin1Char(','));
    return s;
}

} // namespace

Recipient tokenRecognise(QString &text) {
    text = tokenText(text);
    Recipient r;
    r.mark = my_mod::get_DaTouBi(text, my_mod::get_DaTouBiCS());
    classifyTokens(text, r, false);
    const std::pair<const char16_t *, const char16_t *> searches[] = {
        {u"手机号", u"(1[0-9]{10})"},
        {u"邮编：", u"[^0-9]([0-9]{6})([^0-9]|$)"},
        {u"座机：", u"[^0-9](([0-9]{3,4}|[0-9]{3,4}\\s*)-(\\s*\\d{7,8}|\\d{7,8}))([^0-9]|$)"},
        {u"姓名：", u"[,\\s]([^\\d\\s省市县区]{2,3})([,]|([\\s]|$))"},
        {u"姓名：", u"姓名[：:](.*?)[,|\\s|$]"},
        {u"姓名：", u"姓名\\s*(.*?)[,|\\s|$]"},
    };
    // These boxes only display: what the patterns find does not go into r, which classifyTokens
    // has filled. A pattern without a match still shows its label.
    for (const auto &[label, pattern] : searches)
        platform::msgbox(QString::fromUtf16(label) + RegExp_Get(QString::fromUtf16(pattern), text));
    return r;
}

int lineRecognise(const QString &line, const QString &markMode) {
    const QString s = tokenText(line);
    Recipient r;
    r.mark = my_mod::get_DaTouBi(s, markMode);
    classifyTokens(s, r, true);
    // Each region is put in front of what is there, so going from district to province leaves the
    // province first: "广东省,广州市,天河区," and then the street.
    for (const QString *region : {&r.district, &r.city, &r.province})
        if (!region->isEmpty())
            r.street = *region + QLatin1Char(',') + r.street;
    for (QString *field : {&r.name, &r.mobile, &r.landline, &r.postcode, &r.street, &r.province, &r.city,
                           &r.district, &r.mark})
        *field = trimmed(*field);
    try {
        storeBatchRecipient(r);
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("KuaiDiDanPLSBDZ"), QStringLiteral("ShiBieDiZhi"), core::describe(e));
        return -1;
    }
    return 1;
}

} // namespace recognition
