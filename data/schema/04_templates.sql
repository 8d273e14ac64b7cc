-- Waybill templates. 模板名称 is how every other table knows a template;
-- 图片 and 格式文件 hold whole files (picture, report layout).
-- 常用 / 默认: '1' set, the empty text not set.
create table if not exists KD_快递单模板 (
  序号 INTEGER PRIMARY KEY,
  模板名称 TEXT COLLATE NOCASE,
  备用字段1 TEXT,
  尺寸参数 TEXT,
  常用 TEXT DEFAULT '',
  默认 TEXT DEFAULT '',
  图片 BLOB,
  格式文件 BLOB,
  图片宽度 REAL,
  图片高度 REAL
);
