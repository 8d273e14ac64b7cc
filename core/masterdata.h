#pragma once
// Adding a customer or a product to the master data: the one way every
// window does it (the customer and product dialogs, the delivery note's
// remembering, the spreadsheet imports). Each runs one statement on the
// connection it is given, inside whatever transaction the caller holds, and
// throws platform::DbError on failure. Values are stored as given: the
// caller cleans its texts the way its window does.
#include <QString>
#include <optional>

namespace platform { class Database; }

namespace core::masterdata {

struct Customer {
    QString name, shortName, address, contact, phone, vehicle, salesman, payment, fax, email, mobile, remark;
    // 客户编码 as a box gave it; none: no code at all (the imports give none).
    std::optional<QString> code;
    // 拼音码 as the clerk left it; none: made from the name.
    std::optional<QString> pinyin;
};

struct Product {
    QString code, name, size, unit; // size: 规格
    // Stored rounded to the price pattern 单价格式, as the product dialog does.
    double price = 0, cost = 0;
    QString category, remark;
    QString state = QStringLiteral("有效");
    std::optional<QString> pinyin;
};

// Insert one row and return nothing; the name is not looked up (the dialogs
// and the imports store a name twice when asked twice).
void addCustomer(platform::Database &db, const Customer &customer);
void addProduct(platform::Database &db, const Product &product);

// True when a customer / product of that name is on file (names compare
// without regard to ASCII case). A caller that adds only names not on file
// asks this and adds in one BEGIN IMMEDIATE transaction, so two programs
// adding one new name at once store it once.
bool customerKnown(platform::Database &db, const QString &name);
bool productKnown(platform::Database &db, const QString &name);

// A price as the product table keeps it: rounded to the pattern 单价格式.
double roundedPrice(double value);

} // namespace core::masterdata
