/*
 * Looks up and changes single values in an INI file kept as GBK bytes. Both entry points load the
 * whole file, split it into lines and encode the wanted section and key names to GBK, so names are
 * compared as bytes. read stops at the first matching key, while write changes or inserts one line
 * and then writes the lines back through a save file that replaces the old one only on commit.
 * Nothing is cached between calls.
 */
#include "platform/profile.h"

#include "platform/codepage.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

namespace platform::profile {

namespace {

constexpr int kMaxValueBytes = 255;

QList<QByteArray> splitLines(const QByteArray &data) {
    QList<QByteArray> lines = data.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    // A final line break leaves one empty piece after the split. Dropping it keeps write from
    // adding a blank line at each save, and makes an empty file an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" → name, else empty with ok=false.
bool sectionName(const QByteArray &line, QByteArray *name) {
    QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    int end = t.indexOf(']');
    if (end < 0)
        return false;
    *name = t.mid(1, end - 1).trimmed();
    return true;
}

bool keyOf(const QByteArray &line, QByteArray *key, QByteArray *value) {
    int eq = line.indexOf('=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QByteArray &a, const QByteArray &b) {
    // Names compare without regard to case (ASCII letters), as the platform did.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString read(const QString &path, const QString &section, const QString &key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray wantSection = gbk::encode(section).trimmed();
    const QByteArray wantKey = gbk::encode(key).trimmed();
    bool inSection = false;
    for (const QByteArray &line : splitLines(f.readAll())) {
        QByteArray name;
        if (sectionName(line, &name)) {
            inSection = sameName(name, wantSection);
            continue;
        }
        QByteArray k, v;
        if (inSection && keyOf(line, &k, &v) && sameName(k, wantKey)) {
            // One pair of matching quotes is taken off before the cut to 255 bytes. The size test
            // keeps a value that is a single quote from counting as both ends of a pair.
            if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
                v = v.mid(1, v.size() - 2);
            return gbk::decode(gbk::cutBytes(v, kMaxValueBytes));
        }
    }
    return QString();
}

bool write(const QString &path, const QString &section, const QString &key, const QString &value) {
    QByteArray data;
    {
        QFile f(path);
        // A missing file counts as empty, but one that exists and cannot be opened ends the call,
        // since writing on from empty data would lose its other sections.
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return false;
            data = f.readAll();
        }
    }
    const QByteArray wantSection = gbk::encode(section).trimmed();
    const QByteArray wantKey = gbk::encode(key).trimmed();
    const QByteArray newLine = wantKey + '=' + gbk::encode(value);

    QList<QByteArray> lines = splitLines(data);
    int sectionAt = -1;
    int lastInSection = -1; // last non-blank line of the section
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QByteArray name;
        if (sectionName(lines[i], &name)) {
            if (sectionAt >= 0)
                break;
            if (sameName(name, wantSection)) {
                sectionAt = i;
                lastInSection = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!lines[i].trimmed().isEmpty())
            lastInSection = i;
        QByteArray k;
        if (keyOf(lines[i], &k, nullptr) && sameName(k, wantKey)) {
            lines[i] = newLine;
            done = true;
        }
    }
    if (!done) {
        if (sectionAt >= 0) {
            // Going in after the last non-blank line keeps the blank lines before the next section
            // where they are. With the header at index 4, keys at 5 and 6 and a blank at 7, the
            // new line becomes index 7.
            lines.insert(lastInSection + 1, newLine);
        } else {
            lines << '[' + wantSection + ']' << newLine;
        }
    }
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out);
    return f.commit();
}

} // namespace platform::profile
