-- Named parameters of the delivery-note business, values always text.
-- The length limits are enforced so that a too long value (e.g. a long
-- number rule) is refused and the old value kept, instead of being cut.
create table if not exists DT_单据参数 (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  参数名称 TEXT COLLATE NOCASE CHECK (length(参数名称) <= 100),
  参数值 TEXT CHECK (length(参数值) <= 50),
  参数说明 TEXT CHECK (length(参数说明) <= 50)
);
