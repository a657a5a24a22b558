-- Program database: tables and views.
--
-- The script runner splits this file at every semicolon, so no comment or text literal
-- below contains one, and the file ends right after the last statement.
--
-- Every id is a 16-byte UUID, CHAR(16) CHARACTER SET OCTETS. The program reads it through
-- uuid_to_char and writes it through char_to_uuid. Ids come from fresh GUIDs, so no
-- generators are needed. There are no foreign keys on purpose: test variants are copied
-- table by table (tasks before their materials), and results received from other
-- workstations may name tests, variants and levels this database has never seen.
-- Answer, key and key-answer blobs hold raw enciphered UTF-16LE bytes, RTF fragments and
-- MP3 audio are bytes as well: every blob is binary (sub-type 0).

-- Test content, filled by the import of test-variant files. Each of these tables must
-- keep exactly the columns below, since an imported file has to provide every one.

CREATE TABLE tbtest (
    id               CHAR(16) CHARACTER SET OCTETS NOT NULL,
    name             VARCHAR(100),
    dateofcreate     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    opened           VARCHAR(1) DEFAULT 'T',
    maketingroupids  VARCHAR(4000),
    CONSTRAINT pk_tbtest PRIMARY KEY (id)
);

CREATE TABLE tbmaketingroup (
    id       CHAR(16) CHARACTER SET OCTETS NOT NULL,
    levelid  CHAR(16) CHARACTER SET OCTETS,
    CONSTRAINT pk_tbmaketingroup PRIMARY KEY (id)
);

CREATE TABLE tbmaket (
    id            CHAR(16) CHARACTER SET OCTETS NOT NULL,
    code          VARCHAR(20),
    MAKETGROUPID  CHAR(16) CHARACTER SET OCTETS,
    CONSTRAINT pk_tbmaket PRIMARY KEY (id)
);

CREATE INDEX ix_tbmaket_group ON tbmaket (MAKETGROUPID);

CREATE TABLE tbtesttask (
    id              CHAR(16) CHARACTER SET OCTETS NOT NULL,
    num             INTEGER,
    keyanswer       BLOB SUB_TYPE 0,
    question        BLOB SUB_TYPE 0,
    answera         BLOB SUB_TYPE 0,
    answerb         BLOB SUB_TYPE 0,
    answerc         BLOB SUB_TYPE 0,
    answerd         BLOB SUB_TYPE 0,
    answere         BLOB SUB_TYPE 0,
    questionending  BLOB SUB_TYPE 0,
    groupid         CHAR(16) CHARACTER SET OCTETS,
    testmaterialid  CHAR(16) CHARACTER SET OCTETS,
    CONSTRAINT pk_tbtesttask PRIMARY KEY (id)
);

CREATE TABLE tbtestmaterial (
    id           CHAR(16) CHARACTER SET OCTETS NOT NULL,
    contenttype  VARCHAR(10),
    content      BLOB SUB_TYPE 0,
    CONSTRAINT pk_tbtestmaterial PRIMARY KEY (id)
);

CREATE TABLE tbmaketoftask (
    maketid     CHAR(16) CHARACTER SET OCTETS NOT NULL,
    testtaskid  CHAR(16) CHARACTER SET OCTETS NOT NULL,
    CONSTRAINT pk_tbmaketoftask PRIMARY KEY (maketid, testtaskid)
);

-- Reference tables, shipped with their rows (02_reference.sql).

CREATE TABLE tbgroup (
    id       CHAR(16) CHARACTER SET OCTETS NOT NULL,
    code     VARCHAR(10),
    namekaz  VARCHAR(66),
    namerus  VARCHAR(66),
    CONSTRAINT pk_tbgroup PRIMARY KEY (id)
);

CREATE TABLE tblevel (
    id       CHAR(16) CHARACTER SET OCTETS NOT NULL,
    code     VARCHAR(10),
    namekaz  VARCHAR(66),
    namerus  VARCHAR(66),
    CONSTRAINT pk_tblevel PRIMARY KEY (id)
);

CREATE TABLE tscategory (
    id       CHAR(16) CHARACTER SET OCTETS NOT NULL,
    code     VARCHAR(10),
    namekaz  VARCHAR(130),
    namerus  VARCHAR(130),
    CONSTRAINT pk_tscategory PRIMARY KEY (id)
);

CREATE TABLE tsregion (
    id       CHAR(16) CHARACTER SET OCTETS NOT NULL,
    code     VARCHAR(10),
    namekaz  VARCHAR(130),
    namerus  VARCHAR(130),
    CONSTRAINT pk_tsregion PRIMARY KEY (id)
);

-- Examinees and results. Results files copy these two tables with the same column types
-- and order, so every column keeps a plain type (no BIGINT, no wide NUMERIC).

CREATE TABLE tsmember (
    id          CHAR(16) CHARACTER SET OCTETS NOT NULL,
    iin         VARCHAR(20),
    lastname    VARCHAR(66),
    firstname   VARCHAR(66),
    middlename  VARCHAR(66),
    passwd      VARCHAR(66),
    categoryid  CHAR(16) CHARACTER SET OCTETS,
    regionid    CHAR(16) CHARACTER SET OCTETS,
    CONSTRAINT pk_tsmember PRIMARY KEY (id)
);

CREATE TABLE tsresult (
    id             CHAR(16) CHARACTER SET OCTETS NOT NULL,
    memberid       CHAR(16) CHARACTER SET OCTETS,
    testid         CHAR(16) CHARACTER SET OCTETS,
    maketid        CHAR(16) CHARACTER SET OCTETS,
    maketnum       VARCHAR(130),
    levelid        CHAR(16) CHARACTER SET OCTETS,
    ball1          INTEGER,
    ball2          INTEGER,
    ball3          INTEGER,
    processdate    TIMESTAMP,
    askcnt1        INTEGER,
    askcnt2        INTEGER,
    askcnt3        INTEGER,
    answers1       BLOB SUB_TYPE 0,
    answers2       BLOB SUB_TYPE 0,
    answers3       BLOB SUB_TYPE 0,
    keyans1        BLOB SUB_TYPE 0,
    keyans2        BLOB SUB_TYPE 0,
    keyans3        BLOB SUB_TYPE 0,
    acptd          INTEGER DEFAULT 0,
    CERTIFIED      VARCHAR(22),
    CERTIFPRINTED  VARCHAR(22),
    CONSTRAINT pk_tsresult PRIMARY KEY (id)
);

CREATE INDEX ix_tsresult_member ON tsresult (memberid);

CREATE DESCENDING INDEX ix_tsresult_processdate ON tsresult (processdate);

-- The tests list: one row per test, level and variant that can be started. A test lists
-- the variants of the variant groups named in its maketingroupids, each under the level of
-- its group. A test whose name contains " (local)" is a local (trial) test, and its row
-- name keeps that mark. Newest tests first, then by level and variant code.

CREATE VIEW VWTESTLIST (
    TESTID, MAKETID, TESTNAME, OPENID, MAKETNUM, LEVELID, LEVELCODE,
    LEVELNAMEKAZ, LEVELNAMERUS, TESTTYPEKAZ, TESTTYPERUS, OPENEDKAZ, OPENEDRUS
) AS
SELECT
    uuid_to_char(t.id),
    uuid_to_char(m.id),
    CAST(coalesce(t.name, '') || ' - ' || coalesce(m.code, '') AS VARCHAR(130)),
    t.opened,
    m.code,
    uuid_to_char(l.id),
    l.code,
    l.namekaz,
    l.namerus,
    CAST(trim(CASE WHEN position(' (local)' IN t.name) > 0 THEN 'Сынақ' ELSE 'Сертификаттық' END) AS VARCHAR(14)),
    CAST(trim(CASE WHEN position(' (local)' IN t.name) > 0 THEN 'Пробное' ELSE 'Сертификационное' END) AS VARCHAR(16)),
    CAST(trim(CASE WHEN t.opened = 'T' THEN 'Ашық' ELSE 'Жабық' END) AS VARCHAR(14)),
    CAST(trim(CASE WHEN t.opened = 'T' THEN 'Открыто' ELSE 'Закрыто' END) AS VARCHAR(16))
FROM tbtest t
    INNER JOIN tbmaketingroup g ON position(uuid_to_char(g.id) IN upper(t.maketingroupids)) > 0
    INNER JOIN tbmaket m ON m.MAKETGROUPID = g.id
    LEFT OUTER JOIN tblevel l ON l.id = g.levelid
ORDER BY t.dateofcreate DESC, l.code, m.code;

-- The results journal: one row per result. A result is local when the name it was stored
-- under carries the " (local)" mark. Task counts missing from old rows count as 30, 70
-- and 50, and the level band of the total uses the 150-task scale when the counts add up
-- to 150, the short scale otherwise. A percentage is left empty when it cannot be formed
-- (no tasks, or a score outside 0 to the task count).

CREATE VIEW VWTESTRESULT (
    MEMBERID, RESULTID, LASTNAME, FIRSTNAME, LEVELNAMEKAZ, LEVELNAMERUS, PROCESSDATE,
    TESTTYPEKAZ, TESTTYPERUS, LEVELCODE, TESTNAME, MAKETNUM,
    BALL1, BALLPRO1, BALL2, BALLPRO2, BALL3, BALLPRO3, BALLALL,
    RECOMENDKAZ, RECOMENDRUS, ACPTD, ISLOCAL
) AS
SELECT
    uuid_to_char(r.memberid),
    uuid_to_char(r.id),
    mb.lastname,
    mb.firstname,
    l.namekaz,
    l.namerus,
    r.processdate,
    CAST(trim(CASE WHEN r.islocal = 1 THEN 'Сынақ' ELSE 'Сертификаттық' END) AS VARCHAR(14)),
    CAST(trim(CASE WHEN r.islocal = 1 THEN 'Пробное' ELSE 'Сертификационное' END) AS VARCHAR(16)),
    l.code,
    CAST(coalesce(r.maketnum, t.name) AS VARCHAR(130)),
    r.maketnum,
    r.ball1,
    CAST(CASE WHEN r.cnt1 > 0 AND r.ball1 BETWEEN 0 AND r.cnt1
        THEN CAST(CAST(r.ball1 * 100.000 / r.cnt1 AS NUMERIC(5, 2)) AS VARCHAR(6)) || '%' END AS VARCHAR(7)),
    r.ball2,
    CAST(CASE WHEN r.cnt2 > 0 AND r.ball2 BETWEEN 0 AND r.cnt2
        THEN CAST(CAST(r.ball2 * 100.000 / r.cnt2 AS NUMERIC(5, 2)) AS VARCHAR(6)) || '%' END AS VARCHAR(7)),
    r.ball3,
    CAST(CASE WHEN r.cnt3 > 0 AND r.ball3 BETWEEN 0 AND r.cnt3
        THEN CAST(CAST(r.ball3 * 100.000 / r.cnt3 AS NUMERIC(5, 2)) AS VARCHAR(6)) || '%' END AS VARCHAR(7)),
    CAST(r.total AS NUMERIC(18, 0)),
    CAST(trim(CASE WHEN r.cnt1 + r.cnt2 + r.cnt3 = 150 THEN
        CASE WHEN r.total < 31 THEN ''
             WHEN r.total < 65 THEN 'A1 қарапайым'
             WHEN r.total < 105 THEN 'A2 базалық'
             WHEN r.total < 120 THEN 'B1 орта'
             WHEN r.total < 135 THEN 'B2 ортадан жоғары'
             ELSE 'C1 жоғары' END
    ELSE
        CASE WHEN r.total < 8 THEN ''
             WHEN r.total < 20 THEN 'A1 қарапайым'
             WHEN r.total < 28 THEN 'A2 базалық'
             WHEN r.total < 36 THEN 'B1 орта'
             WHEN r.total < 44 THEN 'B2 ортадан жоғары'
             ELSE 'C1 жоғары' END
    END) AS VARCHAR(17)),
    CAST(trim(CASE WHEN r.cnt1 + r.cnt2 + r.cnt3 = 150 THEN
        CASE WHEN r.total < 31 THEN ''
             WHEN r.total < 65 THEN 'A1 элементарный'
             WHEN r.total < 105 THEN 'A2 базовый'
             WHEN r.total < 120 THEN 'B1 средний'
             WHEN r.total < 135 THEN 'B2 выше среднего'
             ELSE 'C1 продвинутый' END
    ELSE
        CASE WHEN r.total < 8 THEN ''
             WHEN r.total < 20 THEN 'A1 элементарный'
             WHEN r.total < 28 THEN 'A2 базовый'
             WHEN r.total < 36 THEN 'B1 средний'
             WHEN r.total < 44 THEN 'B2 выше среднего'
             ELSE 'C1 продвинутый' END
    END) AS VARCHAR(16)),
    r.acptd,
    r.islocal
FROM (
    SELECT
        tsresult.*,
        coalesce(tsresult.askcnt1, 30) AS cnt1,
        coalesce(tsresult.askcnt2, 70) AS cnt2,
        coalesce(tsresult.askcnt3, 50) AS cnt3,
        coalesce(tsresult.ball1, 0) + coalesce(tsresult.ball2, 0) + coalesce(tsresult.ball3, 0) AS total,
        CASE WHEN position(' (local)' IN tsresult.maketnum) > 0 THEN 1 ELSE 0 END AS islocal
    FROM tsresult
) r
    LEFT OUTER JOIN tsmember mb ON mb.id = r.memberid
    LEFT OUTER JOIN tblevel l ON l.id = r.levelid
    LEFT OUTER JOIN tbtest t ON t.id = r.testid;
