#pragma once
// Reader and writer of our report layout files (JSON; see FORMAT.md).
#include "platform/report/layout.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace platform::report {

// A layout file that cannot be used; the message says where and why.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Throw LayoutError; nothing is half-read.
Layout readLayout(const QByteArray &json);
Layout readLayoutFile(const QString &path); // also sets Layout::baseFolder

QByteArray writeLayout(const Layout &layout);
// Writes the whole file or throws LayoutError (the old file is kept on failure).
void writeLayoutFile(const Layout &layout, const QString &path);

} // namespace platform::report
