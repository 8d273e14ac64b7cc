/*
 * Turns failures into the text and the message box the user sees, including those of a print
 * started from a dialog.
 */
#include "core/errorbox.h"

#include "platform/db.h"
#include "platform/report/report.h"
#include "platform/seams.h"

namespace core {
void showError(const QString &owner, const QString &routine, const QString &description) {
    // One call fills all three markers in a single pass, so a "%1" inside the description stays as
    // plain text.
    platform::msgbox(QStringLiteral("出错:%1，过程：%2,%3").arg(owner, routine, description), platform::MsgIcon::Critical,
                     platform::MsgButtons::Ok, QStringLiteral("提示"));
}

QString describe(const std::exception &e) {
    if (auto *db = dynamic_cast<const platform::DbError *>(&e))
        return db->description();
    return QString::fromUtf8(e.what());
}

bool printWithChoice(platform::report::Report &report, QWidget *parent, const QString &owner, const QString &routine) {
    if (report.printWithDialog(parent))
        return true;
    if (!report.lastError().isEmpty())
        showError(owner, routine, report.lastError());
    return false;
}
} // namespace core
