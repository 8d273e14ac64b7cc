-- Version of the database schema.
create table if not exists 版本号 (
  BanBenHao TEXT
);

-- Regions, ids kept as text; rows stay in shipped order (rowid).
create table if not exists base_省份 (
  provinceID TEXT,
  简称 TEXT,
  名称 TEXT
);
create table if not exists base_城市 (
  cityID TEXT,
  简称 TEXT,
  名称 TEXT,
  father TEXT
);
create table if not exists base_区县 (
  districtID TEXT,
  简称 TEXT,
  名称 TEXT,
  father TEXT
);
