#include "platform/filedialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace platform {

namespace {

// The columns of Qt's file model: name, size, type, date modified.
enum { ColName, ColSize, ColType, ColDate, ColCount };

// Size, type and date of each file in the program's locale, with Chinese
// captions: Qt's own file model writes them in the desktop's language.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case ColName: return QStringLiteral("名称");
            case ColSize: return QStringLiteral("大小");
            case ColType: return QStringLiteral("类型");
            case ColDate: return QStringLiteral("修改日期");
            default: break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override {
        const int col = index.column();
        if (role != Qt::DisplayRole || col == ColName || col >= ColCount)
            return QIdentityProxyModel::data(index, role);
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (!files)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale locale;
        switch (col) {
        case ColSize:
            // Whole kilobytes, rounded up, as the desktop of the clerks shows them.
            return info.isDir() ? QString()
                                : locale.toString((info.size() + 1023) / 1024) + QStringLiteral(" KB");
        case ColType:
            if (info.isDir())
                return QStringLiteral("文件夹");
            return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix().toUpper() + QStringLiteral(" 文件");
        default:
            return locale.toString(info.lastModified(), locale.dateTimeFormat(QLocale::ShortFormat));
        }
    }
};

} // namespace

QFileDialog *makeFileDialog(QWidget *parent, bool save, const QString &caption, const QString &dir,
                            const QString &filter) {
    auto *d = new QFileDialog(parent);
    // Before any other property, or the desktop's own dialog may be set up.
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setWindowTitle(caption);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setViewMode(QFileDialog::Detail);
    d->setProxyModel(new ChineseFileColumns(d));
    if (!filter.isEmpty())
        d->setNameFilters(filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    // A proposed file: its folder shown, its name selected.
    const QFileInfo proposed(dir);
    if (dir.isEmpty() || proposed.isDir()) {
        d->setDirectory(dir.isEmpty() ? QDir::currentPath() : dir);
    } else {
        d->setDirectory(proposed.absolutePath());
        d->selectFile(proposed.fileName());
    }
    // Size, type and date as wide as their texts; the name takes the rest.
    if (auto *tree = d->findChild<QTreeView *>()) {
        QHeaderView *header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(ColName, QHeaderView::Stretch);
        for (int c : {ColSize, ColType, ColDate})
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    d->resize(820, 480);
    return d;
}

QString runFileDialog(QWidget *parent, bool save, const QString &caption, const QString &dir, const QString &filter) {
    QFileDialog *d = makeFileDialog(parent, save, caption, dir, filter);
    QString chosen;
    if (d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty())
        chosen = d->selectedFiles().constFirst();
    delete d;
    return chosen;
}

} // namespace platform
