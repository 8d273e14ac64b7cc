/*
 * Edits the one company profile row of DT_公司资料: eleven texts and a logo kept as raw file bytes.
 * Form_Load() reads the row into the boxes and m_logo, and Command_Click() sends each button to
 * its work. Choosing a picture merely previews it and leaves its path in the hidden txtFilePath;
 * save() looks at that path to decide between update_zl(), which writes the texts alone, and
 * replacing the whole row with the new logo. exportLogo() goes the other way, from the database to
 * the path in txtFilePath.
 */
#include "app/gongsixx.h"
#include "app/copyfile.h"
#include "app/widgets.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/picture.h"
#include "platform/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {
// Entry i is the column behind Text[i]. The select, the update and the insert are all built from
// this array, so its order has to stay that of the boxes and its length has to stay 11.
const char *const kColumns[] = {"公司全称", "公司简称", "英文名", "地址", "主页", "电话",
                                "传真",     "邮箱",     "开户银行", "银行账户", "税务号"};
// Shown texts for the same indexes as kColumns, spaced to equal width. They may differ from the
// column names, as 银行账号 does from 银行账户, so they cannot serve in a query.
const char *const kLabels[] = {"公司全称", "公司简称", "英 文 名", "地    址", "主    页", "电    话",
                               "传    真", "邮    箱", "开户银行", "银行账号", "税 务 号"};
// A logo's chunk count has to fit a 16-bit number, as in every binary field.
constexpr qint64 kLogoLimit = 32768000;

// Joins the column names in kColumns order, the order in which texts() delivers the values.
QString columnList() {
    QStringList names;
    for (const char *c : kColumns)
        names << QString::fromUtf8(c);
    return names.join(QLatin1Char(','));
}
} // namespace

GongSiXX::GongSiXX(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("公司资料设置"));
    auto *boxes = new QGridLayout;
    for (int i = 0; i < 11; ++i) {
        const QByteArray name = "Text_" + QByteArray::number(i);
        const QByteArray label = "Label_" + QByteArray::number(i);
        Text[size_t(i)] = app::named(new QLineEdit(this), name.constData());
        // Text_0 … Text_7 on the left, Text_8 … Text_10 beside Text_5 … Text_7.
        const int row = i < 8 ? i : i - 3;
        const int col = i < 8 ? 0 : 2;
        boxes->addWidget(app::label(this, label.constData(), QString::fromUtf8(kLabels[i])), row, col);
        boxes->addWidget(Text[size_t(i)], row, col + 1);
    }
    Picture1 = app::named(new QLabel(this), "Picture1");
    Picture1->setFixedSize(80, 80);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setAlignment(Qt::AlignCenter);
    auto *logoBox = new QVBoxLayout;
    logoBox->addWidget(app::label(this, "Label_11", QStringLiteral("公司标志")));
    logoBox->addWidget(Picture1);
    logoBox->addWidget(app::label(this, "Label_12", QStringLiteral("标准图像大小：(80*80) 像素")));
    // Rows 0 to 4 on the right are free for the logo, since Text_8, the first box there, sits in
    // row 8 - 3 = 5.
    boxes->addLayout(logoBox, 0, 2, 5, 2);
    txtFilePath = app::named(new QLineEdit(this), "txtFilePath");
    txtFilePath->hide();

    auto *buttons = new QHBoxLayout;
    Command = app::buttonRow(this, buttons, "Command",
                             {{0, "选择图标"}, {1, "删除图标"}, {2, "图标另存"}, {4, "保存"}, {6, "取消"}},
                             [this](int i) { Command_Click(i); });
    auto *v = new QVBoxLayout(this);
    v->addLayout(boxes);
    v->addWidget(app::label(this, "Label_13", QStringLiteral("操作提示：")));
    v->addWidget(app::label(this, "Label_14", QStringLiteral("输入公司资料，选择公司图标，最后点击保存按钮。")));
    v->addLayout(buttons);

    CommonDialog1.filter = QStringLiteral("全部图像文件|*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.wmf");
    CommonDialog1.filterIndex = 1;
    Form_Load();
}

// With no profile row the boxes stay empty and the logo blank. After an exception ShowPic() still
// runs, with whatever m_logo holds by then.
void GongSiXX::Form_Load() {
    for (QLineEdit *t : Text)
        t->clear();
    try {
        const auto rs = MainModule::db().query(QStringLiteral("select ") + columnList() +
                                               QStringLiteral(",公司标志 from DT_公司资料 where 序号 = 1"));
        if (rs.empty())
            return;
        for (int i = 0; i < 11; ++i)
            Text[size_t(i)]->setText(rs.text(0, QString::fromUtf8(kColumns[i])));
        m_logo = rs.value(0, QStringLiteral("公司标志")).toByteArray();
    } catch (const std::exception &) {
        // An unreadable profile opens as an empty one.
    }
    ShowPic();
}

void GongSiXX::ShowPic() { showPicture(m_logo); }

// Draws without touching m_logo, so it serves for a preview as well as for the stored logo. Bytes
// that give no image clear the label. The proportions are kept: a 160 × 80 picture is drawn 80 ×
// 40.
void GongSiXX::showPicture(const QByteArray &bytes) {
    const QImage image = platform::picture::fromBytes(bytes);
    if (image.isNull()) {
        Picture1->clear();
        return;
    }
    Picture1->setPixmap(
        QPixmap::fromImage(image.scaled(Picture1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QVariantList GongSiXX::texts() const {
    QVariantList out;
    for (const QLineEdit *t : Text)
        out << MainModule::clean_SqlStr_bound(t->text());
    return out;
}

// Adds row 1 if it is absent, then updates it, both in one transaction. 公司标志 is not in the list,
// so the stored logo stays as it is.
bool GongSiXX::update_zl() {
    try {
        QStringList sets;
        for (const char *c : kColumns)
            sets << QString::fromUtf8(c) + QStringLiteral(" = ?");
        auto &db = MainModule::db();
        platform::Transaction t(db);
        // The profile row may have been removed: typed texts are never dropped.
        db.exec(QStringLiteral("insert or ignore into DT_公司资料 (序号) values (1)"));
        db.exec(QStringLiteral("update DT_公司资料 set ") + sets.join(QLatin1Char(',')) +
                    QStringLiteral(" where 序号 = 1"),
                texts());
        t.commit();
        return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("update_zl"), core::describe(e));
        return false;
    }
}

void GongSiXX::Command_Click(int index) {
    switch (index) {
    case 0:
        CommonDialog1.fileName.clear();
        if (CommonDialog1.showOpen() && !CommonDialog1.fileName.isEmpty()) {
            txtFilePath->setText(CommonDialog1.fileName);
            QFile f(CommonDialog1.fileName);
            // The size is tested before the file is opened, so an oversized file is not read into
            // memory just for a preview. The path stays in txtFilePath, and save() tests the file
            // again.
            showPicture(f.size() < kLogoLimit && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        return;
    case 1:
        if (platform::msgbox(QStringLiteral("此操作不能恢复！确定要删除图标？"), platform::MsgIcon::Question,
                             platform::MsgButtons::YesNo, QStringLiteral("询问")) != platform::MsgResult::Yes)
            return;
        Picture1->clear();
        // With the path gone, a later save() takes the texts-only way and does not bring back a
        // picture chosen earlier.
        txtFilePath->clear();
        try {
            MainModule::db().exec(QStringLiteral("update DT_公司资料 SET 公司标志 = null"));
            // Reached after the update has succeeded; on an error m_logo still matches the stored
            // logo.
            m_logo.clear();
        } catch (const std::exception &e) {
            core::showError(kName, QStringLiteral("Command_Click"), core::describe(e));
        }
        return;
    case 2:
        CommonDialog1.fileName = QStringLiteral("Logo.jpg");
        if (!CommonDialog1.showSave())
            return; // cancelled: nothing written
        txtFilePath->setText(CommonDialog1.fileName);
        exportLogo();
        return;
    case 4:
        save();
        return;
    case 6:
        close();
        return;
    default:
        return;
    }
}

// An empty path means no picture was chosen, and the texts alone are written. Otherwise the file
// is read completely before the transaction starts, so a refused file leaves the profile row
// untouched.
void GongSiXX::save() {
    const QString path = MainModule::trimBlanks(txtFilePath->text());
    if (path.isEmpty()) {
        if (update_zl())
            platform::msgbox(QStringLiteral("操作成功！"), platform::MsgIcon::Information, platform::MsgButtons::Ok,
                             QStringLiteral("系统信息"));
        return;
    }
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return;
    // A file of 32768000 bytes is refused, one of 32767999 is taken.
    if (file.size() >= kLogoLimit) {
        platform::msgbox(QStringLiteral("图标文件太大，请选择小一些的图片。"), platform::MsgIcon::Exclamation,
                         platform::MsgButtons::Ok, QStringLiteral("提示"));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        // The whole profile is replaced at once, or stays as it was.
        auto &db = MainModule::db();
        platform::Transaction t(db);
        db.exec(QStringLiteral("delete from DT_公司资料"));
        // The braces make a list holding the number 1, the 序号. Appending texts() adds its elements
        // one by one, which gives 1 + 11 + 1 = 13 values for the 13 placeholders.
        QVariantList values{1};
        values << texts() << bytes;
        db.exec(QStringLiteral("insert into DT_公司资料 (序号,") + columnList() +
                    QStringLiteral(",公司标志) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                values);
        t.commit();
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Command_Click"), core::describe(e));
        return;
    }
    // Set after the commit, so logo() does not report bytes that failed to be stored.
    m_logo = bytes;
    ShowPic();
    platform::msgbox(QStringLiteral("操作成功"));
}

// Takes the logo from the database, not from the preview, so a picture chosen but not yet saved is
// not exported. The bytes go to a temporary file first, and app::shellCopy() brings that to the
// target.
void GongSiXX::exportLogo() {
    QByteArray bytes;
    try {
        const auto rs = MainModule::db().query(QStringLiteral("SELECT 公司标志 FROM DT_公司资料 where 序号=1"));
        if (rs.empty()) {
            platform::msgbox(QStringLiteral("没有找到图片."), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                             QStringLiteral("错误"));
            return;
        }
        bytes = rs.value(0, QStringLiteral("公司标志")).toByteArray();
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Command_Click"), core::describe(e));
        return;
    }
    if (bytes.isEmpty())
        return; // no logo stored: nothing to write
    // A private copy that only this export uses, gone with the folder.
    QTemporaryDir dir;
    // An invalid folder gives an empty path, which the test below catches before the file is
    // opened.
    const QString temp = dir.isValid() ? dir.filePath(QStringLiteral("logo")) : QString();
    QFile out(temp);
    // write() may leave bytes in QFile's buffer; flush() brings out a write error, such as a full
    // disk, before the copy begins.
    if (temp.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        app::reportCopy({app::CopyResult::Failed, out.errorString()}, QStringLiteral("保存失败！"));
        return;
    }
    // Closed before the copy, which reads the file by its path.
    out.close();
    if (app::reportCopy(app::shellCopy(temp, MainModule::trimBlanks(txtFilePath->text()), this),
                        QStringLiteral("保存失败！")))
        platform::msgbox(QStringLiteral("图片保存成功！"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                         QStringLiteral("操作成功"));
}
