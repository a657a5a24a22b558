#pragma once

// The program database's scripts as compiled into the tool (UTF-8).
const char *ptdSchemaSql();     // resources/sql/01_schema.sql
const char *ptdReferenceSql();  // resources/sql/02_reference.sql
