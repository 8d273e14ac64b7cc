/*
 * Registers one serif and one sans CJK face as Qt's substitutes for two groups of font names, then
 * makes a 9-point font the application default.
 */
#include "platform/fonts.h"

#include <QApplication>
#include <QFont>

namespace platform {

void installFontSubstitutes() {
    const QString serif = QStringLiteral("AR PL UMing CN");
    const QString sans = QStringLiteral("WenQuanYi Zen Hei");
    for (const char *n : {"宋体", "新宋体", "华文中宋", "华文宋体", "仿宋", "仿宋_GB2312", "楷体", "楷体_GB2312",
                          "SimSun", "NSimSun", "Times New Roman"})
        QFont::insertSubstitution(QString::fromUtf8(n), serif);
    for (const char *n : {"黑体", "微软雅黑", "Microsoft YaHei", "SimHei", "幼圆", "Arial", "Tahoma", "MS Sans Serif"})
        QFont::insertSubstitution(QString::fromUtf8(n), sans);
    QFont f(QStringLiteral("宋体"), 9);
    // The serif face comes first; the sans face serves characters it lacks.
    f.setFamilies({serif, sans});
    QApplication::setFont(f);
}

} // namespace platform
