#pragma once
// The integrated customer server: its process-wide connection and state. The exchange opens and
// closes the connection; until then it stays closed and readers through it get nothing.
#include "db/connection.h"

#include <cstdint>

extern Connection CstServerConn;
// 0 not configured, 1 configured but not connected, 2 connected.
extern int16_t CstServerState;

// The customer-server settings: this store's number on the server (the sale write uses it) and
// where the server is.
struct CstServerSettingsRec {
    int16_t SupTrsNo = 0;
    QString ServerName;
    QString Database;
    QString UserID;
    QString Password;
    QString Port;
};
extern CstServerSettingsRec CstServerSettings;
