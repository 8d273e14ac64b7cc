/*
 * Asks for printer, copies, offsets, orientation and paper size before a print, and remembers them
 * per template section in the printer settings file. Control runs from jk through setUp to
 * Form_Load, which fills the controls from the stored values, the report or defaults, and takes a
 * snapshot of them. Confirming checks the input, copies it into the report's printer settings and
 * writes back what differs from the snapshot. The dialog does not print: it reports the decision
 * through outcome(), and the caller prints.
 */
#include "waybill/printoptions.h"

#include "core/mod_ini.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::report::Length;
using platform::report::Orientation;

namespace {

// Box indexes of Text1.
enum { kRight = 0, kDown = 1, kCopies = 2, kWidth = 3, kHeight = 4 };

// Reads a number in the C locale whatever the system's language, so the decimal sign is a point:
// "1.5" is accepted. Empty text, other text, infinity and NaN give false and leave *out untouched.
bool toNumber(const QString &text, double *out) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

// A sheet of paper with a fold, upright or lying, for the orientation frame.
QPixmap pagePicture(bool landscape) {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The same 28 by 40 page in both cases, turned on its side for landscape and centred in the 48
    // pixel square.
    const QRectF page = landscape ? QRectF(4, 12, 40, 28) : QRectF(10, 4, 28, 40);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(0x1d, 0x4f, 0x91), 1.2));
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(page.left() + 5, page.top() + i * 7), QPointF(page.right() - 5, page.top() + i * 7));
    return pm;
}

} // namespace

PublicPrinterSet::PublicPrinterSet(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PublicPrinterSet"));
    setWindowTitle(QStringLiteral("打印选项"));
    buildControls();
}

void PublicPrinterSet::buildControls() {
    setFixedSize(430, 370);

    auto *printerFrame = new QGroupBox(QStringLiteral("打印机"), this);
    printerFrame->setGeometry(10, 8, 410, 92);
    auto *nameLabel = new QLabel(QStringLiteral("名称："), printerFrame);
    nameLabel->setGeometry(12, 24, 48, 22);
    Combo1 = new QComboBox(printerFrame);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(60, 24, 250, 24);
    Command1 = new QPushButton(QStringLiteral("属性"), printerFrame);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(320, 23, 76, 26);
    // The printer's own properties are set in the system's printer settings.
    Command1->setEnabled(false);
    auto *stateLabel = new QLabel(QStringLiteral("状态："), printerFrame);
    stateLabel->setGeometry(12, 58, 48, 22);
    Label3 = new QLabel(printerFrame);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(60, 58, 120, 22);
    auto *copiesLabel = new QLabel(QStringLiteral("份数："), printerFrame);
    copiesLabel->setGeometry(220, 58, 48, 22);

    // The boxes are created in one loop so that their position in Text1 matches the enum above;
    // each is then moved into its own frame. setParent comes before setGeometry because the
    // coordinates are relative to the parent.
    Text1.resize(5);
    for (int i = 0; i < 5; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i] = box;
    }
    Text1[kCopies]->setParent(printerFrame);
    Text1[kCopies]->setGeometry(268, 58, 60, 22);

    auto *offsetFrame = new QGroupBox(QStringLiteral("偏移量"), this);
    offsetFrame->setGeometry(10, 106, 410, 84);
    const QString captions[2] = {QStringLiteral("打印右偏移："), QStringLiteral("打印下偏移：")};
    for (int i = 0; i < 2; ++i) {
        auto *l = new QLabel(captions[i], offsetFrame);
        l->setGeometry(12, 22 + i * 28, 90, 22);
        // Here i doubles as the box index: 0 is kRight and 1 is kDown. The rows lie at y 22 and
        // 50, which is where Label9 and Label10 are placed too.
        Text1[i]->setParent(offsetFrame);
        Text1[i]->setGeometry(102, 22 + i * 28, 80, 22);
        auto *unit = new QLabel(QStringLiteral("厘米"), offsetFrame);
        unit->setGeometry(188, 22 + i * 28, 36, 22);
    }
    Label9 = new QLabel(QStringLiteral("<u>调整</u>"), offsetFrame);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(230, 22, 40, 22);
    Label10 = new QLabel(QStringLiteral("<u>调整</u>"), offsetFrame);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setGeometry(230, 50, 40, 22);
    for (QLabel *l : {Label9, Label10}) {
        l->setStyleSheet(QStringLiteral("color: #1d4f91;"));
        l->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the two links get their mouse clicks through
        // eventFilter.
        l->installEventFilter(this);
    }

    // Nudge menus: left items, separator, right items (up/down likewise).
    auto buildMenu = [this](const QString &title, const QString &objectName, const char *minus, const char *plus,
                            const QString &minusText, const QString &plusText, const char *separator) {
        // Each menu entry carries its whole meaning in its object name, a direction letter
        // followed by tenths of a centimetre. With prefix "z" and k = 3 the text reads "向左移动 0.3
        // 厘米", the name is "z3", and a click calls nudge("z3"). The name is captured by value
        // because the action outlives this call.
        auto *m = new QMenu(title, this);
        m->setObjectName(objectName);
        auto add = [&](const char *prefix, const QString &text) {
            for (int k = 1; k <= 5; ++k) {
                QAction *a = m->addAction(text.arg(QStringLiteral("0.%1").arg(k)));
                const QString name = QString::fromLatin1(prefix) + QString::number(k);
                a->setObjectName(name);
                connect(a, &QAction::triggered, this, [this, name] { nudge(name); });
            }
        };
        add(minus, minusText);
        m->addSeparator()->setObjectName(QString::fromLatin1(separator));
        add(plus, plusText);
        return m;
    };
    ypy = buildMenu(QStringLiteral("右偏移"), QStringLiteral("ypy"), "z", "y", QStringLiteral("向左移动 %1 厘米"),
                    QStringLiteral("向右移动 %1 厘米"), "aa");
    xpy = buildMenu(QStringLiteral("下偏移"), QStringLiteral("xpy"), "s", "x", QStringLiteral("向上移动 %1 厘米"),
                    QStringLiteral("向下移动 %1 厘米"), "bb");

    auto *orientFrame = new QGroupBox(QStringLiteral("打印方向"), this);
    orientFrame->setGeometry(10, 196, 200, 122);
    const QString orientCaptions[3] = {QStringLiteral("纵向"), QStringLiteral("横向"), QStringLiteral("自动")};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(orientCaptions[i], orientFrame);
        r->setObjectName(QStringLiteral("RadioButton1_%1").arg(i));
        r->setGeometry(12, 22 + i * 30, 70, 24);
        // clicked fires for the user's clicks but not for setChecked, so Form_Load has to call
        // RadioButton1_Click itself to match the picture.
        connect(r, &QRadioButton::clicked, this, [this, i] { RadioButton1_Click(i); });
        RadioButton1 << r;
    }
    for (int i = 0; i < 2; ++i) {
        auto *img = new QLabel(orientFrame);
        img->setObjectName(QStringLiteral("Image1_%1").arg(i));
        // The pictures are numbered the other way round from the radio buttons: Image1[0] is the
        // landscape page and Image1[1] the upright one, while RadioButton1[0] is 纵向.
        img->setPixmap(pagePicture(i == 0));
        img->setGeometry(110, 36, 48, 48);
        Image1 << img;
    }
    Image1[0]->hide();

    auto *paperFrame = new QGroupBox(QStringLiteral("纸张"), this);
    paperFrame->setGeometry(220, 196, 200, 122);
    const QString paperCaptions[2] = {QStringLiteral("宽度："), QStringLiteral("高度：")};
    for (int i = 0; i < 2; ++i) {
        auto *l = new QLabel(paperCaptions[i], paperFrame);
        l->setGeometry(12, 22 + i * 28, 48, 22);
        // Relies on kHeight following kWidth directly in the enum.
        Text1[kWidth + i]->setParent(paperFrame);
        Text1[kWidth + i]->setGeometry(60, 22 + i * 28, 80, 22);
        auto *unit = new QLabel(QStringLiteral("厘米"), paperFrame);
        unit->setGeometry(146, 22 + i * 28, 36, 22);
    }
    Command3 = new QPushButton(QStringLiteral("纸张高度(连续进纸时设置)"), paperFrame);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(12, 82, 176, 26);
    Command3->setFlat(true);

    const QString buttons[2] = {QStringLiteral("确定"), QStringLiteral("取消")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(buttons[i], this);
        b->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        b->setGeometry(240 + i * 92, 330, 84, 28);
        connect(b, &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        PushButton << b;
    }
    PushButton[0]->setDefault(true);
}

QString PublicPrinterSet::numberText(double v) {
    if (v == 0)
        return QStringLiteral("0"); // no "-0"
    return QString::number(v, 'g', 15);
}

QString mdl_Printer2::get_MoRenDaYinJi() { return platform::report::defaultPrinter(); }

QString PublicPrinterSet::get_MoRenDaYinJi() { return mdl_Printer2::get_MoRenDaYinJi(); }

// Runs the dialog modally over aa. DaYinTag is true on return only if the user confirmed and the
// settings were kept; by then the report, if there is one, already carries them, and the caller
// only has to print.
void PublicPrinterSet::jk(QWidget *aa, platform::report::Report *&rpt, bool &DaYinTag, const QString &MoBanMC) {
    DaYinTag = false;
    PublicPrinterSet dialog(aa);
    dialog.setUp(rpt, MoBanMC);
    platform::showModal(&dialog);
    DaYinTag = dialog.outcome();
}

// The report and the section must be set before Form_Load, which reads both. rpt may be null: the
// paper size then falls back to fixed values and confirming stores nothing.
void PublicPrinterSet::setUp(platform::report::Report *rpt, const QString &MoBanMC) {
    m_outcome = false;
    m_report = rpt;
    m_section = MoBanMC;
    Form_Load();
}

void PublicPrinterSet::Form_Load() {
    Combo1->clear();
    // Without any printer installed the user can still get the waybill, as a file.
    Combo1->addItems(platform::report::printerChoices());
    Combo1->setCurrentIndex(0);
    // Also removes the red colour that a rejected entry left on a box.
    for (QLineEdit *box : Text1) {
        box->clear();
        box->setStyleSheet(QString());
    }
    // The number of copies starts at 1 each time; it is neither read from the settings file nor
    // written to it.
    Text1[kCopies]->setText(QStringLiteral("1"));
    Label3->setText(QStringLiteral("准备就绪"));

    QString v;
    if (!mod_ini::read_printerset_ini(m_section, QStringLiteral("打印机名称"), v))
        v = get_MoRenDaYinJi();
    // A printer that is no longer installed leaves the first one selected.
    const int found = Combo1->findText(v);
    if (found >= 0)
        Combo1->setCurrentIndex(found);

    // A stored text goes into the box as it stands. Whether it is a number is checked only when
    // the user confirms.
    Text1[kRight]->setText(mod_ini::read_printerset_ini(m_section, QStringLiteral("右偏移"), v) ? v
                                                                                                 : QStringLiteral("0"));
    Text1[kDown]->setText(mod_ini::read_printerset_ini(m_section, QStringLiteral("下偏移"), v) ? v
                                                                                                : QStringLiteral("0"));

    // A missing or unknown code selects 纵向.
    mod_ini::read_printerset_ini(m_section, QStringLiteral("打印方向"), v);
    // The stored codes are not the button indexes: "0" is button 2 (自动), "2" is button 1 (横向), and
    // the rest give button 0 (纵向). orientationCode does the reverse, so both must change together.
    const int radio = v == QStringLiteral("0") ? 2 : v == QStringLiteral("2") ? 1 : 0;
    RadioButton1[radio]->setChecked(true);
    if (radio != 2)
        RadioButton1_Click(radio);

    // A stored size wins over the report's own paper size, and that wins over 21.0 by 29.7 cm,
    // which is A4 and serves only when there is no report.
    const double layoutWidth = m_report ? m_report->printer().paperWidth.toCm() : 21.0;
    const double layoutHeight = m_report ? m_report->printer().paperLength.toCm() : 29.7;
    Text1[kWidth]->setText(mod_ini::read_printerset_ini(m_section, QStringLiteral("纸张宽度"), v) ? v
                                                                                                   : numberText(layoutWidth));
    Text1[kHeight]->setText(mod_ini::read_printerset_ini(m_section, QStringLiteral("纸张高度"), v)
                                ? v
                                : numberText(layoutHeight));

    // The snapshot must come last, after every control has its opening value, since
    // PushButton_Click compares against it. It holds what is shown, not what is stored: if the
    // stored printer is missing and the first one was selected instead, confirming without a
    // change leaves the stored name alone.
    m_openPrinter = Combo1->currentText();
    m_openRight = Text1[kRight]->text();
    m_openDown = Text1[kDown]->text();
    m_openOrientation = orientationCode();
    m_openWidth = Text1[kWidth]->text();
    m_openHeight = Text1[kHeight]->text();
}

// The code for the settings file, the reverse of the choice made in Form_Load; with neither 横向 nor
// 自动 checked it is "1", for 纵向.
QString PublicPrinterSet::orientationCode() const {
    if (RadioButton1[1]->isChecked())
        return QStringLiteral("2");
    if (RadioButton1[2]->isChecked())
        return QStringLiteral("0");
    return QStringLiteral("1");
}

// Shows the picture that fits the chosen direction. Index 2 (自动) matches neither branch, so the
// picture shown before stays.
void PublicPrinterSet::RadioButton1_Click(int index) {
    if (index == 0) {
        Image1[1]->show();
        Image1[0]->hide();
    } else if (index == 1) {
        Image1[0]->show();
        Image1[1]->hide();
    }
}

// Moves an offset by the step named in the menu entry: z and y act on the right offset, the other
// letters on the down offset, and z and s subtract. With "1.2" in the box, "z3" gives 1.2 - 0.3,
// shown as "0.9". An offset may go below zero.
void PublicPrinterSet::nudge(const QString &item) {
    if (item.size() != 2)
        return;
    const QChar dir = item[0];
    // toInt gives 0 for a character that is not a digit, so the range check below rejects it too.
    const int step = item.mid(1).toInt();
    if (step < 1 || step > 5)
        return;
    QLineEdit *box = (dir == QLatin1Char('z') || dir == QLatin1Char('y')) ? Text1[kRight] : Text1[kDown];
    const double delta = (dir == QLatin1Char('z') || dir == QLatin1Char('s') ? -step : step) / 10.0;
    double v;
    if (!toNumber(box->text(), &v))
        return; // nothing to move from
    box->setText(numberText(v + delta));
}

bool PublicPrinterSet::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == Label9 || watched == Label10)) {
        auto *label = static_cast<QLabel *>(watched);
        QMenu *menu = watched == Label9 ? ypy : xpy;
        // The menu opens at the label's top right corner. popup() returns at once; the choice
        // arrives later through the action's triggered signal.
        menu->popup(label->mapToGlobal(QPoint(label->width(), 0)));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Index 0 confirms, any other index cancels. All checks, and the question for a PDF file, come
// before the report is touched, so a rejected entry returns to the open dialog with the report's
// settings unchanged.
void PublicPrinterSet::PushButton_Click(int index) {
    if (index != 0) {
        m_outcome = false;
        reject();
        return;
    }
    // Filled in the order of Text1, so the enum indexes apply here as well. The first box that is
    // not a number stops the loop.
    double values[5];
    for (int i = 0; i < 5; ++i) {
        if (!toNumber(Text1[i]->text(), &values[i])) {
            platform::msgbox(QStringLiteral("输入框只能输入数字"), MsgIcon::Exclamation, MsgButtons::Ok,
                             QStringLiteral("错误提示"));
            Text1[i]->setStyleSheet(QStringLiteral("color: #ff0000;"));
            Text1[i]->setFocus();
            return;
        }
    }
    // Halves go to the even neighbour (2.5 → 2, 3.5 → 4).
    const double copies = std::nearbyint(values[kCopies]);
    // Checked after rounding, so 0.5 becomes 0 and is refused, while 0.6 becomes 1 and passes. The
    // check is made on the double, so the later conversion to int cannot overflow.
    if (copies < 1 || copies > 32767) {
        platform::msgbox(QStringLiteral("份数只能是1到32767之间的数字"), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        Text1[kCopies]->setStyleSheet(QStringLiteral("color: #ff0000;"));
        Text1[kCopies]->setFocus();
        return;
    }
    if (Combo1->currentText().isEmpty()) {
        platform::msgbox(QStringLiteral("没有安装打印机，无法打印"), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return;
    }
    // Stays empty for a real printer, and is assigned to the settings below even then, so a file
    // name from an earlier PDF job does not linger in the report.
    QString pdfFile;
    if (Combo1->currentText() == platform::report::kPdfTarget) {
        pdfFile = platform::report::askPdfFile(m_section);
        if (pdfFile.isEmpty())
            return; // no file: back to the dialog
    }
    hide();

    if (m_report) {
        platform::report::PrinterSettings &s = m_report->printer();
        s.printerName = Combo1->currentText();
        s.pdfFile = pdfFile;
        s.pdfBatch.reset();
        s.copies = int(copies);
        s.offsetX = Length::cm(values[kRight]);
        s.offsetY = Length::cm(values[kDown]);
        // With 自动 checked neither branch runs, and the report keeps the orientation it already
        // had.
        if (RadioButton1[0]->isChecked())
            s.orientation = Orientation::Portrait;
        else if (RadioButton1[1]->isChecked())
            s.orientation = Orientation::Landscape;
        // The paper is always the user-defined size of the two boxes.
        s.paperWidth = Length::cm(values[kWidth]);
        s.paperLength = Length::cm(values[kHeight]);

        // Only what differs from the opening values is written back.
        auto differs = [](double now, const QString &opening) {
            double was;
            return !toNumber(opening, &was) || now != was;
        };
        bool written = true;
        auto keep = [&](const QString &key, const QString &value) {
            // The write stands before the && so that it is still tried after an earlier one
            // failed; written ends up true only if every write succeeded.
            written = mod_ini::write_printerset_ini(m_section, key, value) && written;
        };
        if (s.printerName != m_openPrinter)
            keep(QStringLiteral("打印机名称"), s.printerName);
        // The value is read back from the settings rather than from the box, so the file gets what
        // the report will print with.
        if (differs(s.offsetX.toCm(), m_openRight))
            keep(QStringLiteral("右偏移"), numberText(s.offsetX.toCm()));
        if (differs(s.offsetY.toCm(), m_openDown))
            keep(QStringLiteral("下偏移"), numberText(s.offsetY.toCm()));
        if (orientationCode() != m_openOrientation)
            keep(QStringLiteral("打印方向"), orientationCode());
        if (differs(s.paperWidth.toCm(), m_openWidth))
            keep(QStringLiteral("纸张宽度"), numberText(s.paperWidth.toCm()));
        if (differs(s.paperLength.toCm(), m_openHeight))
            keep(QStringLiteral("纸张高度"), numberText(s.paperLength.toCm()));
        if (!written) {
            // Said, and the dialog stays: printing on settings that will be
            // gone next time would surprise the user.
            mod_ini::showNotWritten(QStringLiteral("printerset.ini"));
            show();
            return;
        }
    }
    // Reached without a report as well: the user's consent is then the only result. jk reads it
    // once the dialog has closed.
    m_outcome = true;
    accept();
}
