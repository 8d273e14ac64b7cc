-- Sender and recipient address books: the same columns in the same order
-- (the CSV backup writes them in this order). 编号 is largest + 1 on insert.
create table if not exists DT_收件人 (
  编号 INTEGER PRIMARY KEY,
  姓名 TEXT,
  拼音码 TEXT,
  手机 TEXT,
  电话 TEXT,
  邮编 TEXT,
  公司名称 TEXT,
  省份 TEXT,
  城市 TEXT,
  区县 TEXT,
  详细地址 TEXT,
  备注 TEXT,
  自定义1 TEXT
);
create table if not exists DT_发件人 (
  编号 INTEGER PRIMARY KEY,
  姓名 TEXT,
  拼音码 TEXT,
  手机 TEXT,
  电话 TEXT,
  邮编 TEXT,
  公司名称 TEXT,
  省份 TEXT,
  城市 TEXT,
  区县 TEXT,
  详细地址 TEXT,
  备注 TEXT,
  自定义1 TEXT
);
