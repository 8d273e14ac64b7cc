#pragma once
// The designer's canvas: a layout drawn by the one renderer over the paper
// (and, optionally, a picture of the pre-printed form that is never printed),
// with frames and handles on top. Controls are selected by mouse, moved and
// resized by mouse or arrow keys; every edit is one undo step.
//
// Keys: arrows move the selection 1 mm (Ctrl: 0.1 mm), Shift+arrows resize
// it, Delete removes it, Ctrl+Z undoes.
#include "platform/db.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

namespace platform::report {

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    using Ref = DesignPage::Ref;
    // Drag-and-drop type of a field name dropped onto the canvas.
    static const QString kFieldMime;

    explicit DesignCanvas(QWidget *parent = nullptr);

    // A new layout to edit: no selection, nothing to undo.
    void setLayout(const Layout &layout);
    const Layout &layout() const { return m_layout; }
    // Sample data shown in the field boxes (the first row).
    void setRows(const RecordSet &rows);
    void setTitle(const QString &title);
    // Spread over the page as seen; drawn under the layout, never printed.
    void setBackground(const QImage &image);
    void setBackgroundVisible(bool on);
    bool backgroundVisible() const { return m_showBackground; }
    void setZoom(double zoom); // 1.0 = the paper's real size
    double zoom() const { return m_zoom; }

    // What is drawn: the design page (field boxes without a value show their
    // field name in grey).
    const DesignPage &designPage() const { return m_design; }
    // Canvas pixels and centimetres from the paper's top-left corner.
    QPointF toPixels(QPointF cm) const;
    QPointF toCm(QPointF pixels) const;
    // Where a control is drawn, in centimetres; empty when there is no such control.
    QRectF controlRect(Ref ref) const;
    Ref controlAt(QPointF pixels) const;

    Ref selected() const { return m_selected; }
    const Control *selectedControl() const;
    void select(Ref ref);

    // ---- edits; each is one undo step ----
    // Changes the selected control (no selection: nothing happens).
    void editSelected(const std::function<void(Control &)> &change);
    void moveSelected(double dxCm, double dyCm);
    void resizeSelected(double dwCm, double dhCm);
    // Adds a control at a point of the canvas (cm), into the band there (the
    // detail band when the point is in none), and selects it.
    Ref addControl(Control control, QPointF atCm);
    void removeSelected();
    // Paper size and orientation; a detail band that filled the page keeps filling it.
    void setPage(const PageSetup &page);
    bool undo();
    bool canUndo() const { return !m_undo.empty(); }

    // New controls as the designer adds them.
    static Control fieldBox(const QString &field);
    static Control textBox(const QString &text);
    static Control line();

    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    enum class Drag { None, Move, Resize };

    Band *band(int number);
    Control *control(Ref ref);
    int itemIndex(Ref ref) const;
    double bandTop(int number) const;
    double pixelsPerCmX() const;
    double pixelsPerCmY() const;
    QSizeF paperSize() const;
    void pushUndo();
    void rebuild();
    // After a change of the selected control's geometry only: its item follows.
    void geometryChanged();
    std::vector<QRectF> handles(Ref ref) const; // pixels
    int handleAt(QPointF pixels) const;
    void applyDrag(QPointF pixels);

    Layout m_layout;
    RecordSet m_rows;
    QString m_title;
    DesignPage m_design;
    Ref m_selected;
    std::vector<Layout> m_undo;
    double m_zoom = 1.0;

    QImage m_background;
    bool m_showBackground = true;
    QPixmap m_backgroundScaled; // the background at the paper's size on screen

    Drag m_drag = Drag::None;
    int m_handle = -1;
    QPointF m_pressPixels;
    Control m_pressControl; // the geometry when the drag began
    bool m_dragEdited = false;
};

} // namespace platform::report
