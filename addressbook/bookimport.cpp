/*
 * Builds the import dialog, reads a csv, xls or xlsx file into its preview grid and runs the loop
 * that hands grid rows to a writer. A file passes from chooseFile through readFile to one reader
 * per extension, and the grid then holds the only copy of the data. Mapping boxes and the start
 * row are plain text until mappedCell and startRow parse them during an import. A derived class
 * supplies the writing through DaoRuDB2 and can use importRows for the loop, progress, commits and
 * error report. Highlighting changes colours only and never what is imported.
 */
#include "addressbook/bookimport.h"

#include "addressbook/shoujianrenlist.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/mod_log.h"
#include "core/sheetimport.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "platform/sheet/reader.h"

#include <QApplication>
#include <QEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The message loop runs at most this often while rows are read or written.
constexpr qint64 kYieldMs = 50;

QString errorTitle() { return QStringLiteral("错误提示"); }

// The background colour shows only on a label that fills its own background, which buildUi
// switches on for the mapping labels.
void setLabelColors(QLabel *l, const QColor &fore, const QColor &back) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Window, back);
    l->setPalette(p);
}

} // namespace

// The Kind is copied into m_kind before buildUi reads the captions, fields and start row from it,
// so the caller's object need not outlive the call.
SheetImportWindow::SheetImportWindow(const Kind &kind, QWidget *parent) : QDialog(parent), m_kind(kind) {
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    buildUi();
}

void SheetImportWindow::buildUi() {
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left);

    // Creates a button and files it in Command1 under its index; the caller places it in the
    // layout. The inner lambda takes the index by value because it runs long after this call has
    // ended.
    auto button = [this](int index, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(index));
        connect(b, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        Command1.insert(index, b);
        return b;
    };
    left->addWidget(button(0, QStringLiteral("选择 excel / csv 文件...")));
    txtFilePath = new QLineEdit(this);
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    txtFilePath->setReadOnly(true);
    left->addWidget(txtFilePath);

    // Sender and template boxes with their pickers; the third box is hidden.
    auto *boxes = new QGridLayout;
    // These are narrow literals decoded with fromUtf8 below, so the source must be compiled with
    // UTF-8 as its execution character set.
    const char *captions[] = {"寄件人", "单据模板"};
    for (int i = 0; i < 3; ++i) {
        FlatEdit1[i] = new QLineEdit(this);
        FlatEdit1[i]->setObjectName(QStringLiteral("FlatEdit1_%1").arg(i));
        FlatEdit1[i]->installEventFilter(this);
    }
    FlatEdit1[2]->hide();
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(QString::fromUtf8(captions[i]), this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        PushButton1[i] = new QPushButton(QStringLiteral("…"), this);
        PushButton1[i]->setObjectName(QStringLiteral("PushButton1_%1").arg(i));
        PushButton1[i]->setFixedWidth(28);
        connect(PushButton1[i], &QPushButton::clicked, this, [this, i] { i == 0 ? pickSender() : pickTemplate(); });
        boxes->addWidget(label, i, 0);
        boxes->addWidget(FlatEdit1[i], i, 1);
        boxes->addWidget(PushButton1[i], i, 2);
    }
    left->addLayout(boxes);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *map = new QGridLayout(Frame1);
    auto *title = new QLabel(QStringLiteral("字段的对应设置"), Frame1);
    map->addWidget(title, 0, 0, 1, 4);
    // Field i goes into layout row i + 1 because the title takes row 0. Label8, Combo1 and
    // m_kind.fields share the index i, so one number identifies a field in all three.
    for (int i = 0; i < int(m_kind.fields.size()); ++i) {
        const auto [label, box] = core::sheetimport::addMappingRow(map, i + 1, Frame1, m_kind.fields[size_t(i)].label,
                                                                   QStringLiteral("Label8_%1").arg(i), i);
        label->setAutoFillBackground(true);
        box->setProperty("tag", m_kind.fields[size_t(i)].tag);
        box->installEventFilter(this);
        connect(box, &QComboBox::editTextChanged, this, [this, i] { highlightField(i); });
        // Choosing the entry that is already shown leaves the text unchanged and sends no
        // editTextChanged, so activated is needed to paint the column again. A new choice may fire
        // both signals, which just repeats the painting.
        connect(box, &QComboBox::activated, this, [this, i] { highlightField(i); });
        Label8.push_back(label);
        Combo1.push_back(box);
    }
    left->addWidget(Frame1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    left->addWidget(line);
    auto *start = new QHBoxLayout;
    start->addWidget(new QLabel(QStringLiteral("数据从第"), this));
    // The start row is given to the constructor, ahead of the connect. A textChanged at this point
    // would reach highlightRow while Grid1 has not been created yet.
    Text1 = new QLineEdit(m_kind.startRow, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedWidth(60);
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        const QString t = MainModule::clean_SqlStr_copy(Text1->text());
        if (!t.isEmpty() && MainModule::isShuZi(t))
            highlightRow(int(t.toDouble()));
    });
    start->addWidget(Text1);
    start->addWidget(new QLabel(QStringLiteral("行开始！"), this));
    start->addStretch();
    left->addLayout(start);
    left->addWidget(button(1, m_kind.startCaption));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    left->addWidget(ProgressBar1);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->hide();
    left->addWidget(ProgressBar2);
    left->addStretch();

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setEditable(true);
    connect(Grid1, &platform::Grid::cellClicked, this, [this](int, int row) { highlightRow(row); });
    outer->addWidget(Grid1, 1);
    resize(1000, 640);
}

// Double-clicking the sender or template box opens the same picker as its button, and focus
// entering a mapping box shows the column it names. The event is passed on afterwards, so the
// boxes still handle it themselves.
bool SheetImportWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == FlatEdit1[0])
            pickSender();
        else if (watched == FlatEdit1[1])
            pickTemplate();
    } else if (event->type() == QEvent::FocusIn) {
        // The sender and template boxes have this filter too; their focus events match no mapping
        // box and change nothing.
        for (int i = 0; i < int(Combo1.size()); ++i)
            if (watched == Combo1[size_t(i)])
                highlightField(i);
    }
    return QDialog::eventFilter(watched, event);
}

void SheetImportWindow::Command1_Click(int index) {
    if (index == 0) {
        chooseFile();
    } else if (index == 1) {
        // The success message depends on true. A false result means nothing was mapped or the
        // failure has already been reported, so no further message is given here.
        if (DaoRuDB2())
            platform::msgbox(QStringLiteral("导入成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
    }
}

// ---------------------------------------------------------------- reading

void SheetImportWindow::chooseFile() {
    // The path is cleared before the dialog opens, so cancelling leaves the box empty while the
    // grid still shows the rows read earlier.
    txtFilePath->clear();
    const QString path = platform::openFileName(QString(), QString(),
                                                QStringLiteral("EXCEL文件 (*.xls *.csv *.xlsx)"));
    if (path.isEmpty())
        return;
    readFile(path);
}

void SheetImportWindow::readFile(const QString &path) {
    txtFilePath->setText(path);
    const QString ext = fun_get_HouZhuiMC(path);
    // A csv or xls read turns the numbered labels on whatever the Kind says. An xlsx read follows
    // the Kind, because its names row has become the column headers and numbering is then a
    // choice.
    bool labels = m_kind.labelsAfterEveryRead;
    if (ext == QLatin1String("csv")) {
        Grid1->clearSheet();
        fun_read_csv(path);
        labels = true;
    } else if (ext == QLatin1String("xls")) {
        Grid1->clearSheet();
        fun_read_excel2003(path);
        labels = true;
    } else if (ext == QLatin1String("xlsx")) {
        Grid1->clearSheet();
        // The first reader gives up without a message, so the second one decides whether the user
        // sees an error. Trying them the other way round would report an old-format workbook as a
        // failure before it could be read.
        if (!fun_read_excel_jet(path))
            fun_read_EXCEL2013(path);
    }
    if (labels)
        set_LieBiaoTi();
    // Cuts the grid to its data, including the spare rows added for a csv. The import depends on
    // this: importRows takes maxRows as its last row, and mappedCell and rowHasText take maxCols
    // as their last column.
    Grid1->setMaxRows(Grid1->dataRowCnt());
    Grid1->setMaxCols(Grid1->dataColCnt());
    if (m_kind.staticCells) {
        Grid1->setCellType(-1, platform::CellType::StaticText);
        Grid1->setEditable(false);
    }
}

QString SheetImportWindow::fun_get_HouZhuiMC(const QString &name) {
    // The last dot counts, so "list.2.csv" gives "csv". A name ending in a dot gives an empty
    // string without the message, since a dot was found.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        platform::msgbox(QStringLiteral("此文件无后缀名，系统无法判断文件类型"), MsgIcon::Exclamation, MsgButtons::Ok,
                         errorTitle());
        return QString();
    }
    return name.mid(dot + 1);
}

namespace {

// Writes a read table into the grid in slices, letting the message loop run
// between them when asked, with the progress bar showing the rows placed.
void placeTable(platform::Grid *grid, const platform::sheet::Table &t, QProgressBar *bar) {
    const int total = int(t.rows.size());
    constexpr int kSlice = 2000;
    if (bar) {
        // The maximum is kept at 1 or more because a QProgressBar with the range 0 to 0 shows a
        // busy indicator instead of a value.
        bar->setRange(0, qMax(total, 1));
        bar->setValue(1);
        bar->show();
    }
    grid->setRedraw(false);
    for (int first = 0; first < total; first += kSlice) {
        grid->placeCells(t, first, kSlice);
        if (bar) {
            // The last slice may be short, so the value is capped: 4500 rows show 2000, 4000 and
            // then 4500. User input is held back while events run, so a click cannot start another
            // read in the middle of this one.
            bar->setValue(qMin(total, first + kSlice));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    grid->setRedraw(true);
    if (bar)
        bar->hide();
}

} // namespace

void SheetImportWindow::fun_read_csv(const QString &path) {
    const platform::sheet::Result r = platform::sheet::readCsv(path, m_kind.marker);
    if (!r.ok) {
        // The failure goes to the log as well as to the user. The grid was cleared by readFile
        // before this call, so it stays without rows.
        Mod_log::write_Log(QStringLiteral("KuaiDiDan_xls_DaoRu"), QStringLiteral("fun_read_csv"), r.error);
        core::showError(m_kind.window, QStringLiteral("fun_read_csv"), r.error);
        return;
    }
    // Room below the rows, as the grid is sized before it is filled.
    Grid1->setMaxRows(int(r.table.rows.size()) + 9);
    placeTable(Grid1, r.table, ProgressBar2);
}

void SheetImportWindow::fun_read_excel2003(const QString &path) {
    // Lets pending repaints finish, such as the new path in its box, before the import call blocks
    // the window. Input is left out so that no button handler runs here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!Grid1->importExcel2003(path, platform::programPath(QStringLiteral("log.txt"))))
        platform::msgbox(QStringLiteral("此文件不是正确的excel2003格式，打开失败！"), MsgIcon::Information,
                         MsgButtons::Ok, errorTitle());
}

namespace {

// A Sheet1 read with its names row: the names become the column headers.
void showNamedTable(platform::Grid *grid, const platform::sheet::Table &t) {
    // Without a bar the slices follow one another with no event processing, so the whole table is
    // placed in one go.
    placeTable(grid, t, nullptr);
    // The grid is widened before the headers are set so that each name has a column to go to. It
    // is never narrowed here; readFile does that later.
    if (t.columns > grid->maxCols())
        grid->setMaxCols(t.columns);
    // Header names count from 0 and grid columns from 1, so the first name belongs to column 1.
    for (int c = 0; c < t.header.size(); ++c)
        grid->setHeaderText(c + 1, t.header[c]);
}

} // namespace

bool SheetImportWindow::fun_read_excel_jet(const QString &path) {
    // An Excel 97-2003 workbook named .xlsx; silently nothing for anything else.
    const platform::sheet::Result r = platform::sheet::readXls(path, platform::sheet::Layout::Sheet1WithHeader);
    // A failed read and a sheet without data rows both return false, which sends readFile on to
    // the xlsx reader.
    if (!r.ok || r.table.rows.empty())
        return false;
    showNamedTable(Grid1, r.table);
    return true;
}

void SheetImportWindow::fun_read_EXCEL2013(const QString &path) {
    const platform::sheet::Result r = platform::sheet::readXlsx(path, platform::sheet::Layout::Sheet1WithHeader,
                                                                core::sheetimport::readingProgress(ProgressBar2));
    // Hidden on success and failure alike, before an error box can open over a bar that no longer
    // moves.
    ProgressBar2->hide();
    QString error = r.error;
    // A sheet holding only names is a successful read, so it is turned into an error here when the
    // Kind asks for data. Otherwise it goes on, and the names appear as headers above no rows.
    if (r.ok && r.table.rows.empty() && m_kind.xlsxNeedsDataRow)
        error = QStringLiteral("工作表 Sheet1 中只有列名行，没有数据");
    if (!error.isEmpty()) {
        core::showError(m_kind.aceOwner, QStringLiteral("fun_read_EXCEL2013"), error);
        return;
    }
    showNamedTable(Grid1, r.table);
}

void SheetImportWindow::set_LieBiaoTi() { core::sheetimport::numberColumns(Grid1, QStringLiteral("第 %1 列")); }

// ---------------------------------------------------------------- highlights

void SheetImportWindow::paintWhite() { Grid1->setColor(-1, -1, Qt::white, Qt::black); }

// Marks one mapping label and the grid column its box names. The labels are repainted first, so an
// index out of range just clears the marks, and a box with empty or non-numeric text marks its
// label but leaves the grid colours as they were.
void SheetImportWindow::highlightField(int index) {
    for (int i = 0; i < int(Label8.size()); ++i) {
        if (i == index)
            setLabelColors(Label8[size_t(i)], Qt::white, QColor(0, 0, 255));
        else
            setLabelColors(Label8[size_t(i)], Qt::black, palette().color(QPalette::Button));
    }
    if (index < 0 || index >= int(Combo1.size()))
        return;
    const QString t = MainModule::clean_SqlStr_copy(Combo1[size_t(index)]->currentText());
    if (t.isEmpty() || !MainModule::isShuZi(t))
        return;
    Grid1->setRedraw(false);
    paintWhite();
    // Column comes first and row second, with -1 standing for all of them. A box holding "3"
    // therefore colours the whole of column 3, after paintWhite has removed the previous mark.
    Grid1->setColor(int(t.toDouble()), -1, Qt::black, Qt::white);
    Grid1->setRedraw(true);
}

void SheetImportWindow::highlightRow(int row) {
    Grid1->setRedraw(false);
    paintWhite();
    Grid1->setColor(-1, row, Qt::black, Qt::white);
    Grid1->setRedraw(true);
}

// ---------------------------------------------------------------- pickers

void SheetImportWindow::pickSender() {
    FaJianRenList book;
    book.jk1(this, m_kind.window);
}

void SheetImportWindow::pickTemplate() {
    QWidget *picker = core::windows::create(QStringLiteral("KuaiDiDanMBList"));
    if (!picker)
        return;
    // The window name is set before showModal because the picker runs inside that call; afterwards
    // it would come too late to be read.
    picker->setProperty("strLy", m_kind.window);
    picker->setWindowTitle(QStringLiteral("双击，返回格式名称"));
    platform::showModal(picker);
    // The picker was created for this one use and belongs to this method, so it is deleted once
    // the modal call returns.
    delete picker;
}

// ---------------------------------------------------------------- import

platform::RecordSet SheetImportWindow::getFaJianRenInfo(const QString &bh) {
    // Text that is not a whole number converts to 0, so finding no record for it depends on no
    // sender having the key 0.
    return MainModule::db().query(
        QStringLiteral("SELECT 编号,姓名,拼音码,手机,电话,邮编,公司名称,省份,城市,区县,详细地址,备注 FROM DT_发件人 "
                       "where 编号 = ?"),
        {bh.toLongLong()});
}

// Empty boxes are skipped but the original index is kept, so the caller can still find the field.
// Boxes holding "2", nothing and "5" give the pairs 0 with "2" and 2 with "5".
std::vector<SheetImportWindow::Mapped> SheetImportWindow::mappedBoxes() const {
    std::vector<Mapped> out;
    for (int i = 0; i < int(Combo1.size()); ++i) {
        const QString t = MainModule::clean_SqlStr_copy(Combo1[size_t(i)]->currentText());
        if (!t.isEmpty())
            out.push_back({i, t});
    }
    return out;
}

// Text that is no whole number throws, so a mistyped mapping is not written as a blank field. A
// number past the last column does give a blank: with 12 columns, "40" returns an empty string.
// That check also ensures the number fits an int before the cast.
QString SheetImportWindow::mappedCell(const Mapped &m, int row) const {
    bool ok = false;
    const qint64 col = m.text.toLongLong(&ok);
    if (!ok || col < 0)
        throw platform::DbError(QStringLiteral("列号“%1”不是整数").arg(m.text));
    if (col > Grid1->maxCols())
        return QString();
    return Grid1->text(int(col), row);
}

// Looks at all columns, mapped or not, so a row whose text lies only in unmapped columns still
// counts and reaches writeRow.
bool SheetImportWindow::rowHasText(int row) const {
    const int cols = Grid1->maxCols();
    for (int c = 1; c <= cols; ++c)
        if (!Grid1->text(c, row).isEmpty())
            return true;
    return false;
}

qint64 SheetImportWindow::startRow(QString *why) const {
    const QString t = MainModule::clean_SqlStr_copy(Text1->text());
    bool ok = false;
    const qint64 row = t.toLongLong(&ok);
    if (!ok || row < 0) {
        *why = t.isEmpty() ? QStringLiteral("没有填写数据开始的行号")
                           : QStringLiteral("数据开始的行号“%1”不是整数").arg(t);
        return -1;
    }
    return row;
}

// Checks the start row, then the mapping, then runs the loop inside writeRows. The early exits
// come before the buttons are disabled and before a transaction is opened.
bool SheetImportWindow::importRows(const QString &routine,
                                   const std::function<void(platform::Database &, int, QString &)> &writeRow,
                                   bool yieldPerRow, bool placeText) {
    // The row and box live outside the loop so that fail can name the place where an exception
    // struck.
    int row = 0;
    QString box;
    auto fail = [&](const QString &description) {
        ProgressBar1->hide();
        core::showError(m_kind.window, routine, description);
        if (placeText)
            platform::msgbox(QStringLiteral("错误位置：第%1行，第%2列").arg(row).arg(box), MsgIcon::Critical,
                             MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    };
    QString why;
    const qint64 start = startRow(&why);
    if (start < 0)
        return fail(why);
    const int last = Grid1->maxRows();
    ProgressBar1->setRange(0, qMax(last, 1));
    ProgressBar1->setValue(1);
    ProgressBar1->show();
    // With nothing mapped the method returns false without a message, so the bar shown just above
    // has to be hidden again.
    if (mappedBoxes().empty()) {
        ProgressBar1->hide();
        return false;
    }
    // The buttons rest while the message loop runs between rows.
    for (QPushButton *b : std::as_const(Command1))
        b->setEnabled(false);
    // The destructor enables the buttons on every way out, exceptions included. It runs after the
    // return expression, so the buttons are still disabled while fail shows its message.
    struct Enable {
        QMap<int, QPushButton *> &buttons;
        ~Enable() {
            for (QPushButton *b : std::as_const(buttons))
                b->setEnabled(true);
        }
    } enable{Command1};

    try {
        core::sheetimport::writeRows([&](platform::Database &db) {
            QElapsedTimer since;
            since.start();
            // The counter is 64 bits wide because the typed start row may exceed an int. Inside
            // the loop it is at most last, so the cast to int keeps its value.
            for (qint64 r = start; r <= last; ++r) {
                row = int(r);
                // Cleared for each row, so a failure before writeRow names a box cannot be
                // reported with the box of the previous row.
                box.clear();
                // Time decides when to pause, not a row count, so quick rows are grouped into one
                // commit. Without yieldPerRow nothing is committed here and the bar keeps its
                // first value.
                if (yieldPerRow && since.elapsed() >= kYieldMs) {
                    // Rows written so far are kept; another program may write meanwhile.
                    db.commit();
                    ProgressBar1->setValue(row);
                    // Events run between commit and begin, so their handlers do not work inside
                    // the import's transaction. User input is allowed here, unlike during reading,
                    // which is why the Command1 buttons are disabled.
                    QCoreApplication::processEvents();
                    db.begin();
                    // Restarted after the events, so the time their handlers took does not count
                    // towards the next pause.
                    since.restart();
                }
                if (!rowHasText(row))
                    continue;
                // One statement per row: a failing row leaves nothing of itself.
                writeRow(db, row, box);
            }
        });
    } catch (const std::exception &e) {
        // The description is combined with the row and box left by the loop, and fail hides the
        // progress bar before showing it.
        return fail(core::describe(e));
    }
    ProgressBar1->hide();
    return true;
}
