-- Named parameters of the delivery-note business, values always text.
-- The length limits are enforced so that a too long value (e.g. a long
-- number rule) is refused and the old value kept, instead of being cut.
create table if not exists DT_单据参数 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  参数名称 TEXT COLLATE NOCASE CHECK (length(参数名称) <= 100),
  参数值 TEXT CHECK (length(参数值) <= 50),
  参数说明 TEXT CHECK (length(参数说明) <= 50)
);

-- Captions, visibility and widths of the delivery-note line columns and the
-- spare header fields. 显示 "1" shows an optional column or field; 列宽 "0"
-- keeps the entry window's built-in width.
create table if not exists DT_表字段 (
  序号 INTEGER PRIMARY KEY AUTOINCREMENT,
  表名 TEXT COLLATE NOCASE CHECK (length(表名) <= 50),
  字段名 TEXT COLLATE NOCASE CHECK (length(字段名) <= 50),
  显示名 TEXT CHECK (length(显示名) <= 50),
  显示 TEXT CHECK (length(显示) <= 50),
  列宽 TEXT CHECK (length(列宽) <= 50)
);

-- Customers. Nothing checks names or codes for duplicates; a column no writer
-- fills stays NULL.
create table if not exists DT_客户档案 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  客户编码 TEXT COLLATE NOCASE CHECK (length(客户编码) <= 50),
  客户名称 TEXT COLLATE NOCASE,
  简称 TEXT,
  地址 TEXT,
  联系人 TEXT,
  联系电话 TEXT,
  送货车号 TEXT,
  业务员 TEXT,
  付款方式 TEXT,
  传真 TEXT,
  email TEXT,
  手机 TEXT,
  备注 TEXT,
  拼音码 TEXT,
  客户类型 TEXT
);

-- Products; 状态 is "有效" or "无效". Prices are numbers.
create table if not exists DT_产品档案 (
  序号 INTEGER PRIMARY KEY AUTOINCREMENT,
  产品编号 TEXT COLLATE NOCASE,
  拼音码 TEXT,
  产品名称 TEXT COLLATE NOCASE,
  规格 TEXT,
  单位 TEXT,
  单价 REAL,
  成本价 REAL,
  产品类别 TEXT,
  备注 TEXT,
  状态 TEXT,
  折扣 TEXT CHECK (length(折扣) <= 50),
  颜色 TEXT CHECK (length(颜色) <= 50),
  备用字段1 TEXT CHECK (length(备用字段1) <= 50),
  备用字段2 TEXT CHECK (length(备用字段2) <= 50),
  备用字段3 TEXT CHECK (length(备用字段3) <= 50),
  备用字段4 TEXT CHECK (length(备用字段4) <= 50),
  备用字段5 TEXT CHECK (length(备用字段5) <= 50),
  备用字段6 TEXT CHECK (length(备用字段6) <= 50),
  备用字段7 TEXT CHECK (length(备用字段7) <= 50)
);

-- One price per product and customer code; the price stays the text typed.
create table if not exists DT_客户单价 (
  产品编号 TEXT COLLATE NOCASE CHECK (length(产品编号) <= 50),
  客户编码 TEXT COLLATE NOCASE CHECK (length(客户编码) <= 50),
  单价 TEXT CHECK (length(单价) <= 100),
  备注 TEXT CHECK (length(备注) <= 100),
  预备字段1 TEXT CHECK (length(预备字段1) <= 50),
  预备字段2 TEXT CHECK (length(预备字段2) <= 50),
  预备字段3 TEXT CHECK (length(预备字段3) <= 50),
  PRIMARY KEY (产品编号, 客户编码)
);

-- The values of the drop-down lists, by category (送货车号, 付款方式, 计量单位, …).
create table if not exists DT_基础资料 (
  序号 INTEGER PRIMARY KEY AUTOINCREMENT,
  名称 TEXT,
  类别 TEXT COLLATE NOCASE
);

create table if not exists DT_业务员 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  姓名 TEXT,
  电话 TEXT
);
