// Draws the blank waybill form of the sample template and writes the shipped
// rows that install it (data/rows/03_waybill_sample.sql): the template row with
// the picture, and the 62 screen-layout rows that put the entry boxes on it.
// Next to it, 03_waybill_sample_layout.sql gives the template its report
// layout: each field printed where its box sits on the form, on 23 x 12.7 cm
// paper; 04_waybill_sample_paper_shape.sql, 05_waybill_sample_label_room.sql
// and 06_waybill_sample_mark_fit.sql bring the samples that earlier versions
// shipped up to this one. The form is our own generic drawing; the boxes, the printed captions
// and the printed fields come from the one table below, so they always line up.
//
// Build and run (from the repository root, once a build folder exists):
//   g++ -std=c++20 -fPIC scripts/sample_template/make_sample_template.cpp -o /tmp/mksample \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/mksample data/rows/03_waybill_sample.sql
#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <vector>

namespace {

const QString kTemplate = QStringLiteral("通用快递单(样例)");
const QString kCompany = QStringLiteral("通用");
// The picture's place on the waybill window, in pixels (15 twips each). The
// picture has the paper's shape: 869 x 480 pixels show as 23 x 12.7 cm.
constexpr int kPicLeft = 15, kPicTop = 68, kPicW = 869, kPicH = 480;
constexpr int kPicTwipsW = 13039, kPicTwipsH = 7200; // 23 x 12.7 cm
const QColor kInk(0x1d, 0x4f, 0x91);
const QColor kBand(0xe4, 0xec, 0xf7);

struct Box {
    QString tag;     // field tag
    QString caption; // printed before the box, "" for none
    QRect r;         // box rectangle inside the picture, pixels
    int printHeight = 0; // height of the printed field when it is taller than the box
    int wasWidth = 0;    // width in the sample of the paper's shape, when it was another
};

struct Tick {
    int index;       // CheckBox2(index)
    QString caption; // printed right of the square
    QPoint at;       // square's top-left inside the picture
};

std::vector<Box> boxes() {
    std::vector<Box> b;
    // Sender (left) and recipient (right) blocks, the same shape side by side.
    for (int side = 0; side < 2; ++side) {
        const QString who = side == 0 ? QStringLiteral("寄件人") : QStringLiteral("收件人");
        const int x = side == 0 ? 40 : 468;
        // The ▼ button follows at the name's right and keeps clear of "手机：".
        b.push_back({who + "姓名", "姓名", QRect(x + 46, 58, 116, 24), 0, 130});
        b.push_back({who + "手机", "手机", QRect(x + 236, 58, 144, 24)});
        b.push_back({who + "电话", "电话", QRect(x + 46, 92, 144, 24)});
        b.push_back({who + "邮编", "邮编", QRect(x + 236, 92, 144, 24)});
        b.push_back({who + "公司名称", "单位名称", QRect(x + 70, 126, 310, 24)});
        // Each region box ends short of the next one's caption.
        b.push_back({who + "省份", "省", QRect(x + 30, 160, 70, 24), 0, 80});
        b.push_back({who + "城市", "市", QRect(x + 134, 160, 80, 24), 0, 86});
        b.push_back({who + "区县", "区/县", QRect(x + 270, 160, 110, 24)});
        // The address has two rows of the form: a long one prints wrapped.
        b.push_back({who + "地址", "详细地址", QRect(x + 70, 194, 310, 24), 58});
        b.push_back({who + "备注", "备注", QRect(x + 46, 262, 334, 24)});
    }
    b.push_back({"快递单号", "运单号", QRect(660, 16, 196, 24)});
    b.push_back({"大头笔", "目的地（大头笔）", QRect(150, 299, 300, 28)});
    b.push_back({"内容", "内容品名", QRect(82, 350, 200, 24)});
    b.push_back({"数量", "数量", QRect(334, 350, 90, 24)});
    b.push_back({"代收金额", "代收金额", QRect(82, 384, 110, 24)});
    b.push_back({"代收金额大写1", "大写", QRect(250, 384, 174, 24)});
    b.push_back({"卡号", "月结卡号", QRect(82, 418, 200, 24)});
    return b;
}

std::vector<Tick> ticks() {
    return {{0, "标准快递", QPoint(523, 354)}, {1, "次日达", QPoint(623, 354)},  {2, "经济快递", QPoint(713, 354)},
            {3, "保价", QPoint(523, 382)},     {4, "代收货款", QPoint(623, 382)}, {5, "签回单", QPoint(713, 382)},
            {6, "寄付", QPoint(523, 410)},     {7, "到付", QPoint(623, 410)},     {8, "月结", QPoint(713, 410)}};
}

const QStringList &fieldTags() {
    static QStringList t = [] {
        QStringList l{"寄件人编码", "寄件人公司名称", "寄件人姓名", "寄件人手机", "寄件人电话", "寄件人邮编",
                      "寄件人省份", "寄件人城市", "寄件人区县", "寄件人地址", "寄件人备注", "收件人编码",
                      "收件人公司名称", "收件人姓名", "收件人手机", "收件人电话", "收件人邮编", "收件人省份",
                      "收件人城市", "收件人区县", "收件人地址", "收件人备注", "收件人类型", "内容"};
        for (int n = 1; n <= 16; ++n)
            l << QStringLiteral("自定义%1").arg(n);
        l << "代收金额" << "代收金额大写1" << "代收金额大写2" << "数量" << "卡号" << "大头笔" << "快递单号";
        return l;
    }();
    return t;
}

QImage drawForm() {
    QImage img(kPicW, kPicH, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont small(QStringLiteral("WenQuanYi Zen Hei"));
    small.setPixelSize(13);
    QFont big = small;
    big.setPixelSize(24);
    big.setBold(true);
    QFont tab = small;
    tab.setPixelSize(16);
    tab.setBold(true);

    p.setPen(QPen(kInk, 2));
    p.drawRect(QRect(6, 6, kPicW - 12, kPicH - 12));
    // Header band.
    p.fillRect(QRect(7, 7, kPicW - 14, 40), kBand);
    p.drawLine(7, 48, kPicW - 7, 48);
    p.setFont(big);
    p.drawText(QRect(20, 8, 300, 38), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("快 递 运 单"));
    p.setFont(small);
    p.drawText(QRect(180, 8, 200, 38), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("EXPRESS WAYBILL"));
    p.drawText(QRect(360, 8, 260, 38), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("服务热线：________________"));

    // Sender and recipient blocks with their side tabs.
    p.setPen(QPen(kInk, 1));
    p.drawLine(434, 48, 434, 287);
    p.drawLine(7, 287, kPicW - 7, 287);
    p.drawLine(7, 339, kPicW - 7, 339);
    for (int side = 0; side < 2; ++side) {
        const int x = side == 0 ? 7 : 435;
        p.fillRect(QRect(x, 49, 26, 238), kBand);
        p.drawLine(x + 26, 49, x + 26, 287);
        p.setFont(tab);
        const QString who = side == 0 ? QStringLiteral("寄件人") : QStringLiteral("收件人");
        for (int k = 0; k < who.size(); ++k)
            p.drawText(QRect(x, 126 + k * 28, 26, 26), Qt::AlignCenter, who.mid(k, 1));
        // Seven rows of 34 pixels; the address takes rows 5 and 6.
        for (int row : {1, 2, 3, 4, 6})
            p.drawLine(x + 26, 49 + row * 34 + 3, x + 427, 49 + row * 34 + 3);
    }
    // Lower part: goods and amounts at the left, services at the right.
    p.drawLine(434, 339, 434, kPicH - 7);
    p.setFont(small);
    p.drawText(QRect(443, 352, 76, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("服务类型"));
    p.drawText(QRect(443, 380, 76, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("增值服务"));
    p.drawText(QRect(443, 408, 76, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("付款方式"));
    p.drawText(QRect(443, 440, 410, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("寄件人签名：____________   收件日期：____年__月__日"));

    // Printed captions and the writing lines under every box.
    p.setFont(small);
    for (const Box &b : boxes()) {
        const QFontMetrics fm(p.font());
        const int w = fm.horizontalAdvance(b.caption + QStringLiteral("："));
        p.drawText(QRect(b.r.left() - w - 2, b.r.top(), w, b.r.height()), Qt::AlignRight | Qt::AlignVCenter,
                   b.caption + QStringLiteral("："));
        p.drawLine(b.r.left(), b.r.bottom(), b.r.right(), b.r.bottom());
        if (b.printHeight > 0) // the wrapped address's second line
            p.drawLine(b.r.left(), b.r.top() + b.printHeight, b.r.right(), b.r.top() + b.printHeight);
    }
    for (const Tick &t : ticks()) {
        p.drawRect(QRect(t.at, QSize(13, 13)));
        p.drawText(QRect(t.at.x() + 18, t.at.y() - 2, 80, 18), Qt::AlignLeft | Qt::AlignVCenter, t.caption);
    }
    p.end();
    // Few colours: a small palette picture.
    return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

QString twips(int px) { return QString::number(px * 15); }

QString sqlText(const QString &s) {
    QString t = s;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// twipsSize: the size in twips when it is not the pixels' (the picture's paper size).
QString layoutRow(const QString &control, const QString &tag, const QRect &px, bool shown, QSize twipsSize = {}) {
    if (twipsSize.isEmpty())
        twipsSize = px.size() * 15;
    const QString key = QStringLiteral("KD_界面设置/%1/%2").arg(kTemplate, control);
    return QStringLiteral("-- row: %1\n"
                          "insert into KD_界面设置 (编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示)\n"
                          "select n,%2,'KuaiDiDan',%3,%4,%5,%6,%7,%8,%9 from (select ifnull(max(编号),0)+1 as n from KD_界面设置)\n"
                          "where not exists (select 1 from KD_界面设置 where 模板名称=%2 and 控件名称=%3);\n")
        .arg(key, sqlText(kTemplate), sqlText(control), sqlText(tag), sqlText(QString::number(twipsSize.width())),
             sqlText(QString::number(twipsSize.height())), sqlText(twips(px.left())), sqlText(twips(px.top())),
             sqlText(shown ? "1" : "0"));
}

// ---- the report layout: the picture spread over the paper
constexpr double kPaperW = 23.0, kPaperH = 12.7;

double cmX(int px) { return qRound(px * kPaperW / kPicTwipsW * 15 * 1000) / 1000.0; }
double cmY(int px) { return qRound(px * kPaperH / kPicTwipsH * 15 * 1000) / 1000.0; }

QJsonObject fieldControl(const QString &field, const QRect &r, const QString &family, int size, bool bold,
                         const QString &align, bool wrapped = false) {
    QJsonObject font{{"family", family}, {"size", size}};
    if (bold)
        font.insert("bold", true);
    QJsonObject c{{"type", "field"}, {"name", field}, {"field", field},
                  {"x", cmX(r.left())},  {"y", cmY(r.top())},
                  {"width", cmX(r.width())}, {"height", cmY(r.height())}, {"font", font}};
    if (!align.isEmpty())
        c.insert("align", align);
    if (wrapped) {
        c.insert("wordWrap", true);
        c.insert("valign", "top");
    }
    return c;
}

QByteArray reportLayout() {
    QJsonArray controls;
    for (const Box &b : boxes()) {
        if (b.tag == QStringLiteral("大头笔")) {
            // A long routing mark is set smaller, never cut: the longest marks
            // of the region rows ("内蒙古 阿拉善 内蒙古阿拉善高新技术产业开发")
            // need about 11 pt in this box.
            QJsonObject mark = fieldControl(b.tag, b.r, QStringLiteral("黑体"), 16, true, QStringLiteral("center"));
            mark.insert("shrinkToFit", true);
            controls.append(mark);
        }
        else if (b.printHeight > 0)
            controls.append(fieldControl(b.tag, QRect(b.r.topLeft(), QSize(b.r.width(), b.printHeight)),
                                         QStringLiteral("宋体"), 9, false, {}, true));
        else if (b.tag == QStringLiteral("快递单号"))
            controls.append(fieldControl(b.tag, b.r, QStringLiteral("黑体"), 11, false, {}));
        else
            controls.append(fieldControl(b.tag, b.r, QStringLiteral("宋体"), 10, false, {}));
    }
    // A tick prints its "√" in its square.
    for (const Tick &t : ticks())
        controls.append(fieldControl(QStringLiteral("勾选%1").arg(t.index + 1), QRect(t.at, QSize(13, 13)),
                                     QStringLiteral("宋体"), 9, false, QStringLiteral("center")));
    // One control a line, so the shipped file reads like a table.
    QByteArray out = R"({"format": "molu-report", "version": 1, "title": ")" + kTemplate.toUtf8() +
                     R"(",
 "page": {"width": 23, "height": 12.7, "orientation": "portrait"},
 "detail": {"height": 12.7, "controls": [
)";
    for (int i = 0; i < controls.size(); ++i)
        out += "  " + QJsonDocument(controls[i].toObject()).toJson(QJsonDocument::Compact) +
               (i + 1 < controls.size() ? ",\n" : "\n");
    out += "]}}\n";
    return out;
}

QString layoutRows() {
    QString json = QString::fromUtf8(reportLayout()).trimmed();
    QString out;
    QTextStream s(&out);
    s << "-- The report layout of the sample template: every field printed where its\n"
         "-- box sits on the form. Only a template without a layout of its own gets it.\n"
         "-- Generated by scripts/sample_template/make_sample_template.cpp.\n";
    s << "-- row: KD_快递单模板/" << kTemplate << "/格式文件\n"
      << "update KD_快递单模板 set 格式文件=cast(" << sqlText(json) << " as blob)\n"
      << "where 模板名称=" << sqlText(kTemplate) << " and (格式文件 is null or length(格式文件)=0);\n";
    s.flush();
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        drawForm().save(&buf, "PNG", 9);
    }
    if (argc > 2)
        drawForm().save(QString::fromLocal8Bit(argv[2]));

    QString out;
    QTextStream s(&out);
    s << "-- The sample template: a generic blank waybill form drawn for this program,\n"
         "-- with the screen layout that puts the entry boxes on it. Marked frequent,\n"
         "-- and default unless the database already has a default template.\n"
         "-- Generated by scripts/sample_template/make_sample_template.cpp.\n";
    s << "-- row: KD_快递单模板/" << kTemplate << "\n"
      << "insert into KD_快递单模板 (序号,模板名称,备用字段1,常用,默认,图片,图片宽度,图片高度)\n"
      << "select n," << sqlText(kTemplate) << "," << sqlText(kCompany) << ",'1',d,X'" << png.toHex() << "',"
      << kPicTwipsW << "," << kPicTwipsH << "\n"
      << "from (select ifnull(max(序号),0)+1 as n,\n"
      << "  case when exists (select 1 from KD_快递单模板 where 默认='1') then '' else '1' end as d from KD_快递单模板)\n"
      << "where not exists (select 1 from KD_快递单模板 where 模板名称=" << sqlText(kTemplate) << ");\n";

    // Elements in the order of the layout save: field boxes, tick boxes, picture.
    QString upgrade;
    QTextStream u(&upgrade);
    u << "-- The sample template in the paper's shape, for databases that got the first\n"
         "-- sample: only where its picture is still that first one (so a user's own\n"
         "-- picture, and the layout made for it, stay), its report layout only where it\n"
         "-- is still the first one. The picture's row comes last: it is the guard.\n"
         "-- Generated by scripts/sample_template/make_sample_template.cpp.\n";
    const QString firstPicture = QStringLiteral("(select 1 from KD_快递单模板 where 模板名称=%1 and 图片=%2)")
                                     .arg(sqlText(kTemplate), QStringLiteral("{{file:rows/03_waybill_sample_old.png}}"));
    auto element = [&](const QString &control, const QString &tag, const QRect &px, bool shown, QSize tw = {}) {
        s << layoutRow(control, tag, px, shown, tw);
        if (tw.isEmpty())
            tw = px.size() * 15;
        u << "-- row: KD_界面设置/" << kTemplate << "/" << control << "/23x12.7\n"
          << "update KD_界面设置 set 附加数据=" << sqlText(tag) << ",宽度=" << sqlText(QString::number(tw.width()))
          << ",高度=" << sqlText(QString::number(tw.height())) << ",左部=" << sqlText(twips(px.left()))
          << ",顶部=" << sqlText(twips(px.top())) << ",显示=" << sqlText(shown ? "1" : "0") << "\n"
          << "where 模板名称=" << sqlText(kTemplate) << " and 控件名称=" << sqlText(control) << " and exists "
          << firstPicture << ";\n";
    };
    const QPoint origin(kPicLeft, kPicTop);
    const QRect marker(14, 37, 120, 20); // hidden boxes wait at the marker place
    for (int i = 0; i < fieldTags().size(); ++i) {
        const QString tag = fieldTags()[i];
        QRect r = marker;
        bool shown = false;
        for (const Box &b : boxes())
            if (b.tag == tag) {
                r = b.r.translated(origin);
                shown = true;
            }
        element(QStringLiteral("Text1(%1)").arg(i), tag, r, shown);
    }
    for (int i = 0; i < 14; ++i) {
        QRect r(14, 37, 14, 15);
        bool shown = false;
        for (const Tick &t : ticks())
            if (t.index == i) {
                r = QRect(t.at + origin - QPoint(1, 1), QSize(14, 15));
                shown = true;
            }
        element(QStringLiteral("CheckBox2(%1)").arg(i), QStringLiteral("勾选%1").arg(i + 1), r, shown);
    }
    element(QStringLiteral("Image1"), QStringLiteral("快递单底片"), QRect(origin, QSize(kPicW, kPicH)), true,
            QSize(kPicTwipsW, kPicTwipsH));
    s.flush();
    u << "-- row: KD_快递单模板/" << kTemplate << "/格式文件/23x12.7\n"
      << "update KD_快递单模板 set 格式文件=cast(" << sqlText(QString::fromUtf8(reportLayout()).trimmed())
      << " as blob)\nwhere 模板名称=" << sqlText(kTemplate)
      << " and 格式文件={{file:rows/03_waybill_sample_old_layout.json}} and exists " << firstPicture << ";\n";
    u << "-- row: KD_快递单模板/" << kTemplate << "/23x12.7\n"
      << "update KD_快递单模板 set 图片=X'" << png.toHex() << "',图片宽度=" << kPicTwipsW << ",图片高度=" << kPicTwipsH
      << "\nwhere 模板名称=" << sqlText(kTemplate) << " and 图片={{file:rows/03_waybill_sample_old.png}};\n";
    u.flush();

    // Room for the printed captions: boxes that covered or touched a caption
    // of the paper-shaped sample are narrowed where the folder still holds
    // that sample and the box is still where it was shipped.
    QString room;
    QTextStream m(&room);
    m << "-- The sample template's boxes clear of the printed captions, for databases\n"
         "-- that got the sample in the paper's shape: a box only where it is still\n"
         "-- as shipped and the picture is still that sample's, the report layout only\n"
         "-- where it is still that sample's. The picture's row comes last: it is the guard.\n"
         "-- Generated by scripts/sample_template/make_sample_template.cpp.\n";
    const QString prevPicture = QStringLiteral("(select 1 from KD_快递单模板 where 模板名称=%1 and 图片=%2)")
                                    .arg(sqlText(kTemplate), QStringLiteral("{{file:rows/05_waybill_sample_label_room_prev.png}}"));
    for (const Box &b : boxes()) {
        if (b.wasWidth == 0)
            continue;
        const QRect r = b.r.translated(origin);
        const QString control = QStringLiteral("Text1(%1)").arg(fieldTags().indexOf(b.tag));
        m << "-- row: KD_界面设置/" << kTemplate << "/" << control << "/labels\n"
          << "update KD_界面设置 set 宽度=" << sqlText(twips(r.width())) << "\nwhere 模板名称=" << sqlText(kTemplate)
          << " and 控件名称=" << sqlText(control) << " and 附加数据=" << sqlText(b.tag)
          << " and 宽度=" << sqlText(twips(b.wasWidth)) << " and 高度=" << sqlText(twips(r.height()))
          << " and 左部=" << sqlText(twips(r.left())) << " and 顶部=" << sqlText(twips(r.top())) << " and exists "
          << prevPicture << ";\n";
    }
    m << "-- row: KD_快递单模板/" << kTemplate << "/格式文件/labels\n"
      << "update KD_快递单模板 set 格式文件=cast(" << sqlText(QString::fromUtf8(reportLayout()).trimmed())
      << " as blob)\nwhere 模板名称=" << sqlText(kTemplate)
      << " and 格式文件={{file:rows/05_waybill_sample_label_room_prev_layout.json}} and exists " << prevPicture << ";\n";
    m << "-- row: KD_快递单模板/" << kTemplate << "/labels\n"
      << "update KD_快递单模板 set 图片=X'" << png.toHex() << "'\nwhere 模板名称=" << sqlText(kTemplate)
      << " and 图片={{file:rows/05_waybill_sample_label_room_prev.png}};\n";
    m.flush();

    // The routing mark set smaller instead of cut, for databases whose sample
    // layout is still the one with room for the captions.
    QString fit;
    QTextStream k(&fit);
    k << "-- The sample template's routing mark set smaller where it is longer than its\n"
         "-- box, for databases that got the sample with room for its captions: only\n"
         "-- where its report layout is still that sample's, so a layout the user\n"
         "-- changed stays.\n"
         "-- Generated by scripts/sample_template/make_sample_template.cpp.\n";
    k << "-- row: KD_快递单模板/" << kTemplate << "/格式文件/markfit\n"
      << "update KD_快递单模板 set 格式文件=cast(" << sqlText(QString::fromUtf8(reportLayout()).trimmed())
      << " as blob)\nwhere 模板名称=" << sqlText(kTemplate)
      << " and 格式文件={{file:rows/06_waybill_sample_mark_fit_prev_layout.json}};\n";
    k.flush();

    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(out.toUtf8());
    const auto beside = [&](const char *name, const QString &text) {
        QFile file(QFileInfo(f).dir().filePath(QString::fromUtf8(name)));
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    if (!beside("03_waybill_sample_layout.sql", layoutRows()) || !beside("04_waybill_sample_paper_shape.sql", upgrade) ||
        !beside("05_waybill_sample_label_room.sql", room) || !beside("06_waybill_sample_mark_fit.sql", fit))
        return 1;
    return 0;
}
