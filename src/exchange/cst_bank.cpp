/*
 * Sets CcdBank for one customer key through a single shared statement; the two public functions
 * differ only in the connection they run it on.
 */
#include "exchange/cst_bank.h"

#include "db/connection.h"
#include "db/cst_server.h"

namespace {

void UpdateOn(Connection& conn, Currency cstKey, const QString& number)
{
    conn.execute(QStringLiteral(" Update  CstCode Set          CcdBank=?  Where   CcdKey=? "), {number, cstKey});
}

} // namespace

void UpdateCstBank(Currency cstKey, const QString& number)
{
    UpdateOn(MainConn, cstKey, number);
}

void UpdateCstBankServer(Currency cstKey, const QString& number)
{
    UpdateOn(CstServerConn, cstKey, number);
}
