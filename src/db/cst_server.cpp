/*
 * Defines the customer-server globals; the state starts as not configured.
 */
#include "db/cst_server.h"

Connection CstServerConn;
int16_t CstServerState = 0;
CstServerSettingsRec CstServerSettings;
