#pragma once

// The whole database as a folder of XML table files, one per table, named
// database + "@" + time stamp (14 digits) + "@" + table + ".xml"; such a folder restored in place
// of the database's tables, or imported adding only the rows whose key the database lacks.
// Restore and import hold the full lock and run in one transaction up to the commit: a stop or a
// failure leaves the database as it was. Each asks for the folder; an empty answer ends it.

// False when a table could not be written: the tables passed over are listed to the user.
bool BackupDatabaseInXML();
bool RestoreDatabaseInXML();
bool ImportaDatabaseInXML();
