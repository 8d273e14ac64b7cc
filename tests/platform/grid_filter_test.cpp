// A grid bound to listed records of a shared record set.
#include "platform/grid/grid.h"

#include <gtest/gtest.h>

using platform::Grid;
using platform::RecordSet;

namespace {

std::shared_ptr<const RecordSet> people() {
    auto rs = std::make_shared<RecordSet>();
    rs->columns = {QStringLiteral("编号"), QStringLiteral("姓名")};
    for (int i = 1; i <= 5; ++i)
        rs->rows.push_back({i, QStringLiteral("人%1").arg(i)});
    return rs;
}

TEST(GridFilter, ShowsOnlyTheListedRecordsInTheirOrder) {
    Grid g;
    const auto rs = people();
    g.setDataSource(rs, std::make_shared<const std::vector<int>>(std::vector<int>{1, 3, 4}));
    EXPECT_EQ(g.dataRowCnt(), 3);
    EXPECT_EQ(g.maxRows(), 3);
    EXPECT_EQ(g.dataSource(), rs);
    const char *names[] = {"人2", "人4", "人5"};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(g.text(2, row), QString::fromUtf8(names[row - 1]));
        EXPECT_EQ(g.fieldText(row, QStringLiteral("姓名")), QString::fromUtf8(names[row - 1]));
    }
    EXPECT_EQ(g.recordOfRow(1), 1);
    EXPECT_EQ(g.recordOfRow(3), 4);
    EXPECT_EQ(g.recordOfRow(4), -1);
    EXPECT_EQ(g.recordOfRow(0), -1);
    EXPECT_TRUE(g.text(2, 4).isEmpty());

    // An empty list shows no rows; a list that names a record beyond the set
    // never reads past it.
    g.setDataSource(rs, std::make_shared<const std::vector<int>>());
    EXPECT_EQ(g.dataRowCnt(), 0);
    g.setDataSource(rs, std::make_shared<const std::vector<int>>(std::vector<int>{0, 9}));
    EXPECT_EQ(g.recordOfRow(2), -1);
    EXPECT_TRUE(g.text(2, 2).isEmpty());
    EXPECT_EQ(g.text(2, 1), QStringLiteral("人1"));

    // Without a list every record shows, as before.
    g.setDataSource(rs, nullptr);
    EXPECT_EQ(g.dataRowCnt(), 5);
    EXPECT_EQ(g.recordOfRow(5), 4);
}

} // namespace
