/*
 * Drives the spreadsheet import dialog behind both the product and the customer import. A Kind
 * supplies what differs: captions, target fields and the routine that inserts one row. Loading a
 * workbook fills the preview grid, and the mapping boxes then name grid columns by number. The
 * import reads from that grid, not from the file, so edits made in the grid are what gets stored.
 * check_DaoRu has to pass before DaoRuDB, which converts the box texts without testing them.
 */
#include "sales/daoruexcel.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/masterdata.h"
#include "core/sheetimport.h"
#include "core/sqltext.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "platform/sheet/reader.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>
#include <cmath>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Ends CSV rows; no text decoded from a GBK file holds this noncharacter.
const QString kCsvMarker = QString(QChar(0xFFFF));

const QString kNoColumnText = QStringLiteral("-1");

// A column choice or a start row as the import reads it: a whole number,
// halves to even. The caller has checked it with isShuZi.
double wholeNumber(const QString &text) { return std::nearbyint(text.trimmed().toDouble()); }

// Picks the reader by the first bytes: PK opens a zip archive, the container of xlsx, and D0 CF 11
// E0 a compound file, the container of xls. Without either, the extension decides, and other names
// are read as CSV. An xls workbook renamed to list.csv therefore still goes to readXls.
platform::sheet::Result readBook(const QString &path, const platform::sheet::Progress &progress) {
    using namespace platform::sheet;
    QFile f(path);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(8);
    // The content decides, so a workbook saved under another extension still reads.
    if (head.startsWith("PK"))
        return readXlsx(path, Layout::FirstSheet, progress);
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return readXls(path, Layout::FirstSheet);
    // A file that could not be opened gets here too, with an empty head. Named .xls or .xlsx it
    // still goes to that reader; under another name the QFile error text becomes the result.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("xls"))
        return readXls(path, Layout::FirstSheet);
    if (ext == QLatin1String("xlsx"))
        return readXlsx(path, Layout::FirstSheet, progress);
    if (!f.isOpen()) {
        Result r;
        r.error = f.errorString();
        return r;
    }
    return readCsv(path, kCsvMarker);
}

// Truncate makes log.txt hold just the latest load, successful or not. If the log cannot be opened
// the function returns silently, so a read-only program folder does not stop an import.
void writeLog(const QString &path, const platform::sheet::Result &r) {
    QFile f(platform::programPath(QStringLiteral("log.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&f);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ' ' << path << '\n';
    if (r.ok)
        out << r.table.rows.size() << " rows, " << r.table.columns << " columns\nOK\n";
    else
        out << r.error << "\nFAILED\n";
}

void paintBox(QWidget *w, const QColor &back) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, back);
    w->setPalette(p);
}

} // namespace

ExcelImportWindow::ExcelImportWindow(Kind kind, QWidget *parent) : QDialog(parent), m_kind(std::move(kind)) {
    setObjectName(m_kind.window);
    setWindowTitle(m_kind.caption);
    buildUi();
}

void ExcelImportWindow::buildUi() {
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left);
    auto button = [this](int index, const QString &caption, QWidget *parent) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QStringLiteral("Command1_%1").arg(index));
        connect(b, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        Command1.insert(index, b);
        return b;
    };
    left->addWidget(button(0, QStringLiteral("选择EXCEL文件..."), this));
    txtFilePath = new QLineEdit(this);
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    txtFilePath->hide();

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *frame = new QVBoxLayout(Frame1);
    frame->addWidget(new QLabel(QStringLiteral("字段的对应设置"), Frame1));
    auto *map = new QGridLayout;
    frame->addLayout(map);
    // Label1 and Combo1 grow in step with m_kind.fields, so one index addresses a field, its label
    // and its box. check_DaoRu and DaoRuDB rely on this; skipping a field here would shift the
    // choices after it.
    for (int i = 0; i < int(m_kind.fields.size()); ++i) {
        const Field &f = m_kind.fields[size_t(i)];
        const auto [label, box] =
            core::sheetimport::addMappingRow(map, i, Frame1, f.label, QStringLiteral("Label1_%1").arg(i), i);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, f.emptyMessage.isEmpty() ? Qt::black : Qt::red);
        label->setPalette(p);
        // Focus events can reach either the combo box or the line edit inside it, so both are
        // watched. lineEdit() is null for a box that is not editable, so these have to be
        // editable.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        Label1.push_back(label);
        Combo1.push_back(box);
    }
    auto *start = new QHBoxLayout;
    start->addWidget(new QLabel(QStringLiteral("数据从第"), Frame1));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedWidth(60);
    Text1->installEventFilter(this);
    start->addWidget(Text1);
    start->addWidget(new QLabel(QStringLiteral("行开始！"), Frame1));
    start->addStretch();
    frame->addLayout(start);
    frame->addWidget(button(1, QStringLiteral("开始执行！"), Frame1));
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    frame->addWidget(ProgressBar1);
    left->addWidget(Frame1);
    left->addStretch();

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setEditable(true);
    outer->addWidget(Grid1, 1);
    resize(1000, 640);
}

// Turns the focused input green, and white again when focus leaves. The event is only observed:
// the base class still gets it and decides the result.
bool ExcelImportWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QWidget *box = nullptr;
        if (watched == Text1)
            box = Text1;
        for (QComboBox *c : Combo1)
            if (watched == c || watched == c->lineEdit())
                box = c;
        if (box)
            paintBox(box, event->type() == QEvent::FocusIn ? QColor(0, 255, 0) : QColor(Qt::white));
    }
    return QDialog::eventFilter(watched, event);
}

void ExcelImportWindow::Command1_Click(int index) {
    if (index == 0) {
        // Cleared before the dialog opens, so cancelling leaves the path empty while the grid
        // keeps the sheet loaded earlier.
        txtFilePath->clear();
        const QString path = platform::openFileName(QString(), QString(),
                                                    QStringLiteral("EXCEL文件 (*.xls *.xlsx *.csv)"));
        if (!path.isEmpty())
            loadWorkbook(path);
    } else if (index == 1) {
        if (check_DaoRu() && DaoRuDB())
            platform::msgbox(QStringLiteral("导入成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
    }
}

bool ExcelImportWindow::loadWorkbook(const QString &path) {
    const platform::sheet::Result r = readBook(path, core::sheetimport::readingProgress(ProgressBar1));
    ProgressBar1->hide();
    // Logged before the result is tested, so a failed load leaves its error text too.
    writeLog(path, r);
    if (!r.ok) {
        platform::msgbox(QStringLiteral("无法读取这个文件：%1").arg(r.error), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("提示"));
        return false;
    }
    txtFilePath->setText(path);
    Grid1->setRedraw(false);
    Grid1->clearSheet();
    Grid1->placeCells(r.table);
    Grid1->setMaxRows(int(r.table.rows.size()));
    Grid1->setMaxCols(r.table.columns);
    // The header row shows the column numbers the mapping boxes name.
    core::sheetimport::numberColumns(Grid1, QStringLiteral("%1"));
    Grid1->setRedraw(true);
    return true;
}

// The fixed false lets a check end with return refuse(...). focus is the box to correct, or null
// when no single box is concerned.
bool ExcelImportWindow::refuse(const QString &message, QWidget *focus) {
    platform::msgbox(message, MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
    if (focus)
        focus->setFocus();
    return false;
}

// Stops at the first problem, so the user gets one message at a time. Choices are tested for being
// numbers, not for lying within the sheet: column 99 of a ten-column sheet passes here and is
// sorted out in DaoRuDB.
bool ExcelImportWindow::check_DaoRu() {
    const auto text = [this](size_t i) { return Combo1[i]->currentText(); };
    const QString notNumber = QStringLiteral("列号码，必须为数字");
    // Required choices first (empty, then not a number), then the others.
    for (size_t i = 0; i < m_kind.fields.size(); ++i)
        if (!m_kind.fields[i].emptyMessage.isEmpty() && text(i).isEmpty())
            return refuse(m_kind.fields[i].emptyMessage, Combo1[i]);
    for (size_t i = 0; i < m_kind.fields.size(); ++i)
        if (!m_kind.fields[i].emptyMessage.isEmpty() && !MainModule::isShuZi(text(i)))
            return refuse(notNumber, Combo1[i]);
    for (size_t i = 0; i < m_kind.fields.size(); ++i)
        if (m_kind.fields[i].emptyMessage.isEmpty() && !text(i).isEmpty() && !MainModule::isShuZi(text(i)))
            return refuse(notNumber, Combo1[i]);
    const QString start = MainModule::trimBlanks(Text1->text());
    if (start.isEmpty())
        return refuse(QStringLiteral("数据起始行，不能为空"), Text1);
    if (!MainModule::isShuZi(start))
        return refuse(QStringLiteral("数据起始行，必须为数字"), Text1);
    if (Grid1->maxRows() == 0)
        return refuse(QStringLiteral("请加载有数据的EXCEL表格！"), nullptr);
    return true;
}

// Imports the grid rows from the start row on and returns true when nothing threw. The loop runs
// inside a callback of writeRows; an exception from a row ends it and becomes one error box
// telling where it stopped.
bool ExcelImportWindow::DaoRuDB() {
    const int lastRow = Grid1->maxRows();
    const int lastCol = Grid1->maxCols();
    // Per field: 0 no column, -1 a column outside the sheet (empty text), else the column.
    std::vector<int> cols;
    for (QComboBox *box : Combo1) {
        const QString t = box->currentText();
        // With five columns in the sheet, an empty box or -1 gives 0, 3 gives 3, and 0 or 9 gives
        // -1. The range is tested on the double because casting a value too large for int is
        // undefined.
        const double n = t.isEmpty() ? -1 : wholeNumber(t);
        cols.push_back(n == -1 ? 0 : (n >= 1 && n <= lastCol ? int(n) : -1));
    }
    // Grid rows count from 1, so a start of 0 or below begins at row 1. The value stays a double
    // until it has been compared with lastRow, again because of the cast.
    const double first = std::max(1.0, wholeNumber(MainModule::trimBlanks(Text1->text())));

    ProgressBar1->setRange(0, std::max(lastRow, 1));
    ProgressBar1->setValue(1);
    ProgressBar1->show();
    // Where a failure stops the import and how many rows went in before it.
    int at = 0, imported = 0;
    bool kept = true;
    try {
        core::sheetimport::writeRows([&](platform::Database &db) {
            // A start past the end skips the body: with 20 rows, a start of 50 makes r begin at
            // 21.
            for (int r = first <= lastRow ? int(first) : lastRow + 1; r <= lastRow; ++r) {
                at = r;
                ProgressBar1->setValue(r);
                // A row is blank when no column of the sheet has text, mapped or not. Text in an
                // unmapped column alone is enough for the row to be processed.
                bool any = false;
                for (int c = 1; c <= lastCol && !any; ++c)
                    any = !Grid1->text(c, r).isEmpty();
                if (!any)
                    continue;
                QMap<QString, QVariant> values;
                for (size_t i = 0; i < m_kind.fields.size(); ++i) {
                    const Field &f = m_kind.fields[i];
                    if (cols[i] == 0) {
                        values[f.column] = f.number ? QVariant(0.0) : QVariant(QString());
                        continue;
                    }
                    // A column outside the sheet reads as empty text. A text field stores that; a
                    // number field fails the conversion below, as it does for an empty cell in a
                    // chosen column.
                    const QString cell = cols[i] > 0 ? Grid1->text(cols[i], r) : QString();
                    if (!f.number) {
                        values[f.column] = cell;
                        continue;
                    }
                    bool ok = false;
                    const double v = cell.trimmed().toDouble(&ok);
                    if (!ok)
                        throw platform::DbError(QStringLiteral("类型不匹配"));
                    values[f.column] = v;
                }
                m_kind.insert(db, values);
                ++imported;
            }
        }, &kept);
    } catch (const std::exception &e) {
        QString why = core::describe(e);
        // With start row 2, no blank rows and a failure in row 12, at is 12 and imported is 10. If
        // kept is false the message reports 0 rows instead. at is still 0 when the failure came
        // before the first row, and then no row is named.
        if (at > 0)
            why += QStringLiteral("\r\n\r\n导入在表格第%1行停止，此前已导入%2行。").arg(at).arg(kept ? imported : 0);
        core::showError(m_kind.window, QStringLiteral("DaoRuDB"), why);
        return false;
    }
    ProgressBar1->hide();
    return true;
}

// ---------------------------------------------------------------- the two windows

namespace {

ExcelImportWindow::Kind productKind() {
    ExcelImportWindow::Kind k;
    k.window = DaoRuExcel::kName;
    k.caption = QStringLiteral("从EXCEL文件中导入产品档案...");
    k.fields = {{QStringLiteral("产品编号"), QStringLiteral("产品编号："), QStringLiteral("产品编号不能为空")},
                {QStringLiteral("产品名称"), QStringLiteral("产品名称："), QStringLiteral("产品编名称不能为空")},
                {QStringLiteral("规格"), QStringLiteral("规格："), QString()},
                {QStringLiteral("单位"), QStringLiteral("单位："), QString()},
                {QStringLiteral("单价"), QStringLiteral("单价："), QString(), true},
                {QStringLiteral("成本价"), QStringLiteral("成本价："), QString(), true},
                {QStringLiteral("产品类别"), QStringLiteral("产品类别："), QString()},
                {QStringLiteral("备注"), QStringLiteral("备注："), QString()}};
    // The column names here have to match those in k.fields exactly. QMap::value returns an empty
    // QVariant for an unknown key, so a misspelt name would pass on empty text or 0 without an
    // error.
    k.insert = [](platform::Database &db, const QMap<QString, QVariant> &v) {
        const auto text = [&v](const char *column) { return v.value(QString::fromUtf8(column)).toString(); };
        core::masterdata::Product p;
        p.code = text("产品编号");
        p.name = text("产品名称");
        p.size = text("规格");
        p.unit = text("单位");
        p.price = v.value(QStringLiteral("单价")).toDouble();
        p.cost = v.value(QStringLiteral("成本价")).toDouble();
        p.category = text("产品类别");
        p.remark = text("备注");
        core::masterdata::addProduct(db, p);
    };
    return k;
}

ExcelImportWindow::Kind customerKind() {
    ExcelImportWindow::Kind k;
    k.window = DaoRuKeHuExcel::kName;
    k.caption = QStringLiteral("从EXCEL中导入客户档案...");
    const char *const fields[] = {"客户名称", "地址", "联系人", "联系电话", "送货车号", "业务员",
                                  "付款方式", "email",  "传真",   "手机",     "备注",     "简称"};
    for (const char *f : fields) {
        const QString column = QString::fromUtf8(f);
        // fields is empty just for the first name, which makes 客户名称 the one required field. A name
        // put ahead of it would take over both the requirement and this message.
        k.fields.push_back({column, column + QStringLiteral("："),
                            k.fields.empty() ? QStringLiteral("客户名称不能为空") : QString()});
    }
    // The customer's code and pinyin are not assigned here, because the mapping offers no field
    // for them; addCustomer receives them unset.
    k.insert = [](platform::Database &db, const QMap<QString, QVariant> &v) {
        const auto text = [&v](const char *column) { return v.value(QString::fromUtf8(column)).toString(); };
        core::masterdata::Customer c;
        c.name = text("客户名称");
        c.address = text("地址");
        c.contact = text("联系人");
        c.phone = text("联系电话");
        c.vehicle = text("送货车号");
        c.salesman = text("业务员");
        c.payment = text("付款方式");
        c.email = text("email");
        c.fax = text("传真");
        c.mobile = text("手机");
        c.remark = text("备注");
        c.shortName = text("简称");
        core::masterdata::addCustomer(db, c);
    };
    return k;
}

} // namespace

DaoRuExcel::DaoRuExcel(QWidget *parent) : ExcelImportWindow(productKind(), parent) {}

DaoRuKeHuExcel::DaoRuKeHuExcel(QWidget *parent) : ExcelImportWindow(customerKind(), parent) {}
