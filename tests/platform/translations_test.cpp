// Qt's own buttons and dialogs after the start-up routine loaded the Chinese texts.
#include "platform/translations.h"

#include "platform/filedialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Qt marks the shortcut letter in a button text with an ampersand, which may stand before or
// inside the word. With it removed, the tests can compare the start of the label and let a
// shortcut in brackets follow.
QString withoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

TEST(ChineseTexts, StandardButtonsAndTheSaveDialogSpeakChinese) {
    ASSERT_TRUE(platform::installChineseTranslations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry);
    const struct {
        QMessageBox::StandardButton button;
        const char *start;
    } cases[] = {{QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}, {QMessageBox::Retry, "重试"}};
    for (const auto &c : cases) {
        const QString text = withoutMnemonic(box.button(c.button)->text());
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.start))) << text.toStdString();
    }

    QFileDialog save;
    // A native dialog has no Qt child widgets, so the search for the button box below would find
    // nothing.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    auto *buttons = save.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    QPushButton *accept = nullptr;
    // The button is picked by its role and not by its label, because the label is what the test
    // checks.
    for (QAbstractButton *b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            accept = qobject_cast<QPushButton *>(b);
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(withoutMnemonic(accept->text()).startsWith(QStringLiteral("保存"))) << accept->text().toStdString();
}

// Under the program's start-up language the file dialog lists a file's size,
// type and date as a Chinese Windows does, under Chinese captions, in columns
// wide enough for them.
TEST(ChineseTexts, TheFileDialogListsSizesTypesAndDatesTheChineseWay) {
    // The locale is the process's: the other tests get theirs back.
    struct KeepLocale {
        QLocale before;
        // The destructor also runs when an ASSERT leaves the test early. "before" is filled by
        // QLocale's default constructor, which copies the current default, so this object has to
        // exist before useChinese() changes that default.
        ~KeepLocale() { QLocale::setDefault(before); }
    } keep;
    ASSERT_TRUE(platform::useChinese());
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    {
        // The braces close the file before the dialog lists the folder. The flush comes before
        // setFileTime because buffered bytes written later would set the modification time to now
        // again.
        QFile f(QDir(dir.path()).filePath(QStringLiteral("数据.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1500, 'x'));
        ASSERT_TRUE(f.flush());
        f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime);
    }
    std::unique_ptr<QFileDialog> d(platform::makeFileDialog(nullptr, false, QStringLiteral("数据恢复"), dir.path(),
                                                            QStringLiteral("备份文件(*.dat)")));
    d->show();
    auto *tree = d->findChild<QTreeView *>();
    ASSERT_NE(tree, nullptr);
    const QAbstractItemModel *m = tree->model();
    // Gives the row of a name under the folder the tree shows, or -1 while the model has not
    // listed it yet.
    auto rowOf = [&](const QString &name) {
        for (int r = 0; r < m->rowCount(tree->rootIndex()); ++r)
            if (m->index(r, 0, tree->rootIndex()).data().toString() == name)
                return r;
        return -1;
    };
    // Qt's file model reads folders in a background thread and delivers the entries through
    // events, so the loop has to process events until both names are there. After ten seconds it
    // gives up, and the two ASSERT_GE report what is missing.
    QDeadlineTimer deadline(10000);
    while ((rowOf(QStringLiteral("数据.dat")) < 0 || rowOf(QStringLiteral("备份")) < 0) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The rows are looked up again after the wait, since a row can move while other entries
    // arrive.
    const int file = rowOf(QStringLiteral("数据.dat")), folder = rowOf(QStringLiteral("备份"));
    ASSERT_GE(file, 0);
    ASSERT_GE(folder, 0);
    auto cell = [&](int row, int col) { return m->index(row, col, tree->rootIndex()).data().toString(); };

    QStringList captions;
    for (int c = 0; c < 4; ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"名称", "大小", "类型", "修改日期"}));
    // 1500 bytes are about 1.46 KB, so the expected "2 KB" is rounded up; rounding to the nearest
    // would give 1.
    EXPECT_EQ(cell(file, 1), QStringLiteral("2 KB"));
    EXPECT_EQ(cell(file, 2), QStringLiteral("DAT 文件"));
    // Month, day and hour come without padding zeros, and the 9 seconds of the file's time are
    // dropped.
    EXPECT_EQ(cell(file, 3), QStringLiteral("2024/3/5 14:07"));
    EXPECT_EQ(cell(folder, 1), QString());
    EXPECT_EQ(cell(folder, 2), QStringLiteral("文件夹"));

    QApplication::processEvents();
    // A save dialog opens on the proposed file: its folder, its name.
    const QString proposed = QDir(dir.path()).filePath(QStringLiteral("数据备份_2024-03-05.dat"));
    std::unique_ptr<QFileDialog> save(platform::makeFileDialog(nullptr, true, QStringLiteral("备份数据库..."), proposed,
                                                               QStringLiteral("备份文件(*.dat)")));
    EXPECT_EQ(save->windowTitle(), QStringLiteral("备份数据库..."));
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->selectedFiles(), QStringList{proposed});
    EXPECT_EQ(save->nameFilters(), QStringList{QStringLiteral("备份文件(*.dat)")});

    const QFontMetrics cells = tree->fontMetrics(), header = tree->header()->fontMetrics();
    // Column 0, the name, is left out. The caption and the cells are measured each in their own
    // font, and the width must be truly greater than the text, so a column that fits it to the
    // pixel fails.
    for (int c = 1; c < 4; ++c) {
        SCOPED_TRACE(captions[c].toStdString());
        const int width = tree->header()->sectionSize(c);
        EXPECT_GT(width, header.horizontalAdvance(captions[c]));
        for (int row : {file, folder})
            EXPECT_GT(width, cells.horizontalAdvance(cell(row, c))) << cell(row, c).toStdString();
    }
}

} // namespace
