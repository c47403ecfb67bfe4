-- The archives of the management product for the tests of its registry's porting, made with
-- isql-fb; the test puts the archives' folder in place of @CARTELLA@.
-- The common archive: three companies, entered out of their names' order.
create database '@CARTELLA@/DatiComuni.gdb' user 'SYSDBA' default character set UTF8;
create table ditte (codice varchar(10), ditta varchar(60), nomemodulo varchar(30), archiviodati varchar(255));
insert into ditte values ('003', 'ZETA SRL', 'Contabilita', 'ditta3.gdb');
insert into ditte values ('001', 'ALFA SNC', 'Contabilita', 'ditta1.gdb');
insert into ditte values ('002', 'BETA SPA', 'Paghe', 'ditta2.gdb');
commit;

-- A company archive with a person, a company, rejects and a row of NULLs with a long name in each
-- of its two tables.
create database '@CARTELLA@/ditta1.gdb' user 'SYSDBA' default character set UTF8;
create table anagraficasocieta (codicefiscale varchar(20), partitaiva varchar(20), persona char(1),
  ragionesoc1 varchar(400), ragionesoc2 varchar(400), statoresidenza varchar(40), codstatoestero varchar(5),
  numeroivastatoestero varchar(30), emailxagenziaentrate varchar(80), sesso char(1), datanascitapf date,
  comunenascitapf varchar(60), provnascitapf varchar(5), citta varchar(60), cap varchar(10), provincia varchar(5),
  indirizzo varchar(80), telperagenziaentrate varchar(20), faxperagenziaentrate varchar(20), statocivile char(1));
insert into anagraficasocieta values ('', '12345678901', 't', 'ROSSI', 'MARIO', 'ITALIA', '', '', 'rossi@pec.it',
  'M', '1980-01-15', 'ROMA', 'RM', 'ROMA', '00100', 'RM', 'VIA ROMA 1', '061234567', '067654321', '1');
insert into anagraficasocieta values ('', '12345678902', 'F', 'ALFA SRL', 'UNIPERSONALE', '', '', '', 'alfa@pec.it',
  null, null, null, null, 'MILANO', '20100', 'MI', 'VIA MILANO 2', '021111111', '022222222', null);
insert into anagraficasocieta values ('RSSMRA80 01H501U', null, 'T', 'SCARTO', 'UNO', null, null, null, null,
  null, null, null, null, 'ROMA', '00100', 'RM', 'VIA X', null, null, null);
insert into anagraficasocieta (codicefiscale, ragionesoc1) values ('98765432109', lpad('', 300, 'A'));
create table anagrafica (codice varchar(10), codicefiscale varchar(20), partitaiva varchar(20), statoestero varchar(5),
  email varchar(80), email2 varchar(80), ragionesociale varchar(400), ragionesociale2 varchar(400), datanascita date,
  cittanascita varchar(60), provincianascita varchar(5), citta varchar(60), cap varchar(10), provincia varchar(5),
  indirizzo varchar(80), telefono varchar(20), fax varchar(20), codiceiso varchar(5));
insert into anagrafica values ('C1', 'VRDGPP80A01H501X', '', '', '', 'verdi@x.it', 'VERDI', 'GIUSEPPE', '1980-01-15',
  'TORINO', 'TO', 'TORINO', '10100', 'TO', 'VIA PO 3', '011123', '011456', 'IT');
insert into anagrafica values ('C2', '01234567890', null, 'IT', 'gamma@x.it', 'no@x.it', 'GAMMA', 'SRL', null,
  null, null, 'NAPOLI', '80100', 'NA', 'VIA TOLEDO 4', '081123', '081456', null);
insert into anagrafica values ('C3', '0123456789' || _UTF8 'À', null, null, null, null, 'ACCENTO', null, null,
  null, null, 'NAPOLI', '80100', 'NA', 'VIA Y', null, null, null);
insert into anagrafica (codice, codicefiscale, ragionesociale) values ('C4', 'BNCLRA90B41F205Z', lpad('', 300, 'B'));
commit;

-- Two company archives of one subject each, without rejects.
create database '@CARTELLA@/ditta2.gdb' user 'SYSDBA' default character set UTF8;
create table anagraficasocieta (codicefiscale varchar(20), partitaiva varchar(20), persona char(1),
  ragionesoc1 varchar(400), ragionesoc2 varchar(400), citta varchar(60), cap varchar(10), indirizzo varchar(80));
insert into anagraficasocieta values ('22222222222', '', 'F', 'BETA', 'SPA', 'BARI', '70100', 'VIA BARI 5');
create table anagrafica (codice varchar(10), codicefiscale varchar(20), partitaiva varchar(20),
  ragionesociale varchar(400), citta varchar(60), cap varchar(10), indirizzo varchar(80));
insert into anagrafica values ('D1', 'NREGNN70C03A662Y', null, 'NERI', 'BARI', '70100', 'VIA BARI 6');
commit;
create database '@CARTELLA@/ditta3.gdb' user 'SYSDBA' default character set UTF8;
create table anagraficasocieta (codicefiscale varchar(20), partitaiva varchar(20), persona char(1),
  ragionesoc1 varchar(400), ragionesoc2 varchar(400), citta varchar(60), cap varchar(10), indirizzo varchar(80));
insert into anagraficasocieta values ('33333333333', '', 'F', 'ZETA', 'SRL', 'PISA', '56100', 'VIA PISA 7');
create table anagrafica (codice varchar(10), codicefiscale varchar(20), partitaiva varchar(20),
  ragionesociale varchar(400), citta varchar(60), cap varchar(10), indirizzo varchar(80));
commit;

-- An archive of another product: no registry tables.
create database '@CARTELLA@/altro.gdb' user 'SYSDBA' default character set UTF8;
create table clienti (codice integer);
commit;
