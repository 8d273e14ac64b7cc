// The template picture size window: steps and 确定 store and apply at once.
#include "templates/imagechicunset.h"

#include "core/mainmodule.h"
#include "tests/common/testenv.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

platform::Database &db() { return MainModule::db(); }

// The dialog never sees a real picture here. It gets two functions, one that reads the size and
// one that applies it, and the fixture backs them with `picture` and a count of the calls.
class PictureSize : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The row leaves width and height NULL, which is the never-set state. The quote in the
        // template name checks that the dialog finds and updates the row with such a name.
        db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1) values(90,?,'测试')"), {kName});
        picture = QSizeF(13530, 6645);
        control = {[this] { return picture; }, [this](const QSizeF &s) {
                       picture = s;
                       ++resizes;
                   }};
    }
    void setStored(const QVariant &width, const QVariant &height) {
        db().exec(QStringLiteral("update KD_快递单模板 set 图片宽度=?, 图片高度=? where 序号=90"), {width, height});
    }
    // The stored value with its storage class, e.g. "9300 real".
    QString stored(const QString &column) {
        // Both %1 places take the same column name. typeof shows the storage class, so a size
        // stored as text would fail the comparison even if its digits were right.
        auto rs = db().query(QStringLiteral("select %1 as v, typeof(%1) as t from KD_快递单模板 where 序号=90").arg(column));
        return imageChiCunSet::numberText(rs.value(0, QStringLiteral("v")).toDouble()) + QLatin1Char(' ') +
               rs.text(0, QStringLiteral("t"));
    }
    const QString kName = QStringLiteral("O'Neil快递");
    QSizeF picture;
    // Counts each applied size, including one equal to the current size, which `picture` alone
    // could not reveal.
    int resizes = 0;
    imageChiCunSet::PictureControl control;
};

// With nothing stored the boxes take the picture's own 13530 by 6645. Confirming writes these
// values unchanged and applies them once.
TEST_F(PictureSize, ANeverSetSizeShowsThePicturesOwnAndConfirmStoresExactlyThat) {
    imageChiCunSet d;
    d.prepare(control, kName);
    EXPECT_EQ(d.Text1[0]->text(), QStringLiteral("13530"));
    EXPECT_EQ(d.Text1[1]->text(), QStringLiteral("6645"));
    d.Command1_Click(0);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("图片宽度")), QStringLiteral("13530 real"));
    EXPECT_EQ(stored(QStringLiteral("图片高度")), QStringLiteral("6645 real"));
    EXPECT_EQ(picture, QSizeF(13530, 6645));
    EXPECT_EQ(resizes, 1);
}

// Button 1 adds 100 to the width and 2 takes 100 off; 3 and 4 do the same for the height. Three
// clicks give 9300; then two height steps down and one width step down leave 9200 by 4800.
TEST_F(PictureSize, EachStepIsStoredAndAppliedAtOnce) {
    setStored(9000, 5000);
    imageChiCunSet d;
    d.prepare(control, kName);
    ASSERT_EQ(d.Text1[0]->text(), QStringLiteral("9000"));
    for (int n = 1; n <= 3; ++n) {
        d.Command1[1]->click();
        const QString expected = QString::number(9000 + 100 * n);
        EXPECT_EQ(d.Text1[0]->text(), expected);
        EXPECT_EQ(stored(QStringLiteral("图片宽度")), expected + QStringLiteral(" real"));
        EXPECT_EQ(picture, QSizeF(9000 + 100 * n, 5000));
    }
    d.Command1_Click(4);
    d.Command1_Click(4);
    d.Command1_Click(2);
    EXPECT_EQ(d.Text1[0]->text(), QStringLiteral("9200"));
    EXPECT_EQ(d.Text1[1]->text(), QStringLiteral("4800"));
    EXPECT_EQ(stored(QStringLiteral("图片高度")), QStringLiteral("4800 real"));
    EXPECT_EQ(picture, QSizeF(9200, 4800));
    d.Command1_Click(3);
    EXPECT_EQ(picture, QSizeF(9200, 4900));
    EXPECT_NE(d.result(), QDialog::Accepted); // the steps leave the window open
}

// A step stores both boxes, not only the one it changes: the width goes from 9000 to 9100 and the
// typed height is trimmed and stored as 4321.5.
TEST_F(PictureSize, ATypedHeightGoesWithTheNextWidthStep) {
    setStored(9000, 5000);
    imageChiCunSet d;
    d.prepare(control, kName);
    d.Text1[1]->setText(QStringLiteral(" 4321.5 "));
    EXPECT_EQ(resizes, 0); // typing alone stores and applies nothing
    d.Command1_Click(1);
    EXPECT_EQ(stored(QStringLiteral("图片宽度")), QStringLiteral("9100 real"));
    EXPECT_EQ(stored(QStringLiteral("图片高度")), QStringLiteral("4321.5 real"));
    EXPECT_EQ(picture, QSizeF(9100, 4321.5));
}

TEST_F(PictureSize, NoNumberOrNoSizeLeftStoresAndAppliesNothing) {
    setStored(9000, 150);
    imageChiCunSet d;
    d.prepare(control, kName);
    // A step that would leave no picture is not made.
    d.Command1_Click(4);
    // The height goes 150, 50. A third step would give -50, so it is dropped silently: the text,
    // the row and the resize count stay as they are.
    d.Command1_Click(4);
    EXPECT_EQ(d.Text1[1]->text(), QStringLiteral("50"));
    EXPECT_EQ(stored(QStringLiteral("图片高度")), QStringLiteral("50 real"));
    const int before = resizes;
    d.Command1_Click(4);
    EXPECT_EQ(d.Text1[1]->text(), QStringLiteral("50"));
    EXPECT_EQ(resizes, before);
    EXPECT_TRUE(boxes->calls.empty());

    // "1e400" is too large for a double and counts as no number.
    for (const char *text : {"abc", "", "0", "-5", "1e400"}) {
        SCOPED_TRACE(text);
        boxes->calls.clear();
        d.Text1[0]->setText(QString::fromUtf8(text));
        d.Command1_Click(3);
        // The height step and the confirm are both refused because of the width box, even though
        // the height is valid. That gives two message boxes for each text.
        d.Command1_Click(0);
        EXPECT_EQ(stored(QStringLiteral("图片宽度")), QStringLiteral("9000 real"));
        EXPECT_EQ(stored(QStringLiteral("图片高度")), QStringLiteral("50 real"));
        EXPECT_EQ(resizes, before);
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(boxes->texts(), QStringList(2, QStringLiteral("宽度和高度必须是大于0的数字")));
    }
}

// An unknown template falls back to the picture's own size, and the step still applies 13530 +
// 100. The last check shows that the other template's row was not written instead.
TEST_F(PictureSize, WithoutATemplateRowThePictureIsStillResized) {
    imageChiCunSet d;
    d.prepare(control, QStringLiteral("没有的模板"));
    EXPECT_EQ(d.Text1[0]->text(), QStringLiteral("13530"));
    d.Command1_Click(1);
    EXPECT_EQ(picture, QSizeF(13630, 6645));
    EXPECT_TRUE(db().scalar(QStringLiteral("select 图片宽度 from KD_快递单模板 where 序号=90")).isNull());
}

TEST_F(PictureSize, OpensModalOverItsCaller) {
    setStored(9000, 5000);
    QWidget owner;
    QWidget *seenOwner = nullptr;
    QString seenWidth;
    // The answerer runs in place of the modal loop, so the owner and the boxes have to be read
    // here, while the dialog counts as open.
    platform::setModalAnswerer([&](QWidget *w) {
        seenOwner = w->parentWidget();
        seenWidth = static_cast<imageChiCunSet *>(w)->Text1[0]->text();
        return 0;
    });
    imageChiCunSet d;
    d.jk(&owner, control, kName);
    // The answerer holds references to local variables of this test, so it is removed before they
    // go out of scope.
    platform::setModalAnswerer({});
    EXPECT_EQ(seenOwner, &owner);
    EXPECT_EQ(seenWidth, QStringLiteral("9000"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("图片尺寸设置"));
}

} // namespace
