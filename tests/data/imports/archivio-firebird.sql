-- A small archive of the management product, made by the Firebird tests with isql-fb; the test
-- puts the archive's path in place of @ARCHIVIO@.
create database '@ARCHIVIO@' user 'SYSDBA' default character set UTF8;
create table anagrafica (codice integer not null, ragsoc varchar(60), nascita date, nascitatesto varchar(20));
insert into anagrafica values (1, 'Rossi Mario', '1980-01-15', '15/01/1980');
insert into anagrafica values (2, 'Né data', null, 'abc');
create table vuota (codice integer);
commit;
