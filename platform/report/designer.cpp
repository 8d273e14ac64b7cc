/*
 * Builds the report designer around a DesignCanvas: a list of fields to place, the canvas in a
 * scroll area, and panels for the page and the selected box. The layout lives in the canvas. A
 * change in a panel goes there through editSelected or setPage, and the canvas answers with
 * layoutChanged, on which showPage and showSelection fill the widgets again; selectionChanged
 * refills the box panel alone. m_showing is true during that filling, so the signals it raises are
 * not taken for new edits.
 */
#include "platform/report/designer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace platform::report {

namespace {

const QString kStatic = QStringLiteral("（固定文字）");

// Field names dragged out of the list carry the canvas's type.
class FieldList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Only the first item is carried, as UTF-8 text, which is how the canvas's dropEvent reads it
    // back.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override {
        auto *data = new QMimeData;
        if (!items.isEmpty())
            data->setData(DesignCanvas::kFieldMime, items.first()->text().toUtf8());
        return data;
    }
    QStringList mimeTypes() const override { return {DesignCanvas::kFieldMime}; }
};

// Decides whether the font, alignment and wrapping settings are enabled for a control.
bool showsText(const Control &c) {
    return c.type == ControlType::Text || c.type == ControlType::Field || c.type == ControlType::Parameter ||
           c.type == ControlType::Summary;
}

QDoubleSpinBox *spin(QWidget *parent, const char *name, double min, double max, double step, int decimals = 2) {
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setDecimals(decimals);
    s->setKeyboardTracking(false); // a typed number counts when it is complete
    return s;
}

// Values that already agree are left alone, so a refill does not disturb a box in use. The spin
// box rounds to its decimals, so 1.2345 shows as 1.23; m_showing in the callers keeps that rounded
// number from going back into the layout.
void setIfDifferent(QDoubleSpinBox *s, double v) {
    if (std::abs(s->value() - v) > 1e-9)
        s->setValue(v);
}

} // namespace

Designer::Designer(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Designer"));
    m_canvas = new DesignCanvas;

    // ---- left: the fields to place, and the other boxes
    auto *left = new QVBoxLayout;
    auto *fieldsLabel = new QLabel(QStringLiteral("字段（双击或拖到格式上）"), this);
    fieldsLabel->setWordWrap(true);
    left->addWidget(fieldsLabel);
    fieldList = new FieldList(this);
    fieldList->setObjectName(QStringLiteral("fieldList"));
    fieldList->setDragEnabled(true);
    // The list only gives fields away; it accepts no drops and does not reorder itself.
    fieldList->setDragDropMode(QAbstractItemView::DragOnly);
    fieldList->setFixedWidth(150);
    left->addWidget(fieldList, 1);
    addText = new QPushButton(QStringLiteral("添加文字"), this);
    addText->setObjectName(QStringLiteral("addText"));
    addLine = new QPushButton(QStringLiteral("添加线条"), this);
    addLine->setObjectName(QStringLiteral("addLine"));
    remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("remove"));
    undo = new QPushButton(QStringLiteral("撤销"), this);
    undo->setObjectName(QStringLiteral("undo"));
    for (QPushButton *b : {addText, addLine, remove, undo})
        left->addWidget(b);

    // ---- middle: the canvas
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("canvasArea"));
    // The canvas is created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    // ---- right: page and selected box
    auto *page = new QGroupBox(QStringLiteral("纸张"), this);
    auto *pageForm = new QFormLayout(page);
    pageWidth = spin(page, "pageWidth", 1, 200, 0.1);
    pageHeight = spin(page, "pageHeight", 1, 200, 0.1);
    orientation = new QComboBox(page);
    orientation->setObjectName(QStringLiteral("orientation"));
    orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    zoom = new QComboBox(page);
    zoom->setObjectName(QStringLiteral("zoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is 100%, the zoom a new canvas starts with. It is set before the wiring, so no
    // signal reaches the canvas. Each entry carries its factor as data, 0.75 for 75%, and the
    // handler reads that instead of the text.
    zoom->setCurrentIndex(2);
    showBackground = new QCheckBox(QStringLiteral("显示底图（不打印）"), page);
    showBackground->setObjectName(QStringLiteral("showBackground"));
    showBackground->setChecked(true);
    pageForm->addRow(QStringLiteral("宽度(厘米)"), pageWidth);
    pageForm->addRow(QStringLiteral("高度(厘米)"), pageHeight);
    pageForm->addRow(QStringLiteral("方向"), orientation);
    pageForm->addRow(QStringLiteral("显示比例"), zoom);
    pageForm->addRow(showBackground);

    boxGroup = new QGroupBox(QStringLiteral("选中的框"), this);
    boxGroup->setObjectName(QStringLiteral("boxGroup"));
    auto *boxForm = new QFormLayout(boxGroup);
    boxLeft = spin(boxGroup, "boxLeft", -100, 200, 0.1);
    boxTop = spin(boxGroup, "boxTop", -100, 200, 0.1);
    // Negative sizes are allowed for lines, which may run left or up from their start. For other
    // controls the handlers below raise them to the minimum.
    boxWidth = spin(boxGroup, "boxWidth", -200, 200, 0.1);
    boxHeight = spin(boxGroup, "boxHeight", -200, 200, 0.1);
    source = new QComboBox(boxGroup);
    source->setObjectName(QStringLiteral("source"));
    // The fixed-text entry must stay at index 0: the handler of source takes any higher index as a
    // field name, and showSelection falls back to 0.
    source->addItem(kStatic);
    text = new QLineEdit(boxGroup);
    text->setObjectName(QStringLiteral("text"));
    fontFamily = new QComboBox(boxGroup);
    fontFamily->setObjectName(QStringLiteral("fontFamily"));
    fontFamily->setEditable(true);
    fontFamily->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
                          QStringLiteral("微软雅黑"), QStringLiteral("Arial"), QStringLiteral("Times New Roman")});
    fontSize = spin(boxGroup, "fontSize", 4, 200, 0.5, 1);
    bold = new QCheckBox(QStringLiteral("粗体"), boxGroup);
    bold->setObjectName(QStringLiteral("bold"));
    align = new QComboBox(boxGroup);
    align->setObjectName(QStringLiteral("align"));
    align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    wordWrap = new QCheckBox(QStringLiteral("自动换行"), boxGroup);
    wordWrap->setObjectName(QStringLiteral("wordWrap"));
    shrinkToFit = new QCheckBox(QStringLiteral("缩小字体填充"), boxGroup);
    shrinkToFit->setObjectName(QStringLiteral("shrinkToFit"));
    lineWidth = spin(boxGroup, "lineWidth", 0.25, 20, 0.25);
    boxForm->addRow(QStringLiteral("左(厘米)"), boxLeft);
    boxForm->addRow(QStringLiteral("上(厘米)"), boxTop);
    boxForm->addRow(QStringLiteral("宽(厘米)"), boxWidth);
    boxForm->addRow(QStringLiteral("高(厘米)"), boxHeight);
    boxForm->addRow(QStringLiteral("内容"), source);
    boxForm->addRow(QStringLiteral("文字"), text);
    boxForm->addRow(QStringLiteral("字体"), fontFamily);
    boxForm->addRow(QStringLiteral("字号"), fontSize);
    boxForm->addRow(QStringLiteral("对齐"), align);
    boxForm->addRow(bold);
    boxForm->addRow(wordWrap);
    boxForm->addRow(shrinkToFit);
    boxForm->addRow(QStringLiteral("线宽(磅)"), lineWidth);

    auto *right = new QVBoxLayout;
    right->addWidget(page);
    right->addWidget(boxGroup);
    right->addStretch(1);
    page->setFixedWidth(210);
    boxGroup->setFixedWidth(210);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addLayout(left);
    root->addWidget(m_scroll, 1);
    root->addLayout(right);

    // ---- wiring
    connect(m_canvas, &DesignCanvas::selectionChanged, this, &Designer::showSelection);
    // An edit can change the page, the selected box and what can be undone, so both panels are
    // filled again.
    connect(m_canvas, &DesignCanvas::layoutChanged, this, [this] {
        showPage();
        showSelection();
    });
    connect(fieldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) { addField(it->text()); });
    connect(addText, &QPushButton::clicked, this,
            [this] { m_canvas->addControl(DesignCanvas::textBox(QStringLiteral("文字")), viewCentre()); });
    connect(addLine, &QPushButton::clicked, this, [this] { m_canvas->addControl(DesignCanvas::line(), viewCentre()); });
    connect(remove, &QPushButton::clicked, m_canvas, &DesignCanvas::removeSelected);
    connect(undo, &QPushButton::clicked, m_canvas, &DesignCanvas::undo);

    // Width, height and orientation share one slot, which reads all three widgets at once.
    for (QDoubleSpinBox *s : {pageWidth, pageHeight})
        connect(s, &QDoubleSpinBox::valueChanged, this, &Designer::editPage);
    connect(orientation, &QComboBox::currentIndexChanged, this, &Designer::editPage);
    connect(zoom, &QComboBox::currentIndexChanged, this, [this] { m_canvas->setZoom(zoom->currentData().toDouble()); });
    connect(showBackground, &QCheckBox::toggled, m_canvas, &DesignCanvas::setBackgroundVisible);

    // Every setting of the box is one edit of the selected control.
    auto edit = [this](std::function<void(Control &)> change) {
        if (!m_showing)
            m_canvas->editSelected(change);
    };
    connect(boxLeft, &QDoubleSpinBox::valueChanged, this, [edit](double v) { edit([v](Control &c) { c.x = Length::cm(v); }); });
    connect(boxTop, &QDoubleSpinBox::valueChanged, this, [edit](double v) { edit([v](Control &c) { c.y = Length::cm(v); }); });
    connect(boxWidth, &QDoubleSpinBox::valueChanged, this, [edit](double v) {
        // Typing 0 for a box stores 0.1. The canvas then signals layoutChanged, and showSelection
        // puts the 0.1 into the spin box, so the panel shows what was stored.
        edit([v](Control &c) { c.width = Length::cm(c.type == ControlType::Line ? v : std::max(0.1, v)); });
    });
    connect(boxHeight, &QDoubleSpinBox::valueChanged, this, [edit](double v) {
        edit([v](Control &c) { c.height = Length::cm(c.type == ControlType::Line ? v : std::max(0.0, v)); });
    });
    // activated comes only from a choice by the user, not from setCurrentIndex or from refilling
    // the list. The typed text is read before the edit, because the edit leads back to
    // showSelection, which rewrites that box.
    connect(source, &QComboBox::activated, this, [=, this](int index) {
        const QString field = index > 0 ? source->itemText(index) : QString();
        const QString typed = text->text();
        edit([field, typed](Control &c) {
            if (field.isEmpty()) {
                c.type = ControlType::Text;
                c.text = typed.isEmpty() ? QStringLiteral("文字") : typed;
            } else {
                // The name follows the field while it is empty or equal to the old field; a
                // different name is kept. The comparison needs the old c.field, so it must come
                // before the assignment below.
                if (c.name.isEmpty() || c.name == c.field)
                    c.name = field;
                c.type = ControlType::Field;
                c.field = field;
            }
        });
    });
    // textEdited is sent for typing but not for setText, and the type test keeps the text of other
    // kinds of control unchanged.
    connect(text, &QLineEdit::textEdited, this, [edit](const QString &t) {
        edit([t](Control &c) {
            if (c.type == ControlType::Text)
                c.text = t;
        });
    });
    connect(fontFamily, &QComboBox::currentTextChanged, this, [edit](const QString &f) {
        // While the name is being retyped the box may be empty for a moment. That is skipped, so
        // the control keeps its last font.
        if (!f.trimmed().isEmpty())
            edit([f](Control &c) { c.font.family = f.trimmed(); });
    });
    connect(fontSize, &QDoubleSpinBox::valueChanged, this, [edit](double v) { edit([v](Control &c) { c.font.size = v; }); });
    connect(bold, &QCheckBox::toggled, this, [edit](bool on) { edit([on](Control &c) { c.font.bold = on; }); });
    connect(wordWrap, &QCheckBox::toggled, this, [edit](bool on) { edit([on](Control &c) { c.wordWrap = on; }); });
    connect(shrinkToFit, &QCheckBox::toggled, this,
            [edit](bool on) { edit([on](Control &c) { c.shrinkToFit = on; }); });
    connect(align, &QComboBox::currentIndexChanged, this, [edit](int i) {
        // The indexes match the order in which the entries were added: left, centre, right.
        const HAlign a = i == 1 ? HAlign::Center : i == 2 ? HAlign::Right : HAlign::Left;
        edit([a](Control &c) { c.align = a; });
    });
    connect(lineWidth, &QDoubleSpinBox::valueChanged, this,
            [edit](double v) { edit([v](Control &c) { c.lineWidth = Length::points(v); }); });

    // The first fill takes the page size from the canvas's own layout and, with nothing selected,
    // disables the box panel.
    showPage();
    showSelection();
}

void Designer::setFields(const QStringList &fields) {
    m_fields = fields;
    fieldList->clear();
    fieldList->addItems(fields);
    m_showing = true;
    source->clear();
    source->addItem(kStatic);
    source->addItems(fields);
    m_showing = false;
    // Clearing the source list lost its current entry, so the selected control's field is looked
    // up again in the new list.
    showSelection();
}

QPointF Designer::viewCentre() const {
    // The middle of the visible part is mapped to canvas pixels and then to centimetres, so new
    // boxes appear where the user is looking, however far the canvas is scrolled.
    const QPoint centre = m_canvas->mapFrom(m_scroll->viewport(), m_scroll->viewport()->rect().center());
    QPointF cm = m_canvas->toCm(centre);
    const QSizeF page = orientedPageSize(layout().page.width, layout().page.height, layout().page.orientation);
    // Leaves room for a new field box of 4 by 0.7 cm: on paper 21 cm wide, x is at most 17. The
    // inner max keeps the upper bound from falling below 0 on paper narrower than 4 cm, as
    // std::clamp requires.
    cm.setX(std::clamp(cm.x(), 0.0, std::max(0.0, page.width() - 4.0)));
    cm.setY(std::clamp(cm.y(), 0.0, std::max(0.0, page.height() - 1.0)));
    return cm;
}

void Designer::addField(const QString &field) {
    QPointF at = viewCentre();
    // Boxes added one after the other go one below the other.
    auto taken = [&](QPointF p) {
        // Compares top-left corners only, with half a millimetre of tolerance, since addControl
        // snaps positions to hundredths of a centimetre.
        for (const Item &it : m_canvas->designPage().page.items)
            if (std::abs(it.rect.x() - p.x()) < 0.05 && std::abs(it.rect.y() - p.y()) < 0.05)
                return true;
        return false;
    };
    // A step of 0.8 cm clears the 0.7 cm height of a field box, so with the first at 10 the next
    // go to 10.8 and 11.6. After 40 steps the box is placed there even if the spot is taken, which
    // bounds the search.
    for (int i = 0; i < 40 && taken(at); ++i)
        at.ry() += 0.8;
    m_canvas->addControl(DesignCanvas::fieldBox(field), at);
}

void Designer::editPage() {
    // showPage sets the width before the height. Without this test the first of those signals
    // would send the new width together with the height still in its box, changing the page
    // halfway through a refill.
    if (m_showing)
        return;
    // Starting from the current page keeps the settings that have no widget here, such as the
    // margins. setPage ignores a page equal to the current one, so no empty undo step arises.
    PageSetup p = layout().page;
    p.width = Length::cm(pageWidth->value());
    p.height = Length::cm(pageHeight->value());
    p.orientation = orientation->currentIndex() == 1 ? Orientation::Landscape : Orientation::Portrait;
    m_canvas->setPage(p);
}

void Designer::showPage() {
    m_showing = true;
    const PageSetup &p = layout().page;
    setIfDifferent(pageWidth, p.width.toCm());
    setIfDifferent(pageHeight, p.height.toCm());
    orientation->setCurrentIndex(p.orientation == Orientation::Landscape ? 1 : 0);
    undo->setEnabled(m_canvas->canUndo());
    m_showing = false;
}

void Designer::showSelection() {
    m_showing = true;
    const Control *c = m_canvas->selectedControl();
    // Without a selection the whole group is disabled and its widgets keep the values of the last
    // box.
    boxGroup->setEnabled(c != nullptr);
    remove->setEnabled(c != nullptr);
    if (c) {
        setIfDifferent(boxLeft, c->x.toCm());
        setIfDifferent(boxTop, c->y.toCm());
        setIfDifferent(boxWidth, c->width.toCm());
        setIfDifferent(boxHeight, c->height.toCm());
        const bool textual = showsText(*c);
        // Only fixed text and fields can be switched into each other. For lines, parameters and
        // other kinds the choice is disabled, so it cannot turn them into text by accident.
        const bool boundOrStatic = c->type == ControlType::Text || c->type == ControlType::Field;
        // A field the query does not have stays choosable for its box.
        if (c->type == ControlType::Field && source->findText(c->field, Qt::MatchFixedString) < 0)
            source->addItem(c->field);
        // Qt::MatchFixedString ignores case, so a field spelled in other letter case still finds
        // its entry. Controls that are not fields show the fixed-text entry.
        source->setCurrentIndex(c->type == ControlType::Field
                                    ? std::max(0, source->findText(c->field, Qt::MatchFixedString))
                                    : 0);
        source->setEnabled(boundOrStatic);
        // Each typed letter is an edit that leads back here. Setting the same text again would
        // send the cursor to the end in the middle of typing.
        if (text->text() != c->text)
            text->setText(c->text);
        text->setEnabled(c->type == ControlType::Text);
        if (fontFamily->currentText() != c->font.family)
            fontFamily->setCurrentText(c->font.family);
        setIfDifferent(fontSize, c->font.size);
        bold->setChecked(c->font.bold);
        wordWrap->setChecked(c->wordWrap);
        shrinkToFit->setChecked(c->shrinkToFit);
        align->setCurrentIndex(c->align == HAlign::Center ? 1 : c->align == HAlign::Right ? 2 : 0);
        for (QWidget *w : std::initializer_list<QWidget *>{fontFamily, fontSize, bold, wordWrap, shrinkToFit, align})
            w->setEnabled(textual);
        setIfDifferent(lineWidth, c->lineWidth.toPoints());
        // The line width matters only to lines and rectangles; text controls show it disabled.
        lineWidth->setEnabled(c->type == ControlType::Line || c->type == ControlType::Rect);
    }
    // Set here as well as in showPage, because selectionChanged alone also leads to this method.
    undo->setEnabled(m_canvas->canUndo());
    m_showing = false;
}

} // namespace platform::report
