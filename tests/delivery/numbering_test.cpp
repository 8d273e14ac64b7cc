// Proposed note numbers: the rule, the running number where "[NUM]" stands,
// and which stored numbers count.
#include "tests/delivery/notefixture.h"

namespace {

// One row of the table below. `label` becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct NumberCase {
    const char *label;
    // These go into the settings of the same purpose. `start` gives both the lowest running number
    // and its width: "0001" leads to four digits, as in HB270305/0008Z.
    const char *rule, *prefix, *suffix, *link, *start;
    QDate date;
    // Numbers already taken. A gap is not filled: with 001 and 004 stored the proposal is 005, not
    // 002.
    QStringList stored;
    // Fills [CN] in the rule; with "C7" the stored C8-09 belongs to another series and C7-04 leads
    // to C7-05.
    const char *customerCode;
    const char *expected;
};

// A stored number counts when the text around [NUM] matches exactly, case included, and the rest
// is a number. Beyond the width of the start number a leading zero rules it out: 05-0010 is
// ignored, 202703-1000 counts. Tokens are replaced in a fixed order, so a [YYYY] brought in by the
// customer code is still replaced, while an [MM] brought in by the prefix comes too late and stays
// as text.
const NumberCase kCases[] = {
    {"none", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "001", {2027, 3, 5}, {}, "", "202703-001"},
    {"voided_counts", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "001", {2027, 3, 5},
     {"202703-001", "202703-004", "202702-009"}, "", "202703-005"},
    {"next_after_the_largest", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "001", {2027, 3, 5},
     {"202703-001", "202703-002"}, "", "202703-003"},
    {"grows_a_digit", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "001", {2027, 3, 5}, {"202703-099"}, "", "202703-100"},
    {"past_the_width", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "001", {2027, 3, 5}, {"202703-999", "202703-1000"}, "",
     "202703-1001"},
    {"start_number_in_the_date", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "001", {2030, 1, 10}, {"203001-001"}, "",
     "203001-002"},
    {"prefix_day_suffix", "[PRE][YY][MM][DD][LINK][NUM][POST]", "HB", "Z", "/", "0001", {2027, 3, 5},
     {"HB270305/0001Z", "HB270305/0007Z", "HB270304/0012Z", "HB270305/0002Z-1"}, "", "HB270305/0008Z"},
    {"leading_zero_longer_number_ignored", "[MM][LINK][NUM]", "KD", "SS", "-", "001", {2027, 5, 20},
     {"05-001", "05-007", "04-015", "05-0010"}, "", "05-008"},
    {"start_number_wins", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "005", {2027, 3, 5}, {"202703-003"}, "",
     "202703-005"},
    {"above_start_number", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "005", {2027, 3, 5}, {"202703-006"}, "",
     "202703-007"},
    {"number_part_without_digits", "[YYYY][MM][LINK][NUM]", "KD", "SS", "-", "001", {2027, 3, 5}, {"202703-ABC"}, "",
     "202703-001"},
    {"other_case_is_another_series", "[PRE][LINK][NUM]", "KD", "SS", "-", "001", {2027, 3, 5}, {"kd-005"}, "",
     "KD-001"},
    {"per_customer", "[CN][LINK][NUM]", "KD", "SS", "-", "01", {2027, 3, 5}, {"C7-04", "C8-09"}, "C7", "C7-05"},
    {"token_inside_customer_code", "[CN][NUM]", "KD", "SS", "-", "1", {2027, 3, 5}, {}, "[YYYY]-", "2027-1"},
    {"token_inside_prefix_too_late", "[PRE][NUM]", "[MM]", "SS", "-", "1", {2027, 3, 5}, {}, "", "[MM]1"},
    {"lower_case_token_stays", "[yyyy][NUM]", "KD", "SS", "-", "1", {2027, 3, 5}, {}, "", "[yyyy]1"},
    {"no_running_number", "[YYYY][MM]", "KD", "SS", "-", "001", {2027, 3, 5}, {"202703"}, "", "202703"},
    {"empty_start_number", "[PRE][NUM]", "KD", "SS", "-", "", {2027, 3, 5}, {"KD"}, "", "KD"},
};

// GoogleTest finds this by the argument's namespace, so it must stay beside NumberCase. A failing
// case is then reported by its label.
void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.label; }

class Numbering : public NoteTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(Numbering, ProposesTheNextNumberOfItsSeries) {
    const NumberCase &c = GetParam();
    setParam(QStringLiteral("组合规则"), QString::fromUtf8(c.rule));
    setParam(QStringLiteral("前缀"), QString::fromUtf8(c.prefix));
    setParam(QStringLiteral("后缀"), QString::fromUtf8(c.suffix));
    setParam(QStringLiteral("连接符"), QString::fromUtf8(c.link));
    setParam(QStringLiteral("起始编号"), QString::fromUtf8(c.start));
    for (const QString &n : c.stored)
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 单据状态) values (?, '已作废')"), {n});
    // A second clock on top of the fixture's, for the date of the case. It is a local, so it is
    // gone before TearDown resets the fixture's clock.
    core::dates::FixedClock day(QDateTime(c.date, QTime(8, 0)));
    // The box is set without calling Text1_Change, so the call below is the one that makes the
    // proposal.
    note.Text1[20] = QString::fromUtf8(c.customerCode);
    EXPECT_EQ(note.getDanHao2(), QString::fromUtf8(c.expected));
    EXPECT_TRUE(boxes->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Numbering, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.label); });

class NewNote : public NoteTest {};

TEST_F(NewNote, ResetsEveryBoxAndProposesANumber) {
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 单据状态, 签回人) values ('202703-001', '已签回', '甲')"));
    // A signed note with its totals worked out leaves something in boxes, frames and stamp for the
    // reset to clear.
    note.load_data(QStringLiteral("202703-001"));
    note.TongJiJinE();
    // Without an open frame here, finding it closed after new_DanJu would prove nothing.
    ASSERT_TRUE(note.status.frmeqh);
    // Unsaved lines of a run that ended under the number to come are dropped.
    db().exec(QStringLiteral("insert into T_开单_明细_temp (序号, 行号, 送货单号, 产品名称) values (-1, 1, '202703-002', 'X')"));

    note.new_DanJu();
    EXPECT_EQ(note.Text1[0], QStringLiteral("202703-002"));
    EXPECT_EQ(note.loadedNumber(), QString());
    EXPECT_EQ(note.Text1[7], QStringLiteral("2027-03-05 09:30:00"));
    EXPECT_EQ(note.Text1[8], QStringLiteral("系统管理员"));
    EXPECT_EQ(note.Text4, QStringLiteral("2027-03-05"));
    // Box 0 holds the number, 7 the time and 8 the operator, as checked above; the rest must be
    // blank.
    for (size_t i = 1; i < note.Text1.size(); ++i) {
        if (i != 7 && i != 8) {
            EXPECT_EQ(note.Text1[i], QString()) << i;
        }
    }
    EXPECT_EQ(note.Label, (std::array<QString, 3>{}));
    EXPECT_FALSE(note.status.stampVisible);
    EXPECT_FALSE(note.status.frmeqh || note.status.frmesk || note.status.frmezf);
    for (int b = 22; b <= 27; ++b)
        EXPECT_FALSE(note.status.command(b).visible) << b;
    EXPECT_FALSE(note.check_temp_db(QStringLiteral("202703-002")));
}

TEST_F(NewNote, NumberBoxFollowsTheEditableSetting) {
    // Just the exact text "-1" makes the number editable. The setting is changed between calls, so
    // new_DanJu has to read it afresh.
    for (const char *v : {"-1", "0", "", "abc"}) {
        setParam(QStringLiteral("可修改单号"), QString::fromUtf8(v));
        note.new_DanJu();
        EXPECT_EQ(note.numberEditable, std::string(v) == "-1") << v;
    }
}

TEST_F(NewNote, CustomerCodeProposesAgainUnderACustomerRule) {
    setParam(QStringLiteral("组合规则"), QStringLiteral("[CN][LINK][NUM]"));
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号) values ('C7-003')"));
    note.new_DanJu();
    // No customer is picked yet, so [CN] is empty and the number starts with the connector. C7-003
    // is no part of that series.
    EXPECT_EQ(note.Text1[0], QStringLiteral("-001"));
    // A line typed before the customer is picked goes with the new number.
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    note.Text1[20] = QStringLiteral(" C7 ");
    // Assigning the box raises no event by itself; this call stands for the user's change. The
    // blanks around C7 must not reach the number.
    note.Text1_Change(20);
    EXPECT_EQ(note.Text1[0], QStringLiteral("C7-004"));
    // The line is still unsaved, with 序号 -1, and has moved in the buffer from -001 to C7-004.
    EXPECT_EQ(buffer(), QStringList{QStringLiteral("-1/1/螺丝")});
    EXPECT_FALSE(note.check_temp_db(QStringLiteral("-001")));
}

} // namespace
