#pragma once
// The two 40-column points slips of the receipt points window: the points-added slip after a
// posting and the customer points slip on demand. Both name the customer chosen in the window.
#include "customer/receipt_points.h"

#include <QByteArray>

class PrinterSink;

// The slip's bytes (code page 949 with the printer's commands). receiptText is the receipt's
// "yyyy.mm.dd-nnnnnn" line value; empty for the customer points slip.
QByteArray PointsSlipBytes(bool added, const QString& receiptText, const PointsCustomerRec& c);
// Prints to the receipt printer port (nothing when no printer is set); a failure is shown.
void PrintPointsSlip(bool added, const QString& receiptText, const PointsCustomerRec& c);
// Tests point the slips at their own sink; nullptr restores the port.
void SetPointsSlipSink(PrinterSink* sink);
