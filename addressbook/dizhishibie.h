#pragma once
// Recognition of a recipient in pasted free text (an online shop's order):
// name, mobile and landline numbers, postcode, province, city, district,
// street and routing mark. The single recognition window fills its boxes
// from it; the batch recognition window stores one row of KD_批量_收件人 per
// line.
#include "core/regions.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform { class Transaction; }

namespace recognition {

struct Recipient {
    QString name, street, postcode, mobile, landline, province, city, district, mark;
};

// "，", CR LF pairs, tabs and ideographic spaces become ","; full-width
// digits and "－" become ASCII. Blanks and lone line breaks stay.
QString normalise(const QString &pasted);

enum class Kind {
    // One recipient for the boxes of the single window: a mobile written
    // with blanks between its digits is found too (and stays in the street).
    Single,
    // One line to be stored: name, numbers and postcode are trimmed before
    // they are cut out of the street, as they will be stored.
    Batch,
};

// What a recognition reads besides its text, read once for one recognition
// or for a whole batch run.
struct Settings {
    QString markMode; // the user's 大头笔 setting
    // The region rows; nullptr when they cannot be read (then nothing is
    // found in them).
    std::shared_ptr<const my_mod::RegionSet> regions;
};
Settings readSettings();

// The recipient in a normalised text. Numbers found more than once are
// joined by ","; the street keeps the region words, its parts set off by
// blanks. The routing mark follows the 大头笔 setting.
Recipient recognise(const QString &text, Kind kind, const Settings &settings);
Recipient recognise(const QString &text, Kind kind);

// Stores r as a new row of KD_批量_收件人 in the state "未打印", stamped
// with the current date and time: the insert and the update of each field
// in one transaction, so a failure leaves no row. Returns the row's 序号.
// Throws platform::DbError.
qint64 storeBatchRecipient(const Recipient &r);

// Stores the recipients of a batch run in groups: one transaction (one
// commit) for several, each recipient a unit of its own within it, so a
// failing one leaves nothing of itself and the earlier ones stay.
class BatchWriter {
public:
    BatchWriter();
    ~BatchWriter(); // a group not committed is rolled back
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    // Stores r as a new row in the open group, opening one when none is
    // open. False when it could not: failure() tells why and r left nothing.
    bool add(const Recipient &r);
    // Commits the open group. Returns how many of its rows are now stored:
    // 0, with failure() set, when the commit failed and took them all back.
    int commit();
    const QString &failure() const { return m_failure; }

private:
    void end();
    std::unique_ptr<platform::Transaction> m_group;
    int m_added = 0;
    QString m_failure;
};

// --- the older token recognisers ---
// The text is cut at its separators (blanks and commas) and every piece
// classified by what it contains, its length and whether it is a number.

// Classifies each comma-separated piece of s into r (a text without a comma
// is not classified). listMobiles: every mobile is kept, joined by ","; else
// a later one replaces the earlier.
void classifyTokens(const QString &s, Recipient &r, bool listMobiles);

// The token recogniser of the single window: text (the paste box) receives
// its blanks and line breaks as commas; then six boxes show what the mobile,
// postcode, landline and name patterns find in it.
Recipient tokenRecognise(QString &text);

// The line recogniser of the batch window: one row of KD_批量_收件人 from
// one line, the street preceded by the province, city and district found.
// markMode: the routing-mark composition. 1 when stored; -1 after a failure,
// which it reports ("出错:KuaiDiDanPLSBDZ，过程：ShiBieDiZhi,…").
int lineRecognise(const QString &line, const QString &markMode);

} // namespace recognition
