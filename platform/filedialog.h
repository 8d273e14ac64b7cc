#pragma once
// The file dialog of the program: Qt's own dialog (never the desktop's, whose
// language is not ours) in detail view, its list showing sizes, types and
// dates as a Chinese Windows shows them, its columns as wide as their texts.
#include <QString>

class QFileDialog;
class QWidget;

namespace platform {

// A new dialog, not yet shown: open (or save) with the caption, the proposed
// folder or file and the filter ("名称 (*.x)" parts joined by ";;").
QFileDialog *makeFileDialog(QWidget *parent, bool save, const QString &caption, const QString &dir,
                            const QString &filter);

// Runs such a dialog; the chosen file, "" when cancelled.
QString runFileDialog(QWidget *parent, bool save, const QString &caption, const QString &dir, const QString &filter);

} // namespace platform
