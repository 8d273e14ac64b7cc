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

-- The book rows changed, newest last: a program that keeps a book in memory
-- reads again only the rows changed since it last looked, also when another
-- program changed them. The triggers log every change, whoever makes it, and
-- keep the last 5000 entries. 印记 is random, so an entry found again under
-- its 序号 with its 印记 is the same change and not one of another history
-- (a file copied back from a backup). The first entry marks where logging
-- began: the log is never empty.
create table if not exists sys_地址簿变更 (
  序号 INTEGER PRIMARY KEY,
  表名 TEXT NOT NULL,
  编号 INTEGER NOT NULL,
  印记 INTEGER NOT NULL
);
insert into sys_地址簿变更 (表名, 编号, 印记)
  select '', 0, random() where not exists (select 1 from sys_地址簿变更);
create trigger if not exists sys_地址簿变更_收件人_insert after insert on DT_收件人 begin
  insert into sys_地址簿变更 (表名, 编号, 印记) values ('DT_收件人', new.编号, random());
  delete from sys_地址簿变更 where 序号 <= last_insert_rowid() - 5000;
end;
create trigger if not exists sys_地址簿变更_收件人_update after update on DT_收件人 begin
  insert into sys_地址簿变更 (表名, 编号, 印记) select 'DT_收件人', old.编号, random() where old.编号 <> new.编号;
  insert into sys_地址簿变更 (表名, 编号, 印记) values ('DT_收件人', new.编号, random());
  delete from sys_地址簿变更 where 序号 <= last_insert_rowid() - 5000;
end;
create trigger if not exists sys_地址簿变更_收件人_delete after delete on DT_收件人 begin
  insert into sys_地址簿变更 (表名, 编号, 印记) values ('DT_收件人', old.编号, random());
  delete from sys_地址簿变更 where 序号 <= last_insert_rowid() - 5000;
end;
create trigger if not exists sys_地址簿变更_发件人_insert after insert on DT_发件人 begin
  insert into sys_地址簿变更 (表名, 编号, 印记) values ('DT_发件人', new.编号, random());
  delete from sys_地址簿变更 where 序号 <= last_insert_rowid() - 5000;
end;
create trigger if not exists sys_地址簿变更_发件人_update after update on DT_发件人 begin
  insert into sys_地址簿变更 (表名, 编号, 印记) select 'DT_发件人', old.编号, random() where old.编号 <> new.编号;
  insert into sys_地址簿变更 (表名, 编号, 印记) values ('DT_发件人', new.编号, random());
  delete from sys_地址簿变更 where 序号 <= last_insert_rowid() - 5000;
end;
create trigger if not exists sys_地址簿变更_发件人_delete after delete on DT_发件人 begin
  insert into sys_地址簿变更 (表名, 编号, 印记) values ('DT_发件人', old.编号, random());
  delete from sys_地址簿变更 where 序号 <= last_insert_rowid() - 5000;
end;
