/*
 * Imports the rows of an Excel or CSV sheet into one of two tables: DaoRuDB2 fills KD_批量_收件人,
 * DaoRuDB fills KD_业务_快递_开单. Both take the column mapping from mappedBoxes once and hand
 * importRows a function that runs one insert for a sheet row. The field list of importKind
 * supplies the mapped database columns for both, and its order is tied to the box constants that
 * DaoRuDB2 uses to compose 大头笔.
 */
#include "addressbook/kuaididan_xls_daoru.h"

#include "core/dates.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "platform/filecopy.h"
#include "platform/paths.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using platform::quoteIdent;

namespace {

const SheetImportWindow::Kind &importKind() {
    static const SheetImportWindow::Kind k = [] {
        SheetImportWindow::Kind k;
        k.window = KuaiDiDan_xls_DaoRu::kName;
        k.caption = QStringLiteral("导入EXCEL / CSV 格式的文件...");
        k.marker = QStringLiteral("@@@");
        k.aceOwner = KuaiDiDan_xls_DaoRu::kName;
        k.startCaption = QStringLiteral("开始执行>>>");
        k.startRow = QStringLiteral("1");
        // Each pair is a database column and its caption. The column name goes unchanged into the
        // inserts of both imports, so it must exist in both tables.
        const char *const fields[][2] = {
            {"收件人编码", "收件人编码："}, {"收件人公司名称", "公司名称："}, {"收件人姓名", "收件人姓名："},
            {"收件人手机", "收件人手机："}, {"收件人电话", "收件人电话："}, {"收件人邮编", "收件人邮编："},
            {"收件人地址", "收件人地址："}, {"收件人省份", "收件人省份："}, {"收件人城市", "收件人城市："},
            {"收件人区县", "收件人区县："}, {"收件人备注", "收件人备注："}, {"内容", "寄件内容："},
            {"数量", "数量："},             {"代收金额", "代收金额："},     {"备用字段1", "备用字段1："},
            {"备用字段2", "备用字段2："},   {"快递单号", "快递单号："}};
        for (const auto &f : fields)
            k.fields.push_back({QString::fromUtf8(f[0]), QString::fromUtf8(f[1])});
        return k;
    }();
    return k;
}

// Positions in the field list above, counted from 0; moving an entry there means changing these.
// Province, city and district must stay adjacent and in that order, since their part is found by
// subtraction.
constexpr int kAddressBox = 6;
constexpr int kProvinceBox = 7;
constexpr int kDistrictBox = 9;

} // namespace

// The base constructor has to set up the layout first, as layout() is used below. The row's place
// depends on the left column being the first item of that layout.
KuaiDiDan_xls_DaoRu::KuaiDiDan_xls_DaoRu(QWidget *parent) : SheetImportWindow(importKind(), parent) {
    auto *row = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        PushButton2[i] = new QPushButton(i == 0 ? QStringLiteral("下载Excel示例") : QString(), this);
        PushButton2[i]->setObjectName(QStringLiteral("PushButton2_%1").arg(i));
        connect(PushButton2[i], &QPushButton::clicked, this, &KuaiDiDan_xls_DaoRu::saveSample);
        row->addWidget(PushButton2[i], i == 0 ? 1 : 0);
    }
    PushButton2[1]->setFixedWidth(28);
    // Below the file path box, at the top of the left column.
    if (auto *left = qobject_cast<QBoxLayout *>(layout()->itemAt(0)->layout()))
        left->insertLayout(2, row);
}

bool KuaiDiDan_xls_DaoRu::DaoRuDB2() {
    // Read once before the rows, like the clock and the mapping below, so the rows of one import
    // share the same mark setting and time stamp.
    DaTouBiCS = my_mod::get_DaTouBiCS();
    const QDateTime now = core::dates::now();
    const QString date = now.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const std::vector<Mapped> mapped = mappedBoxes();
    // The row function captures the locals by reference, so it must not be kept or called after
    // importRows returns.
    return importRows(
        QStringLiteral("DaoRuDB2"),
        [&](platform::Database &db, int row, QString &box) {
            // 序号 comes from the INTEGER PRIMARY KEY (largest + 1).
            QStringList cols{QStringLiteral("状态"), QStringLiteral("录入日期"), QStringLiteral("录入时间")};
            QVariantList vals{QStringLiteral("未打印"), date, time};
            // The region columns decide their parts of the mark, the address
            // column fills the rest.
            bool regionMapped = false;
            QString address;
            my_mod::RegionFields fields;
            QString *regionParts[] = {&fields.province, &fields.city, &fields.district};
            for (const Mapped &m : mapped) {
                // box holds the mapping's text while its cell is read and is emptied before the
                // insert, so a non-empty box means the row stopped at that cell.
                box = m.text;
                const QString v = MainModule::clean_SqlStr_bound(mappedCell(m, row));
                cols << quoteIdent(kind().fields[size_t(m.index)].tag);
                vals << v;
                // Index 8, the city, goes to regionParts[1]. Other fields leave through continue,
                // so regionMapped turns true only for indexes 6 to 9, even when the cell is empty.
                if (m.index == kAddressBox)
                    address = v;
                else if (m.index >= kProvinceBox && m.index <= kDistrictBox)
                    *regionParts[m.index - kProvinceBox] = v;
                else
                    continue;
                regionMapped = true;
            }
            box.clear();
            // Without a mapped address or region column, 大头笔 is left out of the insert.
            if (regionMapped) {
                cols << QStringLiteral("大头笔");
                vals << my_mod::get_DaTouBi(address, DaTouBiCS, fields);
            }
            // One placeholder per column, so cols and vals must grow together: three fixed
            // columns, two mapped ones and the mark give six.
            db.exec(QStringLiteral("insert into KD_批量_收件人 (%1) values (%2)")
                        .arg(cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                    vals);
        },
        true, true);
}

bool KuaiDiDan_xls_DaoRu::DaoRuDB() {
    const QDateTime now = core::dates::now();
    const QString date = now.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const std::vector<Mapped> mapped = mappedBoxes();
    const QString templateName = MainModule::clean_SqlStr_bound(FlatEdit1[1]->text());
    platform::RecordSet sender;
    try {
        // The sender is looked up once for the whole import; a failure returns before importRows
        // is called, so no row is inserted.
        sender = getFaJianRenInfo(MainModule::clean_SqlStr_bound(FlatEdit1[2]->text()));
    } catch (const std::exception &e) {
        core::showError(kind().window, QStringLiteral("DaoRuDB"), core::describe(e));
        return false;
    }
    // The order's column comes first, then the sender record's column that fills it. 寄件人地址 takes
    // 详细地址; the others take the same name without 寄件人.
    const char *const senderFields[][2] = {
        {"寄件人公司名称", "公司名称"}, {"寄件人姓名", "姓名"}, {"寄件人手机", "手机"}, {"寄件人电话", "电话"},
        {"寄件人邮编", "邮编"},         {"寄件人省份", "省份"}, {"寄件人城市", "城市"}, {"寄件人区县", "区县"},
        {"寄件人地址", "详细地址"},     {"寄件人备注", "备注"}};
    return importRows(
        QStringLiteral("DaoRuDB"),
        [&](platform::Database &db, int row, QString &box) {
            QStringList cols{QStringLiteral("模板名称"), QStringLiteral("编辑中"), QStringLiteral("单据状态"),
                             QStringLiteral("开单日期"), QStringLiteral("开单时间")};
            QVariantList vals{templateName, QStringLiteral("否"), QStringLiteral("未打印"), date, time};
            for (const auto &f : senderFields) {
                cols << QString::fromUtf8(f[0]);
                // Without a sender record these columns are still written, as empty text.
                vals << (sender.empty() ? QString()
                                        : MainModule::clean_SqlStr_bound(sender.text(0, QString::fromUtf8(f[1]))));
            }
            for (const Mapped &m : mapped) {
                box = m.text;
                cols << quoteIdent(kind().fields[size_t(m.index)].tag);
                vals << MainModule::clean_SqlStr_bound(mappedCell(m, row));
            }
            box.clear();
            db.exec(QStringLiteral("insert into KD_业务_快递_开单 (%1) values (%2)")
                        .arg(cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                    vals);
        },
        true, false);
}

void KuaiDiDan_xls_DaoRu::saveSample() {
    const QString target = platform::saveFileName(QString(), QStringLiteral("Excel示例.xls"),
                                                  QStringLiteral("全部表格文件 (*.xls)"));
    if (target.isEmpty())
        return;
    // The path box is set before the copy, so it shows the target even when the copy fails. The
    // success message appears only when copy_file reports success.
    txtFilePath->setText(target);
    if (target.trimmed().isEmpty())
        return;
    if (platform::copy_file(platform::programPath(kSample), target))
        platform::msgbox(QStringLiteral("文件保存成功！\n请妥善保管！"), platform::MsgIcon::Information,
                         platform::MsgButtons::Ok, QStringLiteral("操作成功"));
}
