#pragma once
// The membership-points service's goods list (OmaGods), as the sale's pricing asks it.
#include <QString>

// The trimmed OmaCode when the list holds the code for the work date, else "". Runs on MainConn;
// query failures reach the caller.
QString IsOneMoaGoods(const QString& code);
