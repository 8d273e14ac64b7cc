/*
 * Lets the user edit the print layout of one template in a designer and store the result. The
 * opener sets the properties first; the first show then loads picture, layout and field columns,
 * each with its own error message, so one failing part does not stop the others. Saving goes from
 * the designer to the layout file and from there into the template's database row, while saving
 * under another name stops at the file. Closing empties the properties but leaves the loaded flag
 * set, so a window object loads for one opening only.
 */
#include "templates/shejigeshi.h"

#include "core/errorbox.h"
#include "core/filedb.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/picture.h"
#include "platform/report/designer.h"
#include "platform/report/layoutio.h"
#include "platform/seams.h"
#include "templates/templatestore.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using namespace platform::report;

namespace {

const QString kName = QStringLiteral("SheJiGeShi");

// Rounds to hundredths of a centimetre, so a page made from a picture gets a tidy size: 5000 twips
// are 8.8194 cm and become 8.82.
double cm2(double cm) { return std::round(cm * 100.0) / 100.0; }

} // namespace

SheJiGeShi::SheJiGeShi(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("设计模板"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // The position in this array is the index handed to cmdSave_Click, which closes on 0 and saves
    // on 1; captions and that method must change together.
    const QString captions[] = {QStringLiteral("放弃修改"), QStringLiteral("保存")};
    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        cmdSave[i] = new QPushButton(captions[i], this);
        cmdSave[i]->setObjectName(QStringLiteral("cmdSave_%1").arg(i));
        connect(cmdSave[i], &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
    }
    cmdSaveAs = new QPushButton(QStringLiteral("另存为..."), this);
    cmdSaveAs->setObjectName(QStringLiteral("cmdSaveAs"));
    connect(cmdSaveAs, &QPushButton::clicked, this, &SheJiGeShi::cmdSaveAs_Click);
    PushButton = new QPushButton(QStringLiteral("教程"), this);
    PushButton->setObjectName(QStringLiteral("PushButton"));
    connect(PushButton, &QPushButton::clicked, this, &SheJiGeShi::PushButton_Click);
    // The tutorial entries have nothing behind them.
    JiaoCheng = new QMenu(QStringLiteral("教程"), this);
    JiaoCheng->setObjectName(QStringLiteral("教程"));
    JiaoCheng->addAction(QStringLiteral("图文教程"));
    JiaoCheng->addAction(QStringLiteral("视频教程"));
    for (QPushButton *b : {cmdSave[0], cmdSave[1], cmdSaveAs, PushButton}) {
        b->setAutoDefault(false); // Enter belongs to the designer's boxes
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    GRDesigner1 = new Designer(this);
    GRDesigner1->setObjectName(QStringLiteral("GRDesigner1"));

    auto *root = new QVBoxLayout(this);
    root->addLayout(buttons);
    root->addWidget(GRDesigner1, 1);
    resize(1300, 740);
}

// An explicit strFile wins over the path derived from the name. The result is empty when strFile
// is empty and the name cannot be a file name, so Form_Load and save both test for that before
// touching the disk.
QString SheJiGeShi::reportFile() const {
    if (!strFile.isEmpty())
        return strFile;
    return templatestore::templateFile(strMbmc);
}

// QSizeF counts as empty when either side is zero or less, and then the page keeps the default
// size of Layout. Otherwise the picture's size becomes the paper.
Layout SheJiGeShi::newLayout(const QSizeF &pictureCm) const {
    Layout l;
    l.title = strMbmc;
    if (!pictureCm.isEmpty()) {
        l.page.width = Length::cm(cm2(pictureCm.width()));
        l.page.height = Length::cm(cm2(pictureCm.height()));
    }
    // The detail band takes the page's full height, so this has to follow the page size set above.
    l.detail.present = true;
    l.detail.height = l.page.height;
    return l;
}

// Show events can come again for the same window, for example after it was minimised; the flag
// keeps a later one from replacing the layout being edited.
void SheJiGeShi::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!m_loaded)
        Form_Load();
}

void SheJiGeShi::Form_Load() {
    if (m_loaded)
        return;
    // Set before anything can fail, so a load that ended in an error message is not repeated by
    // the next show event.
    m_loaded = true;
    CommonDialog1.initDir = MainModule::templateFolder();
    Designer *d = GRDesigner1;

    // The template's picture: the form the layout is fitted to.
    QImage picture;
    // Starts as an invalid size, which newLayout treats as empty. It stays so when the template
    // has no row, the query fails, or there is neither a stored size nor a readable picture.
    QSizeF pictureCm;
    try {
        const platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select 图片,图片宽度,图片高度 from KD_快递单模板 where 模板名称=? order by 序号 limit 1"),
            {strMbmc});
        if (!rs.empty()) {
            picture = platform::picture::fromBytes(rs.value(0, QStringLiteral("图片")).toByteArray());
            // A Null column converts to 0, so a row with only one of the two sizes set falls back
            // to the picture's own size as well.
            const double w = rs.value(0, QStringLiteral("图片宽度")).toDouble();
            const double h = rs.value(0, QStringLiteral("图片高度")).toDouble();
            // The size set for the waybill window (twips), else the picture's own.
            if (w > 0 && h > 0)
                pictureCm = QSizeF(Length::twips(w).toCm(), Length::twips(h).toCm());
            else if (!picture.isNull())
                pictureCm = QSizeF(Length::pixels(picture.width()).toCm(), Length::pixels(picture.height()).toCm());
        }
    } catch (const platform::DbError &e) {
        core::showError(kName, QStringLiteral("Form_Load"), e.description());
    }
    d->canvas()->setBackground(picture);
    d->canvas()->setTitle(strMbmc);

    // The layout; an empty file is a template that has none yet.
    const QString file = reportFile();
    // Only an existing file of zero bytes gets the blank layout silently. A path that is no file
    // goes to the reading branch below.
    const QFileInfo info(file);
    if (!file.isEmpty() && info.isFile() && info.size() == 0) {
        d->setLayout(newLayout(pictureCm));
    } else {
        try {
            // Thrown here so that an unusable name takes the same way as an unreadable file: a
            // blank layout in the designer, then the message.
            if (file.isEmpty())
                throw LayoutError(templatestore::unsafeNameText());
            d->setLayout(readLayoutFile(file));
        } catch (const LayoutError &e) {
            d->setLayout(newLayout(pictureCm));
            core::showError(kName, QStringLiteral("Form_Load"), e.message());
        }
    }

    // The fields: the columns of the rows the report is bound to.
    if (!main_sql.trimmed().isEmpty()) {
        // The statement is run as it stands. Its column names become the fields to place, and its
        // rows go to the canvas.
        try {
            const platform::RecordSet rows = MainModule::db().query(main_sql);
            d->setFields(rows.columns);
            d->canvas()->setRows(rows);
        } catch (const platform::DbError &e) {
            core::showError(kName, QStringLiteral("Form_Load"), e.description());
        }
    }
}

// The file is written first because the store step is given its path. When writing fails the
// database is not touched; when storing fails the file already has the new layout.
bool SheJiGeShi::save() {
    const QString file = reportFile();
    try {
        if (file.isEmpty())
            throw LayoutError(templatestore::unsafeNameText());
        writeLayoutFile(GRDesigner1->layout(), file);
    } catch (const LayoutError &e) {
        core::showError(kName, QStringLiteral("cmdSave_Click"), e.message());
        return false;
    }
    // upGeShiFile says itself why a store failed.
    return File_inout_DB::upGeShiFile(
        file, QStringLiteral("select * from KD_快递单模板 where 模板名称 = ? order by 序号"), QStringLiteral("格式文件"),
        {strMbmc});
}

// Discarding goes through reject and so ends in done. Saving leaves the window open, and its
// success message appears only when both the file and the database row were written.
void SheJiGeShi::cmdSave_Click(int index) {
    if (index == 0) {
        reject();
        return;
    }
    if (index == 1 && save())
        platform::msgbox(QStringLiteral("格式保存成功"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                         QStringLiteral("提示"));
}

// Writes a copy only: strFile stays as it is, so a later save still goes to reportFile and not to
// the name chosen here.
void SheJiGeShi::cmdSaveAs_Click() {
    CommonDialog1.filter = QStringLiteral("全部文件(*.*)|*.*|模板文件(*.rmf)|*.rmf");
    CommonDialog1.filterIndex = 1;
    CommonDialog1.fileName.clear();
    if (!CommonDialog1.showSave())
        return;
    try {
        writeLayoutFile(GRDesigner1->layout(), CommonDialog1.fileName);
    } catch (const LayoutError &) {
        return; // 另存为 fails without a word
    }
    platform::msgbox(QStringLiteral("保存成功！"), platform::MsgIcon::Information, platform::MsgButtons::Ok,
                     QStringLiteral("提示"));
}

// The button's position is relative to this window, so the window does the mapping: a button at y
// 10 with height 24 opens the menu at y 34 of the window.
void SheJiGeShi::PushButton_Click() {
    JiaoCheng->popup(mapToGlobal(QPoint(PushButton->x(), PushButton->y() + PushButton->height())));
}

// QDialog brings accept, reject and the title bar's close button here. The properties are emptied
// before the base call ends the modal loop, so the opener finds them blank afterwards.
void SheJiGeShi::done(int r) {
    strMbmc.clear();
    strFile.clear();
    main_sql.clear();
    QDialog::done(r);
}
