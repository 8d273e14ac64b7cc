-- row: 版本号/1
insert into 版本号 (BanBenHao) values ('2.7');
