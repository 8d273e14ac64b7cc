/*
 * Runs the dialog that writes a waybill template into KD_快递单模板, either as a new row or by
 * replacing files of an existing one. The constructor ends in import mode through Form_Load, and
 * prepare_jk1 turns the same widgets into the modify mode. Both modes copy the boxes into locals,
 * check the chosen files before touching the database, and then write within one transaction while
 * the buttons are disabled. Success messages come after the commit, and PushButton_Click reports
 * database errors thrown on the way.
 */
#include "templates/kuaididandaoru.h"

#include "core/errorbox.h"
#include "core/filedb.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/controls/controls.h"
#include "platform/seams.h"
#include "templates/kuaididangeshi.h"
#include "templates/layoutcsv.h"
#include "templates/templatestore.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Serves both as the object name and as the window name given to error reports and to the layout
// line loop.
const QString kWindow = QStringLiteral("KuaiDiDanDaoRu");
const QString kTitle = QStringLiteral("提示");


void warn(const QString &text) { platform::msgbox(text, MsgIcon::Exclamation, MsgButtons::Ok, kTitle); }
void told(const QString &text) { platform::msgbox(text, MsgIcon::None, MsgButtons::Ok, kTitle); }

} // namespace

KuaiDiDanDaoRu::KuaiDiDanDaoRu(QWidget *parent) : QDialog(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("导入模板..."));
    auto *grid = new QGridLayout(this);
    Label_BiaoTi = new QLabel(QStringLiteral("快递单-导入模板"), this);
    Label_BiaoTi->setObjectName(QStringLiteral("Label_BiaoTi"));
    QFont f = Label_BiaoTi->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    Label_BiaoTi->setFont(f);
    grid->addWidget(Label_BiaoTi, 0, 0, 1, 3);

    // Box 0 holds the template name; boxes 1 to 3 hold the paths of picture, report format and
    // screen layout. Browse button i fills box i + 1, so the two arrays are offset by one.
    for (int i = 0; i < 4; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    }
    Combo1_0 = new QComboBox(this);
    Combo1_0->setObjectName(QStringLiteral("Combo1_0"));
    Combo1_0->setEditable(true);
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QStringLiteral("..."), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    grid->addWidget(new QLabel(QStringLiteral("模板名称："), this), 1, 0);
    grid->addWidget(Text1[0], 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("快递公司名称："), this), 2, 0);
    grid->addWidget(Combo1_0, 2, 1, 1, 2);
    const char *labels[] = {"快递单底片：", "快递单格式：", "界面布局："};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), 3 + i, 0);
        grid->addWidget(Text1[i + 1], 3 + i, 1);
        grid->addWidget(Command1[i], 3 + i, 2);
    }
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    grid->addWidget(Text2, 6, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    grid->addWidget(ProgressBar1, 7, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    const char *captions[] = {"开始导入！", "关闭", "确定修改"};
    // The index is what PushButton_Click switches on, not the position on screen: the layout below
    // places 0, 2, 1, which puts the close button last.
    for (int i = 0; i < 3; ++i) {
        PushButton[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        PushButton[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        connect(PushButton[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
    }
    buttons->addStretch();
    buttons->addWidget(PushButton[0]);
    buttons->addWidget(PushButton[2]);
    buttons->addWidget(PushButton[1]);
    grid->addLayout(buttons, 8, 0, 1, 3);
    resize(520, 300);
    // Must stay last, since it clears and hides widgets created above.
    Form_Load();
}

void KuaiDiDanDaoRu::Form_Load() {
    for (auto *t : Text1)
        t->clear();
    // The picture and report paths can only come from the file dialog; the layout path in box 3
    // can also be typed.
    Text1[1]->setReadOnly(true);
    Text1[2]->setReadOnly(true);
    // Text2 carries the 序号 of the template being modified, so it is never shown to the user.
    Text2->setVisible(false);
    PushButton[2]->setVisible(false);
    Combo1_0->clear();
    // The blank first entry keeps a company from being preselected; an import then stops until one
    // is chosen or typed.
    Combo1_0->addItem(QString());
    try {
        const auto rs =
            MainModule::db().query(QStringLiteral("select DISTINCT 备用字段1 as 快递公司 from KD_快递单模板"));
        for (int r = 0; r < rs.size(); ++r)
            if (!rs.isNull(r, QStringLiteral("快递公司")))
                Combo1_0->addItem(rs.text(r, QStringLiteral("快递公司")).trimmed());
    } catch (const std::exception &) {
        // the list stays as far as it got
    }
    // A count of 1 means only the blank entry is there, so there is nothing to reset.
    if (Combo1_0->count() > 1)
        Combo1_0->setCurrentIndex(0);
}

// Asks for the explicit hidden flag because isVisible() would also be false while the dialog
// itself is not yet on screen. The modify button is thus the mode's only state.
bool KuaiDiDanDaoRu::isModifyMode() const { return !PushButton[2]->isHidden(); }

// Switches to modify mode without showing the dialog. The name is also kept in m_loadedName,
// because the name box can be edited afterwards and modifyTemplate must still identify the row
// that was loaded.
void KuaiDiDanDaoRu::prepare_jk1(const QString &xh, const QString &mbmc, const QString &company) {
    setWindowTitle(QStringLiteral("修改单据模板"));
    Label_BiaoTi->setText(QStringLiteral("快递单-修改模板"));
    Text2->setText(xh);
    Text1[0]->setText(mbmc);
    m_loadedName = mbmc;
    Combo1_0->setEditText(company);
    PushButton[0]->setVisible(false);
    PushButton[2]->setVisible(true);
}

void KuaiDiDanDaoRu::jk1(QWidget *aa, const QString &xh, const QString &mbmc, const QString &company) {
    prepare_jk1(xh, mbmc, company);
    // Passing the current window flags matters: setParent with the parent alone would reset them
    // and embed the dialog in aa as a child widget.
    if (aa && parentWidget() != aa)
        setParent(aa, windowFlags());
    platform::showModal(this);
}

void KuaiDiDanDaoRu::Command1_Click(int index) {
    if (index < 0 || index > 2)
        return;
    QLineEdit *box = Text1[index + 1];
    // Cleared before the dialog opens, so cancelling leaves the box empty. In modify mode that
    // means this part of the template is kept as it is.
    box->clear();
    platform::CommonDialog dlg;
    dlg.filter = index == 0 ? QStringLiteral("全部文件") : QStringLiteral("全部格式文件");
    dlg.filterIndex = 1;
    if (dlg.showOpen())
        box->setText(dlg.fileName);
}

void KuaiDiDanDaoRu::PushButton_Click(int index) {
    try {
        switch (index) {
        case 0: importTemplate(); break;
        case 1: reject(); break;
        case 2: modifyTemplate(); break;
        default: break;
        }
    } catch (const platform::DbError &e) {
        // An exception skips the setBusy(false) further down in the import or modify code, so the
        // buttons are released here before the message appears.
        setBusy(false);
        core::showError(kWindow, QStringLiteral("PushButton_Click"), e.description());
    }
}

void KuaiDiDanDaoRu::setBusy(bool busy) {
    // The import yields to the message loop between lines; the buttons wait.
    for (auto *b : PushButton)
        b->setEnabled(!busy);
    for (auto *b : Command1)
        b->setEnabled(!busy);
}

bool KuaiDiDanDaoRu::readLayout(const QString &path, QStringList &lines) {
    QString error;
    if (!layoutcsv::readFile(path, lines, error)) {
        core::showError(kWindow, QStringLiteral("JieXiBuJuCsv"), error);
        return false;
    }
    return true;
}

// Runs ahead of the transaction so that a bad file costs no database work. An empty path counts as
// not supplied and passes. Each refusal shows its own message, so callers just return; lines is
// filled only when a layout path is given.
bool KuaiDiDanDaoRu::checkFiles(const QString &picture, const QString &report, const QString &layout,
                                 QStringList &lines) {
    if (!picture.isEmpty() && !templatestore::pictureReadable(picture)) {
        warn(templatestore::unreadablePictureText());
        return false;
    }
    if (!report.isEmpty()) {
        const QString problem = templatestore::reportLayoutProblem(report);
        if (!problem.isEmpty()) {
            warn(templatestore::unloadableLayoutText(problem));
            return false;
        }
    }
    return layout.isEmpty() || readLayout(layout, lines);
}

void KuaiDiDanDaoRu::importTemplate() {
    const QString company = MainModule::clean_SqlStr_bound(Combo1_0->currentText());
    const QString name = MainModule::clean_SqlStr_bound(Text1[0]->text());
    const QString picture = MainModule::trimBlanks(Text1[1]->text());
    const QString report = MainModule::trimBlanks(Text1[2]->text());
    const QString layout = MainModule::trimBlanks(Text1[3]->text());
    if (company.isEmpty())
        return warn(QStringLiteral("请填写快递公司名称"));
    if (name.isEmpty())
        return warn(QStringLiteral("请填写模板名称"));
    if (picture.isEmpty())
        return warn(QStringLiteral("请填写底片文件路径"));
    if (report.isEmpty())
        return warn(QStringLiteral("请填写模板文件的路径"));
    // As typed: the cleaning would cut a NUL and its rest away unseen.
    if (!templatestore::safeTemplateName(Text1[0]->text()) || !templatestore::safeTemplateName(name))
        return warn(templatestore::unsafeNameText());

    platform::Database &db = MainModule::db();
    // A valid result means a row with this name was found. Names have to be unique because layout
    // lines are stored under the template name, not under its number.
    if (db.scalar(QStringLiteral("select 序号 from KD_快递单模板 where 模板名称=?"), {name}).isValid())
        return warn(QStringLiteral("此模板名称已经存在，请修改"));
    QStringList lines;
    if (!checkFiles(picture, report, layout, lines))
        return;

    setBusy(true);
    {
        platform::Transaction t(db);
        // Taken inside the transaction that also inserts the row: a highest 序号 of 12 gives the new
        // template 13.
        const qint32 xh = MainModule::get_Max_id(QStringLiteral("序号"), QStringLiteral("KD_快递单模板")) + 1;
        const QString row = QStringLiteral("select * from KD_快递单模板 where 序号 = ?");
        // The order counts: the row must exist before the two uploads can select it by 序号. The
        // first step that fails stops the chain, and the return leaves the block without reaching
        // commit.
        if (!File_inout_DB::Insert_File_Name_Easy(
                QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1) values (?,?,?)"),
                {xh, name, company}) ||
            !File_inout_DB::upGeShiFile(picture, row, QStringLiteral("图片"), {xh}) ||
            !File_inout_DB::upGeShiFile(report, row, QStringLiteral("格式文件"), {xh})) {
            setBusy(false);
            return;
        }
        // Kept before the commit so that the row, its files and its layout lines are stored
        // together.
        if (!layout.isEmpty())
            storeLayoutLines(lines, name);
        t.commit();
    }
    // The transaction's block has ended by now, so no message box waits for the user with the
    // transaction still open.
    setBusy(false);
    told(QStringLiteral("导入成功！"));
    if (!layout.isEmpty())
        platform::msgbox(QStringLiteral("布局导入OK"));
    // The management list shows every template imported, with a layout or not.
    if (geShi)
        geShi->initForm();
}

// Replaces just the files whose path is filled in and returns quietly when all three are empty.
// The company and name boxes are not read here.
void KuaiDiDanDaoRu::modifyTemplate() {
    const QString xh = MainModule::clean_SqlStr_bound(Text2->text());
    const QString picture = MainModule::trimBlanks(Text1[1]->text());
    const QString report = MainModule::trimBlanks(Text1[2]->text());
    const QString layout = MainModule::trimBlanks(Text1[3]->text());
    if (picture.isEmpty() && report.isEmpty() && layout.isEmpty())
        return;

    platform::Database &db = MainModule::db();
    // Pairs the number with the name seen at loading, so the row is looked up by both and not by
    // the number alone.
    const core::LoadedRow loaded{xh.toLongLong(), {m_loadedName}};
    const auto rs = core::readLoaded(db, templatestore::templateRowKind(), loaded, QStringLiteral("序号,模板名称"));
    if (rs.empty()) {
        core::showGone(templatestore::templateRowKind());
        return;
    }
    // Layout rows belong to the template's own name, whatever the name box says.
    const QString name = rs.text(0, QStringLiteral("模板名称"));
    const QVariant key = rs.value(0, QStringLiteral("序号"));
    QStringList lines;
    if (!checkFiles(picture, report, layout, lines))
        return;

    setBusy(true);
    {
        platform::Transaction t(db);
        // Deleted elsewhere while the files were read: nothing is stored.
        if (!core::rowStands(db, templatestore::templateRowKind(), loaded)) {
            // Nothing has been written at this point, so the commit merely ends the transaction
            // before the message is shown.
            t.commit();
            setBusy(false);
            core::showGone(templatestore::templateRowKind());
            return;
        }
        const QString row = QStringLiteral("select * from KD_快递单模板 where 序号 = ?");
        // An empty path skips its upload and counts as success: with a picture alone, only 图片 is
        // written and 格式文件 keeps its content.
        if ((!picture.isEmpty() && !File_inout_DB::upGeShiFile(picture, row, QStringLiteral("图片"), {key})) ||
            (!report.isEmpty() && !File_inout_DB::upGeShiFile(report, row, QStringLiteral("格式文件"), {key}))) {
            setBusy(false);
            return;
        }
        if (!layout.isEmpty())
            storeLayoutLines(lines, name);
        t.commit();
    }
    setBusy(false);
    // One message for each part stored, so a picture and a layout without a report give the first
    // and the last of these.
    if (!picture.isEmpty())
        told(QStringLiteral("底片，导入成功！"));
    if (!report.isEmpty())
        told(QStringLiteral("模板文件，导入成功！"));
    if (!layout.isEmpty()) {
        platform::msgbox(QStringLiteral("布局导入OK"));
        told(QStringLiteral("布局数据文件，导入成功！"));
    }
}

// Import and modify leave doneMessage out because they still have to commit and announce the
// result themselves afterwards; JieXiBuJuCsv has the loop announce it.
void KuaiDiDanDaoRu::storeLayoutLines(const QStringList &lines, const QString &mbmc, const QString &doneMessage) {
    layoutcsv::LineLoop loop;
    loop.bar = ProgressBar1;
    loop.templateName = mbmc;
    loop.window = kWindow;
    loop.log = true;
    loop.doneMessage = doneMessage;
    layoutcsv::storeLines(lines, loop);
}

// Loads a layout file on its own for the template named mbmc, leaving the template row untouched.
// It returns false when the file cannot be read, after readLayout has already shown the reason.
bool KuaiDiDanDaoRu::JieXiBuJuCsv(const QString &path, const QString &mbmc) {
    QStringList lines;
    if (!readLayout(path, lines))
        return false;
    setBusy(true);
    storeLayoutLines(lines, mbmc, QStringLiteral("布局导入OK"));
    setBusy(false);
    return true;
}
