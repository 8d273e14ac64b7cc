-- The printed-waybill history is listed and searched by period: the list
-- opens on the print date and later searches go by the last change date.
create index if not exists KD_业务_快递_开单_OK_开单日期 on KD_业务_快递_开单_OK (开单日期);
create index if not exists KD_业务_快递_开单_OK_最后修改日期 on KD_业务_快递_开单_OK (最后修改日期);
