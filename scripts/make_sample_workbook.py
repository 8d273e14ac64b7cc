#!/usr/bin/env python3
"""Writes the shipped sample workbook of the recipient import,
data/files/导入表格示例(自发货).xls: an Excel 97-2003 workbook whose one sheet
holds the 17 field headings of the import and two invented recipients.
Every value is a text cell, so telephone numbers and postcodes keep all
their digits. Run it again after changing the rows; commit the result."""
import os
import sys

import xlwt

HEADINGS = ["收件人编码", "公司名称", "收件人姓名", "收件人手机", "收件人电话", "收件人邮编",
            "收件人地址", "收件人省份", "收件人城市", "收件人区县", "收件人备注", "寄件内容",
            "数量", "代收金额", "备用字段1", "备用字段2", "快递单号"]
ROWS = [
    ["KH0001", "杭州青禾文具有限公司", "林晓雯", "13857120846", "0571-86021357", "310012",
     "浙江省杭州市西湖区文三路259号2幢501室", "浙江省", "杭州市", "西湖区", "工作日送货",
     "中性笔 10盒", "1", "0", "", "", ""],
    ["KH0002", "", "周建国", "18620935471", "", "510640",
     "广东省广州市天河区五山路371号华南大厦12楼", "广东省", "广州市", "天河区", "",
     "茶叶 礼盒装", "2", "268.00", "", "", ""],
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "files",
                                                                "导入表格示例(自发货).xls")
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    text = xlwt.easyxf(num_format_str="@")
    head = xlwt.easyxf("font: bold on", num_format_str="@")
    for c, h in enumerate(HEADINGS):
        sheet.write(0, c, h, head)
        sheet.col(c).width = 256 * (24 if c == 6 else 14)
    for r, row in enumerate(ROWS, start=1):
        for c, v in enumerate(row):
            sheet.write(r, c, v, text)
    book.save(target)


if __name__ == "__main__":
    main()
