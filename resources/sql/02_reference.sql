-- Reference rows shipped with the program database: the three sections of a test, the
-- proficiency levels, the categories of examinees and the regions of Kazakhstan, each with
-- its Kazakh and Russian name. The ids are fixed: test-variant files refer to the sections
-- (tbtesttask.groupid) and levels (tbmaketingroup.levelid) by these ids, and examinees and
-- results exchanged between workstations refer to the categories and regions by them.
-- Codes order the lists. They are texts, so they carry leading zeros where they run past 9.
-- The script runner splits this file at every semicolon, so no comment or text holds one.

-- Sections, in the order a test runs them.
INSERT INTO tbgroup (id, code, namekaz, namerus) VALUES (char_to_uuid('60BE480E-79EF-4B96-9CDC-3EAFFB4D4150'), '1', 'Тыңдалым', 'Аудирование');
INSERT INTO tbgroup (id, code, namekaz, namerus) VALUES (char_to_uuid('C9D32554-B4D3-4B4E-B613-92BBC8B99681'), '2', 'Лексика-грамматика', 'Лексика-грамматика');
INSERT INTO tbgroup (id, code, namekaz, namerus) VALUES (char_to_uuid('75142E35-DD32-4809-942F-19C80E4378B6'), '3', 'Оқылым', 'Чтение');

-- Proficiency levels.
INSERT INTO tblevel (id, code, namekaz, namerus) VALUES (char_to_uuid('E2726EDE-C17C-4121-B0CA-9B319E63C7F4'), 'A1', 'Қарапайым', 'Элементарный');
INSERT INTO tblevel (id, code, namekaz, namerus) VALUES (char_to_uuid('910E0A6B-63D2-4886-B0FD-A7A5111663AF'), 'A2', 'Базалық', 'Базовый');
INSERT INTO tblevel (id, code, namekaz, namerus) VALUES (char_to_uuid('BBAA0511-D03E-49BA-AF3C-2934A5B432C7'), 'B1', 'Орта', 'Средний');
INSERT INTO tblevel (id, code, namekaz, namerus) VALUES (char_to_uuid('DFE68A56-FFF7-48DC-B738-7539C98DE255'), 'B2', 'Ортадан жоғары', 'Выше среднего');
INSERT INTO tblevel (id, code, namekaz, namerus) VALUES (char_to_uuid('E969A12B-D43C-432D-B3DD-F74385D6F168'), 'C1', 'Жоғары', 'Продвинутый');

-- Categories of examinees.
INSERT INTO tscategory (id, code, namekaz, namerus) VALUES (char_to_uuid('A49BCA10-D797-4720-B623-AE32F66A129F'), '01', 'Мемлекеттік қызметшілер', 'Государственные служащие');
INSERT INTO tscategory (id, code, namekaz, namerus) VALUES (char_to_uuid('09A24627-BFC7-4D6D-95B8-46BAFB75DBAE'), '02', 'Бюджеттік ұйымдардың қызметкерлері', 'Работники бюджетных организаций');
INSERT INTO tscategory (id, code, namekaz, namerus) VALUES (char_to_uuid('416FE7D0-8116-4811-A98C-3E35993E6C08'), '03', 'Квазимемлекеттік сектор қызметкерлері', 'Работники квазигосударственного сектора');
INSERT INTO tscategory (id, code, namekaz, namerus) VALUES (char_to_uuid('898EEED4-B5F1-4041-802B-67E93E142071'), '04', 'Педагогтер', 'Педагоги');
INSERT INTO tscategory (id, code, namekaz, namerus) VALUES (char_to_uuid('413F179B-006B-4958-A6E0-DF653480A76F'), '05', 'Студенттер', 'Студенты');
INSERT INTO tscategory (id, code, namekaz, namerus) VALUES (char_to_uuid('50707C2F-9283-4DE1-9D01-F91DF38D9766'), '06', 'Мектеп оқушылары', 'Учащиеся школ');
INSERT INTO tscategory (id, code, namekaz, namerus) VALUES (char_to_uuid('11D3CCCB-CE67-4CD0-9150-095E7C7584F9'), '07', 'Басқа санаттар', 'Другие категории');

-- Regions: the seventeen regions, then the three cities of republican significance.
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('248EA845-EA80-49BA-BC47-11657A58525F'), '01', 'Абай облысы', 'область Абай');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('B125F5C5-EA61-463A-B6EA-A1C094D0889E'), '02', 'Ақмола облысы', 'Акмолинская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('5BC1E0A8-F666-4E59-A927-CA4F3BCC4A2C'), '03', 'Ақтөбе облысы', 'Актюбинская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('438741A1-E6F3-4E0A-8921-795D5963CDCA'), '04', 'Алматы облысы', 'Алматинская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('5C4AFDEB-0412-43DE-9307-43806CE30148'), '05', 'Атырау облысы', 'Атырауская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('5879C20A-1C3E-4A01-8545-CD2F492F4E0E'), '06', 'Шығыс Қазақстан облысы', 'Восточно-Казахстанская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('9262B85D-B042-40EF-8A61-81CCED51560E'), '07', 'Жамбыл облысы', 'Жамбылская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('8838172C-4E40-41B0-AB67-4FCC611EA4B1'), '08', 'Жетісу облысы', 'область Жетісу');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('E5E3F9C8-0519-4A61-A25D-73DE96E94874'), '09', 'Батыс Қазақстан облысы', 'Западно-Казахстанская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('213640D0-18B0-487C-A7A6-8E63109A3079'), '10', 'Қарағанды облысы', 'Карагандинская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('14CD1D30-6777-4665-9AE0-B8BC4DFB5854'), '11', 'Қостанай облысы', 'Костанайская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('60AC84BD-1E43-4A04-A12F-FEE2D2159208'), '12', 'Қызылорда облысы', 'Кызылординская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('0B994BD0-3E5B-4CAA-BD97-57DF0BF2FAF7'), '13', 'Маңғыстау облысы', 'Мангистауская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('1C942BD3-5169-43F3-B9BA-B28BD2740CD9'), '14', 'Павлодар облысы', 'Павлодарская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('680F2C02-0E25-4897-8C1E-9449C3B88832'), '15', 'Солтүстік Қазақстан облысы', 'Северо-Казахстанская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('410A3284-877A-469C-8522-B29FEB0792A2'), '16', 'Түркістан облысы', 'Туркестанская область');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('465888D9-219A-4599-809C-1CE3CAD03F2C'), '17', 'Ұлытау облысы', 'область Ұлытау');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('BA386808-C92B-4B79-939D-B89E1153C2E6'), '18', 'Астана қаласы', 'город Астана');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('4629B360-10D6-4926-98B7-16DA60C49465'), '19', 'Алматы қаласы', 'город Алматы');
INSERT INTO tsregion (id, code, namekaz, namerus) VALUES (char_to_uuid('78D4BD7E-9C22-470F-AF23-FBFF4E23FB4B'), '20', 'Шымкент қаласы', 'город Шымкент');
