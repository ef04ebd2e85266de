#pragma once
// The ODBC system data sources both servers offer their administrators
// when a server database is placed on an RDBMS.

class CNBStringList;

// Appends each system data source's name; false (the list unchanged) when
// the driver manager cannot be initialised.
bool ListODBCDataSources(CNBStringList& names);
