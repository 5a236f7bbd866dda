#include "slips/delivery_record.h"

#include "slips/slip_reader.h"

DlvChitRow DlvChitRec;

void ClearDlvChitRec() { DlvChitRec = DlvChitRow{}; }
void ReadDlvChitRec(const Recordset& row) { slips::ReadRow(row, DlvChitRec); }
