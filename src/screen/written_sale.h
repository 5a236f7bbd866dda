#pragma once
// What a finished sale leaves behind: the records it cleared, in the order the commit clears them.

// The records a paid or finished sale leaves behind, in the order the commit clears them: the
// sale and its copies, held and delivery records, lists, customer, goods, money slip, card
// result, the points-excluded and cash-receipt amounts.
void ClearSaleRecordsInOrder();
