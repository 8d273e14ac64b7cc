#pragma once
// Recognition of a recipient in pasted free text (an online shop's order):
// name, mobile and landline numbers, postcode, province, city, district,
// street and routing mark. The single recognition window fills its boxes
// from it; the batch recognition window stores one row of KD_批量_收件人 per
// line.
#include <QString>

#include <vector>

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

// The recipient in a normalised text. Numbers found more than once are
// joined by ","; the street keeps the region words, its parts set off by
// blanks. The routing mark follows the user's 大头笔 setting.
Recipient recognise(const QString &text, Kind kind);

// Stores r as a new row of KD_批量_收件人 in the state "未打印", stamped
// with the current date and time: the insert and the update of each field
// in one transaction, so a failure leaves no row. Returns the row's 序号.
// Throws platform::DbError.
qint64 storeBatchRecipient(const Recipient &r);

// Stores several recipients in one transaction (one commit), each its own
// unit within it: at the first failure that recipient and the later ones are
// left out, the earlier ones stored, and failure receives the error's
// description. Returns how many were stored.
int storeBatchRecipients(const std::vector<Recipient> &recipients, QString &failure);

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
