-- The administrator, with the initial password (stored as its hash).
-- row: 用户表/1
insert into 用户表 (YongHuID, YongHuMing, MiMa) values (1, '系统管理员', {{initial_password_hash}});

-- The company profile row, empty until the user fills it in.
-- row: DT_公司资料/1
insert into DT_公司资料 (序号) values (1);
