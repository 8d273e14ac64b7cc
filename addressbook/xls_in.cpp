/*
 * Turns mapped spreadsheet rows into address book entries, one insert per row. The two window
 * classes differ only in the settings from bookKind, their table and whether importRows gets the
 * yield flag. The insert itself is shared: DaoRuDB2 hands importRows a callback that builds a
 * statement for one row from the boxes the user has mapped.
 */
#include "addressbook/xls_in.h"

#include "core/mainmodule.h"
#include "core/pinyin.h"
#include "core/sqltext.h"

using platform::quoteIdent;

namespace {

SheetImportWindow::Kind bookKind(bool recipient) {
    SheetImportWindow::Kind k;
    k.window = recipient ? ShouJianRen_xls_in::kName : FaJianRen_xls_in::kName;
    k.caption = recipient ? QStringLiteral("常用收件人-[批量导入]") : QStringLiteral("发件人-[批量导入Excel]");
    k.marker = QStringLiteral(";");
    k.aceOwner = ShouJianRen_xls_in::kName;
    k.startCaption = QStringLiteral("开始执行！");
    k.startRow = recipient ? QStringLiteral("1") : QString();
    const QString who = recipient ? QStringLiteral("收件人") : QStringLiteral("寄件人");
    const char *const fields[][2] = {{"自定义1", "编码："}, {"公司名称", "公司名称："}, {"姓名", "姓名："},
                                     {"手机", "手机："},    {"电话", "电话："},         {"邮编", "邮编："},
                                     {"详细地址", "地址："}, {"省份", "省份："},        {"城市", "城市："},
                                     {"区县", "区县："},    {"备注", "备注："}};
    for (const auto &f : fields) {
        const QString label = QString::fromUtf8(f[1]);
        // The book's name goes in front of each label except the company's: "编码：" becomes "收件人编码："
        // for recipients, while "公司名称：" stays as it is.
        k.fields.push_back({QString::fromUtf8(f[0]), label.startsWith(QStringLiteral("公司")) ? label : who + label});
    }
    k.labelsAfterEveryRead = !recipient;
    k.xlsxNeedsDataRow = !recipient;
    k.staticCells = recipient;
    return k;
}

} // namespace

AddressBookImport::AddressBookImport(const Kind &kind, const QString &table, bool yieldPerRow, QWidget *parent)
    : SheetImportWindow(kind, parent), m_table(table), m_yield(yieldPerRow) {}

bool AddressBookImport::DaoRuDB2() {
    const std::vector<Mapped> mapped = mappedBoxes();
    const QString table = quoteIdent(m_table);
    return importRows(
        QStringLiteral("DaoRuDB2"),
        [&](platform::Database &db, int row, QString &box) {
            // 编号 comes from the INTEGER PRIMARY KEY (largest + 1).
            QStringList cols;
            QVariantList vals;
            for (const Mapped &m : mapped) {
                // Set before the cell is read and cleared ahead of the insert, so importRows can
                // tell which box was being handled.
                box = m.text;
                const QString tag = kind().fields[size_t(m.index)].tag;
                const QString v = MainModule::clean_SqlStr_bound(mappedCell(m, row));
                cols << quoteIdent(tag);
                vals << v;
                // One mapped name fills two columns, the code being made from the cleaned text.
                // Without a mapped 姓名 neither column appears in the insert.
                if (tag == QStringLiteral("姓名")) {
                    cols << QStringLiteral("拼音码");
                    vals << MainModule::get_PinYinMa(v);
                }
            }
            box.clear();
            // Column names can't be bound, so they are quoted, and values go in as parameters.
            // With 姓名 and 手机 mapped, cols holds three names and the list becomes "?,?,?".
            db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(table, cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                    vals);
        },
        m_yield, false);
}

ShouJianRen_xls_in::ShouJianRen_xls_in(QWidget *parent)
    : AddressBookImport(bookKind(true), QStringLiteral("DT_收件人"), true, parent) {}

FaJianRen_xls_in::FaJianRen_xls_in(QWidget *parent)
    : AddressBookImport(bookKind(false), QStringLiteral("DT_发件人"), false, parent) {}
