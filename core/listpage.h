#pragma once
// List pages of the maker's servers (template list, print-format list): GBK
// text with no structure but literal markers. A page is valid when it holds
// "格式名称"; its body lies between the first "总开始" and the first "总结束";
// each row ends with "行结束" (text after the last one is no row); a field is
// the text between "[name]" and "[/name]", both first occurrences in the row,
// in any order, empty when the closing tag is missing.
#include <QString>
#include <QStringList>

#include <vector>

namespace core::listpage {

struct Page {
    bool valid = false;             // false: not a list page (a network failure for the caller)
    std::vector<QStringList> rows;  // each row's values in the order of the field names, untrimmed
};

// Reads the decoded page; fieldNames are the names inside the brackets.
Page read(const QString &text, const QStringList &fieldNames);

} // namespace core::listpage
