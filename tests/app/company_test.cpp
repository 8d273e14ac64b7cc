/*
 * Drives the GongSiXX window by button index and checks what reaches row 序号 = 1 of DT_公司资料, the
 * recorded message boxes and files under the test home. The fixture answers file dialogs from two
 * strings, so a test sets openAnswer or saveAnswer before the click that asks for a file. Stored
 * state is read back through column() or by building another window that loads the row again. The
 * boxes list keeps growing within a test, so it is cleared before a step whose messages are
 * compared exactly.
 */
#include "app/gongsixx.h"
#include "core/mainmodule.h"
#include "tests/common/testenv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::MsgIcon;

namespace {

// A small picture file's bytes, padded to `size` bytes when given (readers
// stop at the picture's end).
QByteArray picture(int size = 0) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // Padding can only lengthen the data: 0 leaves the plain PNG, 3000 adds 3000 minus the encoded
    // length, and a size at or below the encoded length changes nothing.
    if (size > bytes.size())
        bytes.append(QByteArray(size - bytes.size(), '\x5a'));
    return bytes;
}

class CompanyTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // One answerer serves both kinds of dialog and picks its string by the save flag. Each
        // call is recorded first, so tests can look at the filter and the proposed path
        // afterwards.
        platform::setFileDialogAnswerer([this](const platform::FileDialogCall &c) {
            dialogs.push_back(c);
            return c.save ? saveAnswer : openAnswer;
        });
    }
    void TearDown() override {
        // The answerer captures this fixture, so it is taken out before the fixture dies; a later
        // dialog would otherwise call into a destroyed object.
        platform::setFileDialogAnswerer({});
        HomeTest::TearDown();
    }
    // The name is pasted into the SQL because a column name cannot be bound as a parameter;
    // callers pass literals. The row is fixed to 序号 = 1, so a profile stored under another number
    // would read as missing.
    QVariant column(const char *name) {
        return MainModule::db().scalar(QStringLiteral("select ") + QString::fromUtf8(name) +
                                       QStringLiteral(" from DT_公司资料 where 序号 = 1"));
    }
    // Chooses the file as the logo and saves.
    void storeLogo(GongSiXX &w, const QString &file) {
        // The answer has to be in place before button 0, which asks for the file. Button 4 then
        // saves the texts together with the logo.
        openAnswer = file;
        w.Command_Click(0);
        w.Command_Click(4);
    }
    std::vector<platform::FileDialogCall> dialogs;
    // An empty string plays the part of a cancelled dialog.
    QString openAnswer, saveAnswer;
};

TEST_F(CompanyTest, TextsAreStoredTrimmedWithTheirQuotes) {
    GongSiXX w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("公司资料设置"));
    for (QLineEdit *t : w.Text)
        EXPECT_TRUE(t->text().isEmpty());
    // The order matches the indexes of w.Text, so columns[3] is the column behind Text[3].
    const char *columns[] = {"公司全称", "公司简称", "英文名", "地址", "主页", "电话",
                             "传真", "邮箱", "开户银行", "银行账户", "税务号"};
    // For i = 3 the field gets "  O'Neil 值3  " and the column must hold "O'Neil 值3". The
    // apostrophe would break a statement that pasted the text in unescaped, and the index exposes
    // swapped columns.
    for (int i = 0; i < 11; ++i)
        w.Text[size_t(i)]->setText(QStringLiteral("  O'Neil 值") + QString::number(i) + QStringLiteral("  "));
    w.Command_Click(4);
    ASSERT_EQ(boxes->texts(), QStringList{"操作成功！"});
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("系统信息"));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(column(columns[i]).toString(), QStringLiteral("O'Neil 值") + QString::number(i)) << columns[i];
    // Saving without a logo leaves the column null.
    EXPECT_TRUE(column("公司标志").isNull());

    // A second window has to load the values from the database, which shows that the load uses the
    // same field order as the save.
    GongSiXX again;
    EXPECT_EQ(again.Text[3]->text(), QStringLiteral("O'Neil 值3"));
    EXPECT_EQ(again.Text[10]->text(), QStringLiteral("O'Neil 值10"));
}

TEST_F(CompanyTest, LogoIsStoredShownAndExportedByteForByte) {
    // Both rounds use the same database, so the second one saves over the profile of the first.
    // The row count of 1 below proves that the save replaces the row instead of adding another.
    for (int size : {0, 3000}) {
        const QByteArray bytes = picture(size);
        // Guards the padding: a PNG longer than 3000 bytes would not have been padded, and the
        // round would test something else.
        if (size) {
            ASSERT_EQ(bytes.size(), size);
        }
        const QString file = home->path(QStringLiteral("标志%1.png").arg(size));
        testenv::writeFile(file, bytes);
        boxes->calls.clear();
        {
            GongSiXX w;
            w.Text[0]->setText(QStringLiteral(" 墨鹭商贸 "));
            storeLogo(w, file);
            // A save with a logo reports a text without the exclamation mark and shows no icon,
            // unlike the text-only save, so the two messages are not interchangeable.
            EXPECT_EQ(boxes->texts(), QStringList{"操作成功"}) << size;
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
            EXPECT_EQ(dialogs.back().filter.contains(QStringLiteral("*.jpg")), true);
        }
        EXPECT_EQ(column("公司标志").toByteArray(), bytes) << size;
        EXPECT_EQ(column("公司全称").toString(), QStringLiteral("墨鹭商贸"));
        EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select count(*) from DT_公司资料")).toInt(), 1);

        // The first window is gone by now, so the logo seen here was read from the database.
        GongSiXX w;
        EXPECT_EQ(w.logo(), bytes);
        EXPECT_FALSE(w.Picture1->pixmap().isNull()) << size;
        // The picture is 40 by 30, yet the label keeps its 80 by 80 size.
        EXPECT_EQ(w.Picture1->size(), QSize(80, 80));
        const QString target = home->path(QStringLiteral("导出/Logo%1.jpg").arg(size));
        saveAnswer = target;
        boxes->calls.clear();
        w.Command_Click(2);
        EXPECT_EQ(dialogs.back().dir.endsWith(QStringLiteral("Logo.jpg")), true);
        EXPECT_EQ(boxes->texts(), QStringList{"图片保存成功！"}) << size;
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("操作成功"));
        // The target is named .jpg while the data is PNG: the export copies the stored bytes,
        // padding included, and does not encode the picture again.
        EXPECT_EQ(testenv::fileBytes(target), bytes) << size;
    }
}

TEST_F(CompanyTest, ExportWritesNothingWhenCancelledAndAcceptsTheProposedName) {
    const QByteArray bytes = picture();
    const QString file = home->path(QStringLiteral("logo.png"));
    testenv::writeFile(file, bytes);
    GongSiXX w;
    storeLogo(w, file);
    boxes->calls.clear();
    saveAnswer.clear();
    w.Command_Click(2);
    // A cancelled export ends silently, with neither a success nor an error message.
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(w.txtFilePath->text(), file);

    saveAnswer = home->path(QStringLiteral("Logo.jpg"));
    w.Command_Click(2);
    EXPECT_EQ(boxes->texts(), QStringList{"图片保存成功！"});
    EXPECT_EQ(testenv::fileBytes(saveAnswer), bytes);
    // Nothing is left in the working folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pictemp")));
}

TEST_F(CompanyTest, DeletingTheLogoClearsItAtOnceEvenWhenCancelled) {
    const QString file = home->path(QStringLiteral("logo.png"));
    testenv::writeFile(file, picture());
    {
        GongSiXX w;
        storeLogo(w, file);
    }
    // Stops here if the logo was never stored, since the deletion checks below would then pass for
    // no reason.
    ASSERT_FALSE(column("公司标志").isNull());
    GongSiXX w;
    // Typed but never saved; the last check uses it to show that deleting the logo does not store
    // the texts as well.
    w.Text[0]->setText(QStringLiteral("不保存的名称"));
    // Answering No must leave the stored logo alone.
    boxes->answer = platform::MsgResult::No;
    w.Command_Click(1);
    EXPECT_FALSE(column("公司标志").isNull());
    boxes->answer = platform::MsgResult::Yes;
    boxes->calls.clear();
    w.Command_Click(1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("此操作不能恢复！确定要删除图标？"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    // Button 6 leaves without saving. The deletion was written when the question was answered, so
    // it stays.
    w.Command_Click(6);
    EXPECT_TRUE(column("公司标志").isNull());
    EXPECT_TRUE(w.Picture1->pixmap().isNull());
    EXPECT_TRUE(w.txtFilePath->text().isEmpty());
    EXPECT_NE(column("公司全称").toString(), QStringLiteral("不保存的名称"));
}

TEST_F(CompanyTest, NothingIsStoredFromAnEmptyOrMissingFile) {
    const QString empty = home->path(QStringLiteral("empty.png"));
    testenv::writeFile(empty, QByteArray());
    MainModule::db().exec(QStringLiteral("update DT_公司资料 set 公司全称 = '旧名'"));
    // The path goes straight into the field, without the dialog. In both cases the save stops
    // without a message, and the new name is dropped along with the logo.
    for (const QString &file : {empty, home->path(QStringLiteral("missing.png"))}) {
        GongSiXX w;
        w.Text[0]->setText(QStringLiteral("新名"));
        w.txtFilePath->setText(file);
        w.Command_Click(4);
        EXPECT_TRUE(boxes->calls.empty());
        EXPECT_EQ(column("公司全称").toString(), QStringLiteral("旧名"));
    }
}

TEST_F(CompanyTest, AFailedSaveKeepsTheOldProfile) {
    const QByteArray old = picture();
    const QString file = home->path(QStringLiteral("old.png"));
    testenv::writeFile(file, old);
    {
        GongSiXX w;
        w.Text[0]->setText(QStringLiteral("旧名"));
        storeLogo(w, file);
    }
    // Blocks the insert alone and lets other statements through. A save that removes the old row
    // before inserting has to take the removal back, or both checks at the end would find nothing.
    // The trigger's text reappears at the end of the error box.
    MainModule::db().exec(QStringLiteral(
        "create trigger no_add before insert on DT_公司资料 begin select raise(abort, '磁盘已满'); end"));
    const QString other = home->path(QStringLiteral("new.png"));
    // Padded to 5000 bytes so that the new logo cannot be mistaken for the old one.
    testenv::writeFile(other, picture(5000));
    boxes->calls.clear();
    GongSiXX w;
    w.Text[0]->setText(QStringLiteral("新名"));
    storeLogo(w, other);
    EXPECT_EQ(boxes->texts(), QStringList{"出错:GongSiXX，过程：Command_Click,磁盘已满"});
    EXPECT_EQ(column("公司全称").toString(), QStringLiteral("旧名"));
    EXPECT_EQ(column("公司标志").toByteArray(), old);
}

TEST_F(CompanyTest, SavingTextsRecreatesAMissingProfileRow) {
    // With no row at all the window must still open, and a text-only save has to create the row
    // under 序号 = 1, where column() looks.
    MainModule::db().exec(QStringLiteral("delete from DT_公司资料"));
    GongSiXX w;
    EXPECT_TRUE(w.logo().isEmpty());
    w.Text[1]->setText(QStringLiteral("墨鹭"));
    w.Command_Click(4);
    EXPECT_EQ(boxes->texts(), QStringList{"操作成功！"});
    EXPECT_EQ(column("公司简称").toString(), QStringLiteral("墨鹭"));
}

} // namespace
