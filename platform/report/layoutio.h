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

// What a layout may hold, so that the largest one read costs about a second
// to read, build and draw and well under 200 MB: the file's bytes (a picture
// or two embedded with it) and its controls, all bands together (a waybill
// has about 60, a delivery note about 100).
inline constexpr qint64 kMaxLayoutBytes = 8 * 1024 * 1024;
inline constexpr int kMaxLayoutControls = 500;
inline constexpr int kMaxLayoutGroups = 32;
// Keys and values of the JSON text (a control with every key set has about
// 75) and the characters of all texts, names and formats (a picture's bytes
// are not text: they are charged when it is decoded).
inline constexpr qint64 kMaxLayoutItems = 80 * kMaxLayoutControls;
inline constexpr qint64 kMaxLayoutTextChars = 16 * 1024;
// The paper's sides, and the controls' boxes together in pages' areas:
// drawing costs about what the area drawn is (a page's preview is drawn
// whole; a form has its boxes side by side, about one page of them).
inline constexpr double kMaxLayoutPaperCm = 100;
inline constexpr double kMaxLayoutPaperAreas = 25;
// The layout's own pictures (logos, stamps) together, each content decoded
// once: an 8-megapixel photo at most, a third of a second to decode.
inline constexpr qint64 kMaxLayoutPicturePixels = 8'000'000;
inline constexpr qint64 kMaxLayoutPictureBytes = 40'000'000;

// Throw LayoutError; nothing is half-read.
Layout readLayout(const QByteArray &json);
Layout readLayoutFile(const QString &path); // also sets Layout::baseFolder

QByteArray writeLayout(const Layout &layout);
// Writes the whole file or throws LayoutError (the old file is kept on failure).
void writeLayoutFile(const Layout &layout, const QString &path);

} // namespace platform::report
