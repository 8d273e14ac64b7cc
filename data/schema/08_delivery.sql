-- Delivery notes: one header row per note, its lines joined by 送货单号.
-- Keys never come back after a delete (AUTOINCREMENT). Dates are texts
-- "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss"; 金额, 单价 and 成本价 are kept as the
-- texts shown, 数量 as a number.
create table if not exists T_开单_主信息 (
  序号 INTEGER PRIMARY KEY AUTOINCREMENT,
  送货单号 TEXT NOT NULL COLLATE NOCASE UNIQUE,
  数量 REAL,
  金额 TEXT,
  金额大写 TEXT,
  制单时间 TEXT,
  制单人 TEXT,
  客户编号 TEXT,
  客户名称 TEXT COLLATE NOCASE,
  客户地址 TEXT,
  联系人 TEXT,
  联系电话 TEXT,
  送货车号 TEXT,
  送货日期 TEXT,
  业务员 TEXT,
  付款方式 TEXT,
  合同号码 TEXT,
  备注 TEXT,
  单据状态 TEXT,
  预备字段1 TEXT,
  预备字段2 TEXT,
  预备字段3 TEXT,
  预备字段4 TEXT,
  预备字段5 TEXT,
  预备字段6 TEXT,
  预备字段7 TEXT,
  送货方式 TEXT CHECK (length(送货方式) <= 50),
  签回人 TEXT,
  签回时间 TEXT,
  收款人 TEXT,
  收款时间 TEXT,
  作废人 TEXT,
  作废时间 TEXT
);

-- Saved lines; shown and printed in ascending 序号.
create table if not exists T_开单_明细 (
  序号 INTEGER PRIMARY KEY AUTOINCREMENT,
  送货单号 TEXT COLLATE NOCASE,
  产品编号 TEXT,
  产品名称 TEXT COLLATE NOCASE,
  规格 TEXT,
  单位 TEXT,
  数量 REAL,
  单价 TEXT,
  金额 TEXT,
  备注 TEXT,
  成本价 TEXT,
  产品类别 TEXT,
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
create index if not exists T_开单_明细_送货单号 on T_开单_明细 (送货单号);

-- Unsaved line edits of the entry window, per line key and note number:
-- 序号 is a saved line's key or a new line's -1, -2, …; 行号 is the grid row,
-- -1 marking a saved line to delete at the save.
create table if not exists T_开单_明细_temp (
  序号 INTEGER NOT NULL,
  行号 INTEGER,
  送货单号 TEXT NOT NULL COLLATE NOCASE,
  产品编号 TEXT,
  产品名称 TEXT,
  规格 TEXT,
  单位 TEXT,
  数量 REAL,
  单价 TEXT,
  金额 TEXT,
  备注 TEXT,
  成本价 TEXT,
  产品类别 TEXT,
  折扣 TEXT CHECK (length(折扣) <= 50),
  颜色 TEXT CHECK (length(颜色) <= 50),
  备用字段1 TEXT CHECK (length(备用字段1) <= 50),
  备用字段2 TEXT CHECK (length(备用字段2) <= 50),
  备用字段3 TEXT CHECK (length(备用字段3) <= 50),
  备用字段4 TEXT CHECK (length(备用字段4) <= 50),
  备用字段5 TEXT CHECK (length(备用字段5) <= 50),
  备用字段6 TEXT CHECK (length(备用字段6) <= 50),
  备用字段7 TEXT CHECK (length(备用字段7) <= 50),
  PRIMARY KEY (序号, 送货单号)
);

-- The delivery-note list: one row per note.
create view if not exists DV_送货单列表 as
select 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间 as 制单日期, 单据状态
from T_开单_主信息;

-- One row per saved line with the fields of its note, for price look-ups,
-- conditions and statistics: 送货年月 "yyyy-mm", 成本 = 数量 × 成本价,
-- 利润 = 金额 − 成本.
create view if not exists DV_统计基表 as
select d.序号 as 序号, h.送货单号 as 送货单号, h.送货日期 as 送货日期, substr(h.送货日期, 1, 7) as 送货年月,
       h.制单时间 as 制单时间, h.制单人 as 制单人, h.客户编号 as 客户编号, h.客户名称 as 客户名称,
       h.送货车号 as 送货车号, h.业务员 as 业务员, h.付款方式 as 付款方式, h.送货方式 as 送货方式,
       h.合同号码 as 合同号码, h.单据状态 as 单据状态,
       d.产品编号 as 产品编号, d.产品名称 as 产品名称, d.规格 as 规格, d.单位 as 单位, d.产品类别 as 产品类别,
       d.数量 as 数量, d.单价 as 单价, d.金额 as 金额, d.成本价 as 成本价,
       ifnull(d.数量, 0) * ifnull(cast(d.成本价 as real), 0) as 成本,
       ifnull(cast(d.金额 as real), 0) - ifnull(d.数量, 0) * ifnull(cast(d.成本价 as real), 0) as 利润
from T_开单_明细 d join T_开单_主信息 h on h.送货单号 = d.送货单号;
