#include "server/rdbms/qt_server_tables.h"
