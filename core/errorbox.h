#pragma once
#include <QString>
#include <exception>

class QWidget;
namespace platform::report {
class Report;
}

namespace core {
// The box every routine with its own error path shows:
// "出错:" + window or module + "，过程：" + routine + "," + description,
// critical icon, title "提示".
void showError(const QString &owner, const QString &routine, const QString &description);

// The description an error box shows for a caught exception: the database's
// own text for a platform::DbError, else what() as UTF-8.
QString describe(const std::exception &e);

// Prints the report through the printer choice. A print that fails (one that
// was cancelled is no failure) shows the engine's reason in the owner's
// error box; true when it printed.
bool printWithChoice(platform::report::Report &report, QWidget *parent, const QString &owner, const QString &routine);
} // namespace core
