// Qt's own buttons and dialogs after the start-up routine loaded the Chinese texts.
#include "platform/translations.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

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
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    auto *buttons = save.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    QPushButton *accept = nullptr;
    for (QAbstractButton *b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            accept = qobject_cast<QPushButton *>(b);
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(withoutMnemonic(accept->text()).startsWith(QStringLiteral("保存"))) << accept->text().toStdString();
}

} // namespace
