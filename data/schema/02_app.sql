-- Operators. Ids never come back after a delete: rights rows of a deleted
-- operator stay behind and must not pass to a new one.
-- MiMa holds a salted hash of the password, never the password itself.
create table if not exists 用户表 (
  YongHuID INTEGER PRIMARY KEY AUTOINCREMENT,
  YongHuMing TEXT COLLATE NOCASE,
  MiMa TEXT
);

-- Catalogue of the functions that can be denied; shipped, never written.
create table if not exists 软件功能表 (
  模块编号 INTEGER PRIMARY KEY,
  功能模块 TEXT COLLATE NOCASE,
  权限名称 TEXT COLLATE NOCASE
);

-- Denials: a row for an operator and a function denies it.
create table if not exists 权限表 (
  YongHuID INTEGER,
  模块编号 INTEGER,
  允许 TEXT
);
create index if not exists 权限表_用户 on 权限表 (YongHuID, 模块编号);

-- The user's own company, one row (序号 1).
create table if not exists DT_公司资料 (
  序号 INTEGER PRIMARY KEY,
  公司全称 TEXT,
  公司简称 TEXT,
  英文名 TEXT,
  地址 TEXT,
  主页 TEXT,
  电话 TEXT,
  传真 TEXT,
  邮箱 TEXT,
  开户银行 TEXT,
  银行账户 TEXT,
  税务号 TEXT,
  公司标志 BLOB
);
