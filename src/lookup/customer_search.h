#pragma once
// The customer search of the sales screen's search box: the statement its text builds, which the
// customer lookup window lists, and that window's pick.
//
// The typed text never becomes statement text: the statement carries "?" placeholders and the
// text travels beside it as bound values, matched literally ("%", "_" and "\" included).
#include "core/currency.h"
#include "db/connection.h"
#include "screen/sale_window_results.h"

#include <QString>
#include <optional>

// A statement over the customer table with its bound values. frmCust appends its own order
// clause to Sql and runs it with Args; an empty Sql means there is nothing to show.
struct CustomerSearchQuery {
    QString Sql;
    SqlArgs Args;
    bool isEmpty() const { return Sql.isEmpty(); }
};
extern CustomerSearchQuery CustomerSearchText;

// Both records empty (the screen after a search; tests).
void ClearCustomerSearch();

// The statement of a trimmed search text over the named customer table: a plain text looks up
// the customer number; "/" the number or the text inside the barcode, phones, name or company;
// "+" the number or the text inside a phone number, active customers only; "-" phone numbers
// ending in the text, active customers only. Prefixes are taken one after the other in that
// order. Nothing for an empty text or a prefix with nothing after it.
// The points adjustment window's search (pointsWindow) also finds a plain text as a barcode and
// does not leave out inactive customers.
std::optional<CustomerSearchQuery> BuildCustomerSearch(const QString& text, const QString& table, bool pointsWindow = false);

// Sets the points figures of the sale to 0 and CustomerSearchText to the statement of the text,
// on the table and connection CstServerState chooses (CstCode on MainConn, its local copy
// CstCodeTs on PosConn, CstCode on the customer server); it stays empty when the text gives no
// statement or the statement finds nobody. A failing search leaves it empty too, and returns the
// database's answer ("" when the search ran) for the caller to tell.
QString CustomerSearchSql(const QString& text, bool pointsWindow = false);
// Tells the cashier that a customer search failed (CustomerSearchSql's answer), its detail to the
// log; false when the search ran. Every window with a customer search says it the same way.
bool TellFailedCustomerSearch(const QString& failed);
// The connection CustomerSearchText runs on, by CstServerState.
Connection& CustomerSearchConn();
