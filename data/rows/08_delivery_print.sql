-- The delivery-note format a new database prints with. It becomes the
-- default only when the library has none; once deleted it stays deleted.
-- row: DT_打印格式/常用格式
insert into DT_打印格式 (格式名称, 默认, 文件)
select '常用格式', case when exists (select 1 from DT_打印格式 where 默认 = '1') then '' else '1' end,
       {{file:files/template/常用格式.grf}};
-- The format whose customer name and address wrap inside their boxes, for
-- databases that got the first one: only where the row still holds the first
-- format's bytes, so a format the user changed or replaced stays.
-- row: DT_打印格式/常用格式/换行
update DT_打印格式 set 文件 = {{file:files/template/常用格式.grf}}
where 格式名称 = '常用格式' and 文件 = {{file:rows/08_delivery_print_first.grf}};
