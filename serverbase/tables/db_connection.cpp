#include "serverbase/tables/db_connection.h"

CDbConnection::CDbConnection() { m_timeStamp.SetNow(); }
