// The membership service's sending call, beneath the journal's member notes.
#include "customer/onemoa_client.h"

OneMoaSendResult SendOneMoaChit(const QString& address);

bool TakeTheRoad()
{
    return SendOneMoaChit(SellsAddress({})).answered;
}
