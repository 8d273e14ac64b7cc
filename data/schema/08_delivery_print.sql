-- Print formats of delivery notes: the layout file's bytes under a name
-- (names may repeat); 默认 '1' marks the one printing takes without asking.
create table if not exists DT_打印格式 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  格式名称 TEXT,
  默认 TEXT,
  文件 BLOB
);

-- Print parameters of delivery notes, looked up by 参数名称.
create table if not exists DT_打印参数 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  参数名称 TEXT CHECK (length(参数名称) <= 50),
  参数值 TEXT CHECK (length(参数值) <= 50),
  参数说明 TEXT CHECK (length(参数说明) <= 50),
  预备字段1 TEXT,
  预备字段2 TEXT,
  预备字段3 TEXT,
  预备字段4 TEXT,
  预备字段5 TEXT
);
