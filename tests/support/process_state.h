#pragma once
// The program keeps its records process-wide. A test that fills one leaves it filled; these put
// them back as a fresh process has them.

// The records of one sale, of its held and bundled copies and of its customer, through their own
// clear routines (line 0 of the line records keeps what it holds, as in the program).
void ClearSaleRecords();

// Every process-wide record, installed service and open connection, as at start: run after each
// test by the test main. The settings and data folders go back to those the test main chose.
void ResetProcessState();
// Remembers what the test main installed (services, folders) as the state to go back to.
void RememberStartState();
