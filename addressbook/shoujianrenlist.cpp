/*
 * Shows the recipient or sender book in a grid, searches it as the user types, and starts adding,
 * changing, deleting, importing and exporting. Loads and keystrokes both go through runSearch,
 * which asks the copy kept by BookIndex and falls back to the SQL statement if that fails. The
 * resulting view is handed to the grid and kept in m_view, from which the buttons read the current
 * record. Opened through jk1, the window is also a picker: a double-click writes the row into the
 * opener's boxes and closes, while without a known opener it starts a change. The subclasses
 * supply the texts, the entry dialog and the picking.
 */
#include "addressbook/shoujianrenlist.h"

#include "addressbook/shoujianrenadd.h"
#include "core/colset.h"
#include "core/errorbox.h"
#include "core/kuaididancolset.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "core/waybillfields.h"
#include "core/windows.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Serves both as the grid's object name and as the name its column settings are read under.
const QString kGrid = QStringLiteral("Grid1");
// The order must match the two fixed select lists, because outColumns pairs these names with them
// when no column settings are stored.
const QStringList kBookColumns = {QStringLiteral("编号"),     QStringLiteral("姓名"),   QStringLiteral("拼音码"),
                                  QStringLiteral("手机"),     QStringLiteral("电话"),   QStringLiteral("邮编"),
                                  QStringLiteral("公司名称"), QStringLiteral("省份"),   QStringLiteral("城市"),
                                  QStringLiteral("区县"),     QStringLiteral("详细地址"), QStringLiteral("备注")};
// Also the yardstick in outColumns: a book whose load list differs from this text is taken to load
// 编号 as text.
const QString kSearchList = QStringLiteral("SELECT 编号,姓名,拼音码,手机,电话,邮编,公司名称,省份,城市,区县,详细地址,备注");

// The WHERE of the load (拼音码, 姓名) and of the search (all six fields),
// the pattern bound once as ?1.
QString likeClause(unsigned fields) {
    // The position is the bit number in fields, so the order must agree with the search flags.
    // With bits 0 and 2 set (5) the clause tests 拼音码 and 姓名, joined by OR. Both parts use ?1, so
    // one bound pattern serves them.
    static const char *const names[6] = {"拼音码", "编号", "姓名", "手机", "电话", "公司名称"};
    QStringList parts;
    for (int f = 0; f < 6; ++f)
        if (fields & (1u << f))
            parts << QString::fromUtf8(names[f]) + QStringLiteral(" LIKE ?1 ESCAPE '\\'");
    return parts.join(QStringLiteral(" OR "));
}

mdl_fpspead7::ColSource colSource(const QString &table) { return {table, {}}; }

} // namespace

// ---------------------------------------------------------------- window

AddressBookList::AddressBookList(const Kind &kind, QWidget *parent) : QDialog(parent), m_kind(kind) {
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    resize(960, 560);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(0, 0, width(), 44);
    auto *band = new QHBoxLayout(Frame1);
    band->setContentsMargins(6, 4, 6, 4);
    // Command1 is filled by button number, not by place in the band: the import and settings
    // buttons are numbered differently in the two books, with 8 and 6 for recipients, 4 and 9 for
    // senders.
    auto button = [&](int index, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), Frame1);
        b->setObjectName(QStringLiteral("Command1_%1").arg(index));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        Command1.insert(index, b);
        return b;
    };
    band->addWidget(button(0, "新增"));
    band->addWidget(button(1, "修改"));
    band->addWidget(button(2, "删除"));
    Label1 = new QLabel(QStringLiteral("查找条件："), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(90);
    band->addWidget(Label1);
    Label2 = new QLabel(QStringLiteral("输入名称或拼音码,查询"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    band->addWidget(Label2);
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(160);
    band->addWidget(Text1);
    band->addWidget(button(3, "导出EXCEL"));
    band->addWidget(button(kind.importButton, "导入EXCEL"));
    band->addWidget(button(kind.colSetButton, "设置界面"));
    band->addStretch();
    band->addWidget(button(5, "关闭"));
    // The import window is not part of the program until it is registered.
    Command1[kind.importButton]->setEnabled(core::windows::has(kind.importWindow));
    // The band never gets less than it asks for: nothing overlaps, no caption is cut.
    const QSize bandHint = Frame1->sizeHint();
    setMinimumWidth(bandHint.width());
    resize(qMax(width(), bandHint.width()), height());
    // The band is at least 44 high: a hint of 38 gives 44, a hint of 52 gives 52. The grid starts
    // below it, so this has to be settled before the grid is placed.
    Frame1->setGeometry(0, 0, width(), qMax(44, bandHint.height()));

    txtFilePath = new QLineEdit(this);
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    txtFilePath->setGeometry(0, Frame1->height(), 200, 22);

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(kGrid);
    Grid1->setGeometry(0, Frame1->height(), width(), height() - Frame1->height());
    Grid1->raise(); // covers txtFilePath

    connect(Text1, &QLineEdit::textChanged, this, &AddressBookList::Text1_Change);
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, &AddressBookList::Grid1_DblClick);
    connect(Grid1, &platform::Grid::cellMousePressed, this, [this] { m_colMoving = false; });
    // A release and the timer below may both follow one column move. Whichever comes first saves
    // and clears m_colMoving, so the other finds nothing to do.
    connect(Grid1, &platform::Grid::cellMouseReleased, this, [this] {
        if (m_colMoving) {
            saveColumns();
            m_colMoving = false;
        }
    });
    connect(Grid1, &platform::Grid::beforeColMove, this, [this](int col, int, bool *cancel) {
        if (col == 1) {
            // The first column always stays first.
            *cancel = true;
            m_colMoving = false;
            return;
        }
        m_colMoving = true;
        // A drag on the header ends without a mouse release on the cells:
        // store the order as soon as the move is done.
        QTimer::singleShot(0, this, [this] {
            if (m_colMoving) {
                saveColumns();
                m_colMoving = false;
            }
        });
    });
    // Runs within the base constructor, where the subclass part does not exist yet, so nothing
    // called from here may rely on the overrides of makeEntry or pick.
    Form_Load();
}

void AddressBookList::Form_Load() {
    Grid1->setRowHeight(-1, 15);
    Grid1->setRowHeight(0, 18);
    Grid1->setRowSelectMode(true);
    Grid1->setUserColMove(true);
    jiazai();
    Grid1->setColor(-1, -1, QColor(), QColor(Qt::black));
}

void AddressBookList::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    if (windowState() & Qt::WindowMinimized)
        return;
    Frame1->setGeometry(0, Frame1->y(), width(), Frame1->height());
    // Band and grid are placed by hand, without a layout. The lower bound of 0 keeps the height
    // from going negative when the window is shorter than the band.
    Grid1->setGeometry(0, Grid1->y(), width(), qMax(0, height() - Grid1->y()));
}

// Opens the book as a picker. The name ly selects the branch in pick(), and aa is the window to
// write into; if aa is null, openerWindow searches by name. The title is set here because the load
// in the constructor has put the plain caption there.
void AddressBookList::jk1(QWidget *aa, const QString &ly) {
    lY = ly;
    opener = aa;
    setWindowTitle(m_kind.pickCaption);
    platform::showModal(this);
}

// Forgets the opener, so pick() has to finish writing into it before it calls accept().
void AddressBookList::done(int r) {
    // Whatever closes the window stores the grid's column order and widths.
    saveColumns();
    lY.clear();
    opener = nullptr;
    QDialog::done(r);
}

// A failure to store the settings is dropped without a message, so that closing the window goes on
// regardless.
void AddressBookList::saveColumns() {
    try {
        mdl_fpspead7::save_ColSet(this, Grid1);
    } catch (const std::exception &) {
    }
}

QString AddressBookList::Get_ZD_by_XSMC(const QString &XianShiMC) {
    // The captions are the column names; the value is bound, so no quote doubling.
    return MainModule::clean_SqlStr_bound(XianShiMC);
}

// ---------------------------------------------------------------- list

std::vector<addressbook::OutColumn> AddressBookList::outColumns(bool loadList, QString &selectList) const {
    // Returns the columns and, through selectList, the matching select text. Stored column
    // settings win for both loads and searches; the fixed lists serve only until there are some.
    std::vector<addressbook::OutColumn> out;
    const auto source = colSource(m_kind.table);
    selectList = mdl_fpspead7::get_ColSQL(m_kind.window, kGrid, source);
    if (!selectList.isEmpty()) {
        for (const auto &s : mdl_fpspead7::read_ColSet(m_kind.window, kGrid, &source))
            out.push_back({s.caption, s.field, false});
        return out;
    }
    // No settings yet: the fixed list; the recipient book's load shows 编号 as text.
    const bool idAsText = loadList && m_kind.loadColumns != kSearchList;
    selectList = loadList ? m_kind.loadColumns : kSearchList;
    for (const QString &c : kBookColumns)
        out.push_back({c, c, idAsText && c == QStringLiteral("编号")});
    return out;
}

// Fills the grid from the search box. If the columns cannot be read it returns before touching
// anything, and the old rows stay. After that the old view is dropped first, so a search that
// fails in both ways leaves an empty list.
void AddressBookList::runSearch(unsigned fields, bool loadList) {
    const QString text = MainModule::clean_SqlStr_bound(Text1->text());
    QString selectList;
    std::vector<addressbook::OutColumn> out;
    try {
        out = outColumns(loadList, selectList);
    } catch (const std::exception &) {
        return;
    }
    // Built even when the copy answers the search, because the fallback at the end runs exactly
    // this statement with these parameters.
    m_listSql = selectList + QStringLiteral(" FROM ") + m_kind.table + QStringLiteral(" WHERE ") + likeClause(fields);
    m_listParams = {platform::likeContains(text)};
    // Let go of the rows shown, so the copy can bring them up to date in place.
    Grid1->setDataSource(std::shared_ptr<const platform::RecordSet>());
    // These members can hold on to the old rows just as the grid does, so they are dropped before
    // the copy is searched.
    m_view = {};
    m_records.reset();
    try {
        auto &index = addressbook::BookIndex::of(m_kind.table);
        if (loadList) {
            // The search's columns first: read once, the first keystroke
            // then finds them, and the load's own list is made from them.
            QString searchList;
            index.prepare(outColumns(false, searchList));
        }
        showRows(index.search(text, fields, out));
    } catch (const std::exception &) {
        // The copy cannot serve (no connection, a changed table): the
        // statement itself, whose failures pass silently.
        chaxun(m_listSql, m_listParams);
    }
}

// The statement has already filtered the rows, so the hit list simply names each one: three rows
// give 0, 1, 2. There is no separate key set, and loadedRecord then reads the keys from the rows
// themselves.
void AddressBookList::chaxun(const QString &sql, const QVariantList &params) {
    try {
        auto rs = std::make_shared<const platform::RecordSet>(MainModule::db().query(sql, params));
        auto all = std::make_shared<std::vector<int>>(size_t(rs->size()));
        for (int r = 0; r < rs->size(); ++r)
            (*all)[size_t(r)] = r;
        showRows({std::move(rs), std::move(all), nullptr});
    } catch (const std::exception &) {
    }
}

// The one place where a new result becomes the current one. The hits tell the grid which records
// to show and in what order, and the set cached by records() is dropped because it belongs to the
// old view.
void AddressBookList::showRows(addressbook::BookView view) {
    m_view = std::move(view);
    m_records.reset();
    Grid1->setDataSource(m_view.rows, m_view.hits);
    Grid1->setMaxRows(Grid1->dataRowCnt());
    Label1->setText(QString::number(m_view.size()) + QStringLiteral("条记录"));
}

// Built on first use and kept until the next result, so repeated calls share one set.
std::shared_ptr<const platform::RecordSet> AddressBookList::records() const {
    if (!m_records)
        m_records = std::make_shared<const platform::RecordSet>(m_view.materialize());
    return m_records;
}

// Reloads after a save or delete too. The text in the search box stays in force, but it is matched
// against 拼音码 and 姓名 only, while typing matches all six fields.
void AddressBookList::jiazai() {
    setWindowTitle(m_kind.caption);
    runSearch(addressbook::PinYinMa | addressbook::XingMing, true);
    mdl_fpspead7::apply_ColSet(m_kind.window, Grid1, colSource(m_kind.table));
    if (m_kind.spreadStyle)
        mdl_fpspead7::set_SpreadStyle(Grid1);
}

// The grid is hidden while rows and column settings are exchanged, so no half-finished state is
// painted.
void AddressBookList::Text1_Change() {
    Grid1->hide();
    runSearch(addressbook::AllSearchFields, false);
    mdl_fpspead7::apply_ColSet(m_kind.window, Grid1, colSource(m_kind.table));
    Grid1->show();
}

// Gives an index into the record set, not a grid row. If the active row has no record, the first
// hit stands in: hits of 4 and 9 then give 4. Only an empty list gives -1, so callers need no
// other test.
int AddressBookList::currentRecord() const {
    if (m_view.size() == 0)
        return -1;
    const int r = Grid1->recordOfRow(Grid1->activeRow());
    return r >= 0 ? r : m_view.hits->front();
}

QString AddressBookList::currentText(const QString &field) const {
    const int r = currentRecord();
    // The column settings decide which fields are loaded, so a field may be absent; it then reads
    // as empty.
    if (r < 0 || m_view.rows->columnIndex(field) < 0)
        return QString();
    return m_view.rows->text(r, field);
}

// The view's own key set is preferred, since the columns shown may leave out those that identify
// the row. The same r is used for either set, so their record numbers have to agree.
std::optional<core::LoadedRow> AddressBookList::loadedRecord(int r) const {
    const auto &rs = m_view.keys ? m_view.keys : m_view.rows;
    if (!rs)
        return std::nullopt;
    return core::loadedRow(*rs, r, bookRowKind(m_kind.table));
}

// ---------------------------------------------------------------- buttons

void AddressBookList::Command1_Click(int index) {
    // The fixed numbers are tested first, so the two numbers that a book chooses itself must not
    // be 0, 1, 2, 3 or 5.
    if (index == 0) {
        xinzeng();
    } else if (index == 1) {
        xiugai();
    } else if (index == 2) {
        shanchu();
    } else if (index == 3) {
        daochu();
    } else if (index == 5) {
        reject();
    } else if (index == m_kind.colSetButton) {
        // New settings show at the next load or search.
        KuaiDiDanColSet colSet;
        colSet.jk1(this, kGrid);
    } else if (index == m_kind.importButton) {
        QWidget *w = core::windows::create(m_kind.importWindow);
        if (!w)
            return;
        // The import window is modal, so it can be deleted as soon as this call returns.
        platform::showModal(w);
        delete w;
    }
}

// The new dialog shows 保存 and 取消 only. Its number box is disabled and holds a placeholder, because
// the database gives the number on insert.
void AddressBookList::xinzeng() {
    std::unique_ptr<AddressEntry> d(makeEntry());
    d->list = this;
    d->Command1[0]->setVisible(true);
    d->Command1[1]->setVisible(true);
    d->Command1[2]->setVisible(false);
    d->setText(0, QStringLiteral("自动生成"));
    d->Text1[0]->setEnabled(false);
    m_entry = d.get();
    platform::showModal(d.get());
}

// The record is fixed before the dialog opens, and the dialog gets both its texts and the loaded
// row, by which the save finds the stored one again.
void AddressBookList::xiugai() {
    const int r = currentRecord();
    if (r < 0)
        return;
    std::unique_ptr<AddressEntry> d(makeEntry());
    d->list = this;
    d->setWindowTitle(m_kind.editCaption);
    d->Label2->setText(m_kind.editHeading);
    d->Command1[0]->setVisible(false);
    d->Command1[2]->setVisible(true);
    d->Text1[0]->setEnabled(false);
    d->loaded = loadedRecord(r);
    // Box of each field in the order they are copied; a Null field is skipped.
    struct Fill {
        const char *field;
        int box;   // Text1 index, or -1 - Combo1 index
    };
    const Fill fills[] = {{"编号", 0},  {"姓名", 1},  {"拼音码", 8}, {"手机", 2},     {"电话", 3},    {"邮编", 4},
                          {"省份", -1}, {"城市", -2}, {"区县", -3},  {"公司名称", 5}, {"详细地址", 6}, {"备注", 7}};
    for (const Fill &f : fills) {
        const QString field = QString::fromUtf8(f.field);
        if (m_view.rows->columnIndex(field) < 0 || m_view.rows->isNull(r, field))
            continue;
        const QString value = m_view.rows->text(r, field);
        // Negative numbers stand for the region combos: 区县 is -3, and -1 - (-3) gives Combo1[2].
        if (f.box >= 0)
            d->setText(f.box, value);
        else
            d->Combo1[-1 - f.box]->setEditText(value);
    }
    m_entry = d.get();
    platform::showModal(d.get());
}

void AddressBookList::shanchu() {
    if (currentRecord() < 0)
        return;
    if (platform::msgbox(m_kind.deleteQuestion, MsgIcon::Information, MsgButtons::YesNo, QStringLiteral("提示")) !=
        MsgResult::Yes)
        return;
    // With 2 the row had already gone, so the list is reloaded to match the table. With 1 nothing
    // was deleted and the list stays as it is; del() has shown the cause.
    if (const int result = del(); result == 2) {
        core::showGone(bookRowKind(m_kind.table));
        jiazai();
        return;
    } else if (result != 0) {
        platform::msgbox(QStringLiteral("操作失败"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
        return;
    }
    platform::msgbox(QStringLiteral("删除成功"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
    jiazai();
}

// Returns 0 when deleted, 1 when it failed and was reported, 2 when the loaded row no longer
// exists. The two checks throw so that they share the report in the handler.
int AddressBookList::del() {
    try {
        const int r = currentRecord();
        if (r < 0)
            throw platform::DbError(QStringLiteral("没有当前记录"));
        const std::optional<core::LoadedRow> loaded = loadedRecord(r);
        if (!loaded)
            throw platform::DbError(QStringLiteral("列表中没有这一行的编号"));
        return core::deleteLoaded(MainModule::db(), bookRowKind(m_kind.table), *loaded) ? 0 : 2;
    } catch (const platform::DbError &e) {
        core::showError(m_kind.window, QStringLiteral("del"), e.description());
        return 1;
    }
}

void AddressBookList::daochu() {
    const QString file = platform::saveFileName(QString(), m_kind.exportName, QString());
    // A cancelled dialog gives no name (or the bare default name back).
    if (file.isEmpty() || file == m_kind.exportName)
        return;
    txtFilePath->setText(file);
    // Exports the whole table with all its columns, whatever the search text and the column
    // settings are. Only success is announced here.
    if (MainModule::Db_to_csv(QStringLiteral("select * from ") + m_kind.table, file))
        platform::msgbox(QStringLiteral("导出成功"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("OK"));
}

// ---------------------------------------------------------------- picking

void AddressBookList::Grid1_DblClick(int, int) {
    // The cell numbers are ignored; the active row counts. A pick that finds no opener it knows
    // returns false, and the double-click then opens the change dialog.
    if (currentRecord() < 0)
        return;
    if (!pick())
        xiugai();
}

bool AddressBookList::pick() { return false; }

// The window given to jk1 comes first. Otherwise a visible top-level window named lY is taken,
// then the first hidden one of that name, and null if there is none.
QWidget *AddressBookList::openerWindow() const {
    if (opener)
        return opener;
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() != lY)
            continue;
        if (w->isVisible())
            return w;
        if (!found)
            found = w;
    }
    return found;
}

core::WaybillFields *AddressBookList::waybill() const { return core::waybillFieldsOf(openerWindow()); }

// The result tells pick() whether the box is shown on the waybill. A null waybill counts as not
// shown, so callers can go on without testing for it.
bool AddressBookList::writeBox(core::WaybillFields *w, const QString &tag, const QString &value) {
    if (!w || !w->isTagShown(tag))
        return false;
    w->writeTag(tag, value);
    return true;
}

// ---------------------------------------------------------------- the two books

const AddressBookList::Kind &ShouJianRenList::recipientKind() {
    static const Kind k{QStringLiteral("ShouJianRenList"),
                        QStringLiteral("DT_收件人"),
                        QStringLiteral("常用收件人列表"),
                        QStringLiteral("常用收货人，请双击返回"),
                        QStringLiteral("SELECT CAST(编号 AS TEXT) AS 编号,姓名,拼音码,手机,电话,邮编,公司名称,省份,城市,"
                                       "区县,详细地址,备注"),
                        true,
                        8,
                        6,
                        QStringLiteral("确实要删除此收件人吗？"),
                        QStringLiteral("常用收件人备份.csv"),
                        QStringLiteral("ShouJianRen_xls_in"),
                        QStringLiteral("修改收件人资料"),
                        QStringLiteral("修改收件人")};
    return k;
}

const AddressBookList::Kind &FaJianRenList::senderKind() {
    // The load list is the search list, so loads and searches of this book select the same
    // columns.
    static const Kind k{QStringLiteral("FaJianRenList"),
                        QStringLiteral("DT_发件人"),
                        QStringLiteral("常用发件人列表"),
                        QStringLiteral("常用发货人，请双击返回"),
                        kSearchList,
                        false,
                        4,
                        9,
                        QStringLiteral("确实要删除此发件人吗？"),
                        QStringLiteral("常用寄件人备份.csv"),
                        QStringLiteral("FaJianRen_xls_in"),
                        QStringLiteral("修改发件人资料"),
                        QStringLiteral("修改发件人")};
    return k;
}

ShouJianRenList::ShouJianRenList(QWidget *parent) : AddressBookList(recipientKind(), parent) {}

FaJianRenList::FaJianRenList(QWidget *parent) : AddressBookList(senderKind(), parent) {}

// The dialog has no parent; the caller owns it and holds it in a unique_ptr.
AddressEntry *ShouJianRenList::makeEntry() { return new ShouJianRenAdd; }
AddressEntry *FaJianRenList::makeEntry() { return new FaJianRenAdd; }

QString ShouJianRenList::composeAddress(const QString &sheng, const QString &shi, const QString &qu,
                                        const QString &street) {
    // Works from district to province because each part goes in front. With 浙江省, 杭州市, 余杭区 and the
    // street 余杭区凤都北路188号, the district is skipped, as 余杭 is already there, and the result is
    // 浙江省杭州市余杭区凤都北路188号. Parts shorter than two characters are left out.
    QString out = street;
    for (const QString *part : {&qu, &shi, &sheng}) {
        // Tested against the stored street, not the growing result.
        if (part->size() >= 2 && !street.contains(part->left(2)))
            out.prepend(*part);
    }
    return out;
}

// Without a current record the failure is reported and an empty address returned.
QString ShouJianRenList::getDiZhi() {
    try {
        const int r = currentRecord();
        if (r < 0)
            throw platform::DbError(QStringLiteral("没有当前记录"));
        const platform::RecordSet &rs = *view().rows;
        return composeAddress(rs.text(r, QStringLiteral("省份")), rs.text(r, QStringLiteral("城市")),
                              rs.text(r, QStringLiteral("区县")), rs.text(r, QStringLiteral("详细地址")));
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("ShouJianRenList"), QStringLiteral("getDiZhi"), e.description());
        return QString();
    }
}

bool ShouJianRenList::pick() {
    if (lY != core::WaybillFields::kWindowName)
        return false;
    const QString full = getDiZhi();
    int regions = 0;
    core::WaybillFields *w = waybill();
    auto field = [this](const char *name) { return currentText(QString::fromUtf8(name)); };
    writeBox(w, QStringLiteral("收件人姓名"), field("姓名"));
    const QString shouJi = field("手机"), dianHua = field("电话");
    // If the waybill shows no phone box, both numbers go into the mobile box: 13957112345 and
    // 0571-8812345 become "13957112345,0571-8812345".
    if (writeBox(w, QStringLiteral("收件人电话"), dianHua)) {
        writeBox(w, QStringLiteral("收件人手机"), shouJi);
    } else {
        writeBox(w, QStringLiteral("收件人手机"), dianHua.isEmpty() ? shouJi : shouJi + QLatin1Char(',') + dianHua);
    }
    writeBox(w, QStringLiteral("收件人邮编"), field("邮编"));
    writeBox(w, QStringLiteral("收件人公司名称"), field("公司名称"));
    // Counts the region boxes that took a value, so these lines must come before the address. With
    // only two shown, the address box gets the composed address, so that no region is lost.
    regions += writeBox(w, QStringLiteral("收件人省份"), field("省份")) ? 1 : 0;
    regions += writeBox(w, QStringLiteral("收件人城市"), field("城市")) ? 1 : 0;
    regions += writeBox(w, QStringLiteral("收件人区县"), field("区县")) ? 1 : 0;
    // All three region boxes shown: the street alone completes the address.
    writeBox(w, QStringLiteral("收件人地址"), regions == 3 ? field("详细地址") : full);
    writeBox(w, QStringLiteral("收件人备注"), field("备注"));
    accept();
    return true;
}

// Knows two openers: the waybill window, which gets each field in its own box, and the batch
// import window, which gets just name and number. Any other opener returns false.
bool FaJianRenList::pick() {
    if (lY == core::WaybillFields::kWindowName) {
        core::WaybillFields *w = waybill();
        const char *const pairs[][2] = {{"寄件人姓名", "姓名"},     {"寄件人手机", "手机"},
                                        {"寄件人电话", "电话"},     {"寄件人邮编", "邮编"},
                                        {"寄件人公司名称", "公司名称"}, {"寄件人省份", "省份"},
                                        {"寄件人城市", "城市"},     {"寄件人区县", "区县"},
                                        {"寄件人地址", "详细地址"}, {"寄件人备注", "备注"}};
        // Each sender field is copied as stored, with no joining of phones or regions; boxes not
        // shown are passed over.
        for (const auto &p : pairs)
            writeBox(w, QString::fromUtf8(p[0]), currentText(QString::fromUtf8(p[1])));
        accept();
        return true;
    }
    if (lY == QLatin1String("KuaiDiDan_xls_DaoRu")) {
        // The edits are found by object name, so renaming them in that window would end the
        // transfer without a message. The book closes as picked in any case.
        if (QWidget *w = openerWindow()) {
            if (auto *name = w->findChild<QLineEdit *>(QStringLiteral("FlatEdit1_0")))
                name->setText(currentText(QStringLiteral("姓名")));
            if (auto *code = w->findChild<QLineEdit *>(QStringLiteral("FlatEdit1_2")))
                code->setText(currentText(QStringLiteral("编号")));
        }
        accept();
        return true;
    }
    return false;
}
