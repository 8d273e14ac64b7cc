#pragma once
// The report designer: the canvas with the fields to place at the left and
// the settings of the page and of the selected box at the right. A host
// window gives it a layout, the field names and sample rows, and takes the
// layout back to save it.
#include "platform/report/designcanvas.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace platform::report {

class Designer : public QWidget {
    Q_OBJECT
public:
    explicit Designer(QWidget *parent = nullptr);

    DesignCanvas *canvas() const { return m_canvas; }
    void setLayout(const Layout &layout) { m_canvas->setLayout(layout); }
    const Layout &layout() const { return m_canvas->layout(); }
    // The columns a field box can show, in the order given.
    void setFields(const QStringList &fields);
    QStringList fields() const { return m_fields; }
    // Adds a box for the field in the middle of what is in view.
    void addField(const QString &field);

    // Fields
    QListWidget *fieldList;
    QPushButton *addText, *addLine, *remove, *undo;
    // Page
    QDoubleSpinBox *pageWidth, *pageHeight;
    QComboBox *orientation, *zoom;
    QCheckBox *showBackground;
    // Selected box
    QGroupBox *boxGroup;
    QDoubleSpinBox *boxLeft, *boxTop, *boxWidth, *boxHeight;
    QComboBox *source; // "（固定文字）" or a field
    QLineEdit *text;
    QComboBox *fontFamily;
    QDoubleSpinBox *fontSize, *lineWidth;
    QCheckBox *bold, *wordWrap, *shrinkToFit;
    QComboBox *align;

private:
    void showPage();
    void showSelection();
    void editPage();
    QPointF viewCentre() const;

    DesignCanvas *m_canvas;
    QScrollArea *m_scroll;
    QStringList m_fields;
    bool m_showing = false; // settings being filled from the layout, not edited
};

} // namespace platform::report
