-- Member consumption records. 客户 and 消费项目表 come with the database and
-- are only read by the program.
create table if not exists 客户 (
  Kid TEXT,
  XingMing TEXT,
  XingBie TEXT,
  DianHua TEXT,
  Yid TEXT,
  JiFen REAL
);

create table if not exists 消费项目表 (
  XiangMuId TEXT,
  XiangMuMC TEXT,
  PYM TEXT
);

-- id: operator id, "yyyymmdd" and the counter, compared as text.
-- ZhuangTai: 0 not yet uploaded, 1 uploaded, 2 being sent by an upload run;
-- the entry never writes it.
create table if not exists 消费概表 (
  id TEXT UNIQUE,
  MingCheng TEXT,
  JinE REAL,
  ShiJian TEXT,
  Kid TEXT,
  XingMing TEXT,
  YongHuMing TEXT,
  YongHuID TEXT,
  ZhuangTai INTEGER DEFAULT 0
);

-- The last record number issued, in its single row.
create table if not exists 自动编号 (
  id INTEGER
);
